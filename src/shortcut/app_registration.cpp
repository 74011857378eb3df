#include "shortcut/app_registration.h"

#include "platform/registry_key.h"
#include "platform/string_reference.h"
#include "platform/toast_exception.h"

#include <string>
#include <vector>

namespace {

constexpr WCHAR kIdentitiesKey[] = WIDE("Software\\Classes\\AppUserModelId\\");
constexpr std::size_t kLongestPath = 32767;
constexpr WCHAR kClassesKey[] = WIDE("Software\\Classes\\CLSID\\");
constexpr WCHAR kLocalServerKey[] = WIDE("\\LocalServer32");

void RaiseIfRegistryFailed(LSTATUS status) {
  if (status != ERROR_SUCCESS) {
    throw ToastException(HRESULT_FROM_WIN32(static_cast<DWORD>(status)));
  }
}

void SetString(HKEY key, PCWSTR name, DWORD type, PCWSTR text) {
  const std::size_t bytes = (std::char_traits<WCHAR>::length(text) + 1) * sizeof(WCHAR);
  RaiseIfRegistryFailed(
      RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(bytes)));
}

HKEY CreateUserKey(const WideString& path) {
  HKEY handle = nullptr;
  DWORD disposition = 0;
  RaiseIfRegistryFailed(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                        KEY_WRITE, nullptr, &handle, &disposition));
  return handle;
}

// The running executable's full path, however long.
WideString ExecutablePath() {
  std::vector<WCHAR> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) {
      const DWORD error = GetLastError();
      throw ToastException(error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error));
    }
    // A path that does not fit comes back cut short, with the buffer's size.
    if (length < buffer.size()) {
      return {buffer.data(), length};
    }
    // The longest path the system has is 32767 units.
    if (buffer.size() > kLongestPath) {
      throw ToastException(HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER));
    }
    buffer.resize(buffer.size() * 2);
  }
}

} // namespace

void RegisterAppIdentity(PCWSTR appId, PCWSTR displayName, PCWSTR iconPath) {
  if (!HasText(displayName) && !HasText(iconPath)) {
    return;
  }
  const RegistryKey key(CreateUserKey(WideString(kIdentitiesKey) + appId));
  // Expandable, as the platform reads them: a path may name %LOCALAPPDATA%.
  if (HasText(displayName)) {
    SetString(key.Get(), WIDE("DisplayName"), REG_EXPAND_SZ, displayName);
  }
  if (HasText(iconPath)) {
    SetString(key.Get(), WIDE("IconUri"), REG_EXPAND_SZ, iconPath);
  }
}

void RegisterActivatorClass(PCWSTR appId, PCWSTR clsidText, PCWSTR arguments) {
  WideString command = WIDE("\"") + ExecutablePath() + WIDE("\"");
  if (HasText(arguments)) {
    command += WIDE(" ");
    command += arguments;
  }
  {
    const RegistryKey server(CreateUserKey(WideString(kClassesKey) + clsidText + kLocalServerKey));
    SetString(server.Get(), nullptr, REG_SZ, command.c_str());
  }
  const RegistryKey identity(CreateUserKey(WideString(kIdentitiesKey) + appId));
  SetString(identity.Get(), WIDE("CustomActivator"), REG_SZ, clsidText);
}
