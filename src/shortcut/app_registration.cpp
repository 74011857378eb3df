#include "shortcut/app_registration.h"

#include "platform/registry_key.h"
#include "platform/string_reference.h"
#include "platform/toast_exception.h"

#include <string>

namespace {

constexpr WCHAR kIdentitiesKey[] = WIDE("Software\\Classes\\AppUserModelId\\");

void SetExpandableString(HKEY key, PCWSTR name, PCWSTR text) {
  const std::size_t bytes = (std::char_traits<WCHAR>::length(text) + 1) * sizeof(WCHAR);
  const LSTATUS status = RegSetValueExW(key, name, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(text),
                                        static_cast<DWORD>(bytes));
  if (status != ERROR_SUCCESS) {
    throw ToastException(HRESULT_FROM_WIN32(static_cast<DWORD>(status)));
  }
}

} // namespace

void RegisterAppIdentity(PCWSTR appId, PCWSTR displayName, PCWSTR iconPath) {
  if (!HasText(displayName) && !HasText(iconPath)) {
    return;
  }
  const WideString path = WideString(kIdentitiesKey) + appId;
  HKEY handle = nullptr;
  DWORD disposition = 0;
  const LSTATUS created = RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr,
                                          REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &handle, &disposition);
  if (created != ERROR_SUCCESS) {
    throw ToastException(HRESULT_FROM_WIN32(static_cast<DWORD>(created)));
  }
  const RegistryKey key(handle);
  // Expandable, as the platform reads them: a path may name %LOCALAPPDATA%.
  if (HasText(displayName)) {
    SetExpandableString(key.Get(), WIDE("DisplayName"), displayName);
  }
  if (HasText(iconPath)) {
    SetExpandableString(key.Get(), WIDE("IconUri"), iconPath);
  }
}
