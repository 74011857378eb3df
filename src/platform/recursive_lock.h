// The module's recursive lock. An uncontended hold is one atomic exchange
// each way, since every event and every show takes it. A waiter spins
// briefly before it sleeps: the module holds it for short stretches (a
// table lookup, a host callback that usually returns at once), so a waiter
// that sleeps at once pays a kernel round trip for a lock that would have
// been free in a moment.
// Each platform's state, with its uncontended steps, and the contended
// part are in its own folder (holder_state.h, recursive_lock.cpp).
#pragma once

#include "platform/platform.h"

// A cache line of its own: waiters spin on it, and the holder should not
// lose the line of the data it guards to them.
class alignas(64) RecursiveLock {
public:
  RecursiveLock() noexcept = default;
  ~RecursiveLock() = default;

  RecursiveLock(const RecursiveLock&) = delete;
  RecursiveLock& operator=(const RecursiveLock&) = delete;
  RecursiveLock(RecursiveLock&&) = delete;
  RecursiveLock& operator=(RecursiveLock&&) = delete;

  void Enter() noexcept {
    const RecursiveLockState::Thread self = RecursiveLockState::ThisThread();
    state_.Locking();
    if (state_.TryTake()) {
      state_.owner.store(self, std::memory_order_relaxed);
      state_.depth = 1;
    } else {
      EnterTaken(self);
    }
    state_.Locked();
  }

  void Leave() noexcept {
    state_.Unlocking();
    if (--state_.depth == 0) {
      state_.owner.store(RecursiveLockState::Thread{}, std::memory_order_relaxed);
      state_.Give();
    }
    state_.Unlocked();
  }

private:
  // Enter when the lock was not free: a hold of this thread's again, or a
  // wait. Out of line, out of the uncontended way.
  void EnterTaken(RecursiveLockState::Thread self) noexcept;

  RecursiveLockState state_;
};

static_assert(sizeof(RecursiveLock) == 64, "the lock's state fits its cache line");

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
