// The module's recursive lock: a critical section on Windows, a recursive
// pthread mutex elsewhere (so that ThreadSanitizer sees every hold).
#pragma once

#if defined(_WIN32)
#include "platform/windows/windows_platform.h"
#else
#include <pthread.h>
#endif

class RecursiveLock {
public:
  RecursiveLock() noexcept;
  ~RecursiveLock();

  RecursiveLock(const RecursiveLock&) = delete;
  RecursiveLock& operator=(const RecursiveLock&) = delete;
  RecursiveLock(RecursiveLock&&) = delete;
  RecursiveLock& operator=(RecursiveLock&&) = delete;

  void Enter() noexcept;
  void Leave() noexcept;

private:
#if defined(_WIN32)
  CRITICAL_SECTION section_{};
#else
  pthread_mutex_t mutex_{};
#endif
};

// One scoped hold of the lock; let go on every way out.
class ScopedLock {
public:
  explicit ScopedLock(RecursiveLock& lock) noexcept : lock_(lock) { lock_.Enter(); }
  ~ScopedLock() { lock_.Leave(); }

  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;
  ScopedLock(ScopedLock&&) = delete;
  ScopedLock& operator=(ScopedLock&&) = delete;

private:
  RecursiveLock& lock_;
};
