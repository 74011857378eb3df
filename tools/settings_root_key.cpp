#include "settings_root_key.h"

#include "brevanote.h"

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

void EnsureSettingsRootKey() noexcept {
  HKEY key = nullptr;
  // Opened when present, created when absent; a failure leaves the module
  // as it would be without an installer.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, BREVANOTE_SETTINGS_ROOT_KEY, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_READ, nullptr, &key, nullptr) == ERROR_SUCCESS) {
    RegCloseKey(key);
  }
}
#else
void EnsureSettingsRootKey() noexcept {}
#endif
