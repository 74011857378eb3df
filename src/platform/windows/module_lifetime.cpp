#include "platform/module_lifetime.h"

#include "platform/windows/windows_platform.h"

void KeepModuleLoaded() noexcept {
  HMODULE self = nullptr;
  // Pinned: FreeLibrary no longer unloads the module, whatever its count.
  static_cast<void>(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                                       reinterpret_cast<LPCWSTR>(&KeepModuleLoaded), &self));
}

// libstdc++, linked in statically, allocates an emergency pool for
// exceptions (about 73 KB) at load and frees it only here, at FreeLibrary.
// A module that is unloaded never handed a handler to the platform (it
// would be pinned), so its table is empty and the teardown that follows
// raises nothing; and an exception takes memory from the heap first, the
// pool only when that fails.
namespace __gnu_cxx {
void __freeres();
} // namespace __gnu_cxx

void ReleaseModuleRuntime() noexcept { __gnu_cxx::__freeres(); }
