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
    TlsSetValue(slot_, reinterpret_cast<void*>(static_cast<std::uintptr_t>(value)));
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
    pthread_setspecific(key_, reinterpret_cast<void*>(static_cast<std::uintptr_t>(value)));
  }
}

#endif
