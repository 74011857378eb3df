#include "platform/module_lifetime.h"

#include "platform/standin/module_singleton.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include <dlfcn.h>

namespace {

// Set once a toast has been shown: from then on the module is never
// unmapped, and its destructors run only at process exit.
std::atomic<bool> kept{false};

// The stand-in's singletons, freed by the destructor of this list. It is
// made before every other object of the module, so it is destroyed after
// them all, the toast manager's teardown included.
class Releases {
public:
  Releases() = default;
  Releases(const Releases&) = delete;
  Releases& operator=(const Releases&) = delete;
  Releases(Releases&&) = delete;
  Releases& operator=(Releases&&) = delete;

  ~Releases() {
    if (kept.load()) {
      return; // the process is ending: its threads may still call in
    }
    // Newest first, as static objects end.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      it->second(it->first);
    }
  }

  void Add(void* object, void (*release)(void*)) noexcept {
    try {
      const std::lock_guard<std::mutex> hold(mutex_);
      entries_.emplace_back(object, release);
    } catch (const std::exception&) {
      // Without room to remember it, the object stays, as it did before.
    }
  }

private:
  std::mutex mutex_;
  std::vector<std::pair<void*, void (*)(void*)>> entries_;
};

__attribute__((init_priority(101))) Releases releases;

} // namespace

namespace standin {
void ReleaseAtUnload(void* object, void (*release)(void*)) noexcept { releases.Add(object, release); }
} // namespace standin

void KeepModuleLoaded() noexcept {
  // Once is enough: every further dlopen would only raise the count.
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
