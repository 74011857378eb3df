#include "platform/module_lifetime.h"

#include <atomic>

#include <dlfcn.h>

void KeepModuleLoaded() noexcept {
  // Once is enough: every further dlopen would only raise the count.
  static std::atomic<bool> kept{false};
  if (kept.exchange(true)) {
    return;
  }
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&KeepModuleLoaded), &info) == 0 || info.dli_fname == nullptr) {
    return;
  }
  // A second reference with RTLD_NODELETE: dlclose never unmaps us again.
  static_cast<void>(dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE));
}

// The native build shares the process's C++ runtime, which leaves nothing
// of the module's behind at dlclose.
void KeepModuleLoadedFromFirstLoad() noexcept {}
