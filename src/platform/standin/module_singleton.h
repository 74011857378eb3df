// The stand-in's process-wide state, one object of each kind, made at its
// first use. It outlives the module's own teardown, which still calls in,
// and is freed when the module is unloaded; a module that has shown a toast
// is never unloaded (platform/module_lifetime.h), and its state is left to
// the ending process, whose platform threads may still use it. Native only.
#pragma once

namespace standin {

// Frees `object` with `release` once the module's teardown at its unload
// has run; never while the module stays loaded for the rest of the process.
void ReleaseAtUnload(void* object, void (*release)(void*)) noexcept;

template <class T> T& ModuleSingleton() {
  static T* const instance = [] {
    auto* made = new T;
    ReleaseAtUnload(made, [](void* object) { delete static_cast<T*>(object); });
    return made;
  }();
  return *instance;
}

} // namespace standin
