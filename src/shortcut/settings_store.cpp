#include "shortcut/settings_store.h"

#include "manager/names.h"
#include "platform/registry_key.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr WCHAR kSettingsSubKey[] = WIDE("Brevanote");
constexpr WCHAR kLnkNameValue[] = WIDE("LnkName");

static_assert(sizeof(kSettingsSubKey) / sizeof(WCHAR) - 1 == 9);
static_assert(sizeof(kLnkNameValue) / sizeof(WCHAR) - 1 == 7);

} // namespace

void WriteSetting(PCWSTR subKey, PCWSTR valueName, PCWSTR text) {
  if (subKey == nullptr || valueName == nullptr || text == nullptr) {
    return;
  }
  HKEY rootHandle = nullptr;
  if (RegOpenKeyW(HKEY_CURRENT_USER, kSettingsRootKey, &rootHandle) != ERROR_SUCCESS) {
    return;
  }
  const RegistryKey root(rootHandle);

  HKEY subHandle = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(root.Get(), subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &subHandle,
                      &disposition) != ERROR_SUCCESS) {
    return;
  }
  const RegistryKey sub(subHandle);

  // The terminating zero is stored with the value.
  const std::size_t bytes = (std::char_traits<WCHAR>::length(text) + 1) * sizeof(WCHAR);
  static_cast<void>(RegSetValueExW(sub.Get(), valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                   static_cast<DWORD>(bytes)));
}

WideString ReadSetting(PCWSTR subKey, PCWSTR valueName) {
  WideString result;
  HKEY rootHandle = nullptr;
  if (RegOpenKeyW(HKEY_CURRENT_USER, kSettingsRootKey, &rootHandle) != ERROR_SUCCESS) {
    return result;
  }
  const RegistryKey root(rootHandle);

  DWORD size = 0;
  if (RegGetValueW(root.Get(), subKey, valueName, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS ||
      size == 0) {
    return result;
  }
  // One zero unit more than the read is told of ends the text even when the
  // data carries no terminator of its own.
  std::vector<WCHAR> buffer(size / 2 + 1, 0);
  if (RegGetValueW(root.Get(), subKey, valueName, RRF_RT_REG_SZ, nullptr, buffer.data(), &size) ==
          ERROR_SUCCESS &&
      size != 0) {
    result.assign(buffer.begin(), std::find(buffer.begin(), buffer.end(), WCHAR{0}));
  }
  return result;
}

void WriteLnkName(PCWSTR path) { WriteSetting(kSettingsSubKey, kLnkNameValue, path); }

WideString ReadLnkName() { return ReadSetting(kSettingsSubKey, kLnkNameValue); }

namespace {

WideString IdentitySubKey(PCWSTR appId) { return WideString(kSettingsSubKey) + WIDE("\\") + appId; }

} // namespace

void WriteLnkNameOf(PCWSTR appId, PCWSTR path) {
  WriteSetting(IdentitySubKey(appId).c_str(), kLnkNameValue, path);
}

WideString ReadLnkNameOf(PCWSTR appId) { return ReadSetting(IdentitySubKey(appId).c_str(), kLnkNameValue); }

namespace {

constexpr WCHAR kActivatorValue[] = WIDE("ToastActivatorCLSID");

} // namespace

void WriteActivatorOf(PCWSTR appId, PCWSTR clsidText) {
  WriteSetting(IdentitySubKey(appId).c_str(), kActivatorValue, clsidText);
}

WideString ReadActivatorOf(PCWSTR appId) {
  return ReadSetting(IdentitySubKey(appId).c_str(), kActivatorValue);
}
