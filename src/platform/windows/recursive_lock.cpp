#include "platform/recursive_lock.h"

namespace {
// A few microseconds of waiting, as on the stand-in: a short hold ends
// within it, and a waiter that sleeps at once pays a kernel round trip.
constexpr unsigned kSpins = 200;
} // namespace

void RecursiveLock::EnterTaken(RecursiveLockState::Thread self) noexcept {
  if (state_.owner.load(std::memory_order_relaxed) == self) {
    ++state_.depth;
    return;
  }
  // Spins on a read of the owner, not on the lock's own word, so that
  // waiters do not take the holder's cache line from it; tries again once
  // it looks free, and sleeps in the lock after that.
  bool held = false;
  for (unsigned spin = 0; !held && spin < kSpins; ++spin) {
    YieldProcessor();
    held = state_.owner.load(std::memory_order_relaxed) == 0 && state_.TryTake();
  }
  if (!held) {
    AcquireSRWLockExclusive(&state_.lock);
  }
  state_.owner.store(self, std::memory_order_relaxed);
  state_.depth = 1;
}
