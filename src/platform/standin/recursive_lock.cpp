#include "platform/recursive_lock.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define BREVANOTE_CPU_RELAX() _mm_pause()
#elif defined(__aarch64__)
#define BREVANOTE_CPU_RELAX() __asm__ __volatile__("yield")
#else
#define BREVANOTE_CPU_RELAX() static_cast<void>(0)
#endif

namespace {

using State = RecursiveLockState;

// A few microseconds of waiting, the range of a short hold (a host callback
// of about a microsecond behind a few other waiters); after that the
// waiter sleeps in the kernel.
constexpr unsigned kSpins = 200;

long Futex(std::atomic<std::uint32_t>& word, int operation, std::uint32_t value) noexcept {
  return syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), operation, value, nullptr, nullptr, 0);
}

} // namespace

RecursiveLock::RecursiveLock() noexcept {
#if defined(BREVANOTE_TSAN)
  __tsan_mutex_create(&state_, __tsan_mutex_write_reentrant);
#endif
}

RecursiveLock::~RecursiveLock() {
#if defined(BREVANOTE_TSAN)
  __tsan_mutex_destroy(&state_, 0);
#endif
}

void RecursiveLock::EnterTaken(State::Thread self) noexcept {
  if (state_.owner.load(std::memory_order_relaxed) == self) {
    ++state_.depth;
    return;
  }
  // Spins on a read, not on an exchange, so that waiters do not take the
  // holder's cache line from it; tries again once it looks free.
  bool held = false;
  for (unsigned spin = 0; !held && spin < kSpins; ++spin) {
    BREVANOTE_CPU_RELAX();
    held = state_.word.load(std::memory_order_relaxed) == State::kFree && state_.TryTake();
  }
  // From here the word says that someone may sleep, so every Give wakes
  // one; a thread that takes the lock this way cannot tell whether others
  // still sleep, and keeps saying so. The futex returns at once when the
  // word has changed, or for no reason: the loop looks again.
  while (!held) {
    held = state_.word.exchange(State::kHeldWithSleepers, std::memory_order_acquire) == State::kFree;
    if (!held) {
      Futex(state_.word, FUTEX_WAIT_PRIVATE, State::kHeldWithSleepers);
    }
  }
  state_.owner.store(self, std::memory_order_relaxed);
  state_.depth = 1;
}

void RecursiveLockState::WakeOne() noexcept { Futex(word, FUTEX_WAKE_PRIVATE, 1); }
