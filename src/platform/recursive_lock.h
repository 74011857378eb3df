// The module's recursive lock. It spins briefly before it sleeps: the
// module holds it for short stretches (a table lookup, a host callback that
// usually returns at once), so a waiter that sleeps at once pays a kernel
// round trip for a lock that would have been free in a moment.
// On Windows a critical section with a spin count; elsewhere a plain pthread
// mutex with the owner and depth kept beside it (so that ThreadSanitizer
// still sees every hold).
#pragma once

#if defined(_WIN32)
#include "platform/windows/windows_platform.h"
#else
#include <atomic>
#include <pthread.h>
#endif

// A cache line of its own: waiters spin on it, and the holder should not
// lose the line of the data it guards to them.
class alignas(64) RecursiveLock {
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
  // The holding thread, or none. Only the holder writes its own identity
  // here and clears it, so a thread that reads itself holds the lock.
  std::atomic<pthread_t> owner_{};
  unsigned depth_ = 0; // written by the holder only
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
