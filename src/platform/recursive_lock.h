// The module's recursive lock. It spins briefly before it sleeps: the
// module holds it for short stretches (a table lookup, a host callback that
// usually returns at once), so a waiter that sleeps at once pays a kernel
// round trip for a lock that would have been free in a moment.
// On Windows a critical section with a spin count; elsewhere one atomic
// word (free, held, held with sleepers) with the owner and depth beside it.
// Every event takes the lock once, so its free path is inline: one
// compare-and-swap to take it, one exchange to let it go, and the kernel
// only when a waiter sleeps.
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
#if defined(_WIN32)
  RecursiveLock() noexcept;
  ~RecursiveLock();
#else
  RecursiveLock() noexcept = default;
  ~RecursiveLock() = default;
#endif

  RecursiveLock(const RecursiveLock&) = delete;
  RecursiveLock& operator=(const RecursiveLock&) = delete;
  RecursiveLock(RecursiveLock&&) = delete;
  RecursiveLock& operator=(RecursiveLock&&) = delete;

#if defined(_WIN32)
  void Enter() noexcept;
  void Leave() noexcept;
#else
  void Enter() noexcept {
    const pthread_t self = pthread_self();
    // Only the holder writes its own identity here, so a thread that reads
    // itself holds the lock.
    if (pthread_equal(owner_.load(std::memory_order_relaxed), self) != 0) {
      ++depth_;
      return;
    }
    int expected = kFree;
    if (!state_.compare_exchange_strong(expected, kHeld, std::memory_order_acquire,
                                        std::memory_order_relaxed)) {
      Wait();
    }
    owner_.store(self, std::memory_order_relaxed);
    depth_ = 1;
  }

  void Leave() noexcept {
    if (--depth_ != 0) {
      return;
    }
    owner_.store(pthread_t{}, std::memory_order_relaxed);
    if (state_.exchange(kFree, std::memory_order_release) == kSleepers) {
      WakeOne();
    }
  }
#endif

private:
#if defined(_WIN32)
  CRITICAL_SECTION section_{};
#else
  static constexpr int kFree = 0;
  static constexpr int kHeld = 1;
  // Held, and a waiter may be asleep: the one who lets it go wakes one.
  static constexpr int kSleepers = 2;

  // Spins, then sleeps, until the lock is this thread's.
  void Wait() noexcept;
  void WakeOne() noexcept;

  std::atomic<int> state_{kFree};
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
