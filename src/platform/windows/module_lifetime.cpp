#include "platform/module_lifetime.h"

#include "platform/windows/windows_platform.h"

void KeepModuleLoaded() noexcept {
  HMODULE self = nullptr;
  // Pinned: FreeLibrary no longer unloads the module, whatever its count.
  static_cast<void>(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                                       reinterpret_cast<LPCWSTR>(&KeepModuleLoaded), &self));
}

void KeepModuleLoadedFromFirstLoad() noexcept { KeepModuleLoaded(); }
