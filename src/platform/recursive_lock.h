// The module's recursive lock. It spins briefly before it sleeps: the
// module holds it for short stretches (a table lookup, a host callback that
// usually returns at once), so a waiter that sleeps at once pays a kernel
// round trip for a lock that would have been free in a moment.
// Each platform's state and members are in its own folder
// (holder_state.h, recursive_lock.cpp).
#pragma once

#include "platform/platform.h"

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
