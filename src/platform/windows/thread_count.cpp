#include "platform/thread_count.h"

#include <cstdint>

ThreadCount::ThreadCount() noexcept { state_.slot = TlsAlloc(); }

ThreadCount::~ThreadCount() {
  if (state_.slot != TLS_OUT_OF_INDEXES) {
    TlsFree(state_.slot);
  }
}

unsigned ThreadCount::Get() const noexcept {
  if (state_.slot == TLS_OUT_OF_INDEXES) {
    return 0;
  }
  return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(TlsGetValue(state_.slot)));
}

void ThreadCount::Set(unsigned value) noexcept {
  if (state_.slot != TLS_OUT_OF_INDEXES) {
    // The count rides in the slot's pointer value.
    void* const stored =
        reinterpret_cast<void*>(static_cast<std::uintptr_t>(value)); // NOLINT(performance-no-int-to-ptr)
    TlsSetValue(state_.slot, stored);
  }
}
