#include "platform/thread_count.h"

#include <cstdint>

ThreadCount::ThreadCount() noexcept { state_.valid = pthread_key_create(&state_.key, nullptr) == 0; }

ThreadCount::~ThreadCount() {
  if (state_.valid) {
    pthread_key_delete(state_.key);
  }
}

unsigned ThreadCount::Get() const noexcept {
  if (!state_.valid) {
    return 0;
  }
  return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pthread_getspecific(state_.key)));
}

void ThreadCount::Set(unsigned value) noexcept {
  if (state_.valid) {
    // The count rides in the key's pointer value.
    void* const stored =
        reinterpret_cast<void*>(static_cast<std::uintptr_t>(value)); // NOLINT(performance-no-int-to-ptr)
    pthread_setspecific(state_.key, stored);
  }
}
