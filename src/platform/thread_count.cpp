#include "platform/thread_count.h"

#include <cstdint>

#if defined(_WIN32)

ThreadCount::ThreadCount() noexcept : slot_(TlsAlloc()) {}

ThreadCount::~ThreadCount() {
  if (slot_ != TLS_OUT_OF_INDEXES) {
    TlsFree(slot_);
  }
}

unsigned ThreadCount::Get() const noexcept {
  if (slot_ == TLS_OUT_OF_INDEXES) {
    return 0;
  }
  return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(TlsGetValue(slot_)));
}

void ThreadCount::Set(unsigned value) noexcept {
  if (slot_ != TLS_OUT_OF_INDEXES) {
    // The count rides in the slot's pointer value.
    void* const stored =
        reinterpret_cast<void*>(static_cast<std::uintptr_t>(value)); // NOLINT(performance-no-int-to-ptr)
    TlsSetValue(slot_, stored);
  }
}

#else

ThreadCount::ThreadCount() noexcept : valid_(pthread_key_create(&key_, nullptr) == 0) {}

ThreadCount::~ThreadCount() {
  if (valid_) {
    pthread_key_delete(key_);
  }
}

unsigned ThreadCount::Get() const noexcept {
  if (!valid_) {
    return 0;
  }
  return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pthread_getspecific(key_)));
}

void ThreadCount::Set(unsigned value) noexcept {
  if (valid_) {
    // The count rides in the key's pointer value.
    void* const stored =
        reinterpret_cast<void*>(static_cast<std::uintptr_t>(value)); // NOLINT(performance-no-int-to-ptr)
    pthread_setspecific(key_, stored);
  }
}

#endif
