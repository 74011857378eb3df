#include "platform/recursive_lock.h"

#include <ctime>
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
constexpr unsigned kSpins = 2000;
// The most pauses between two looks at the word.
constexpr unsigned kLongestPause = 64;

long Futex(std::atomic<std::uint32_t>& word, int operation, std::uint32_t value,
           const timespec* timeout = nullptr) noexcept {
  return syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), operation, value, timeout, nullptr, 0);
}

// A sleeper looks again after this long even when no one wakes it. Give
// stores the free word and then reads the sleepers' count with nothing
// that orders the two, and wakes no one while a woken sleeper has yet to
// look, so a wake-up may miss a thread on its way to sleep; the look again
// bounds what that costs it, and the uncontended way stays without a
// second ordered step.
constexpr timespec kLookAgain{0, 1000L * 1000};

} // namespace

void RecursiveLock::EnterTaken(State::Thread self) noexcept {
  if (state_.owner.load(std::memory_order_relaxed) == self) {
    ++state_.depth;
    return;
  }
  // Spins on a read, not on an exchange, and ever less often, so that
  // waiters seldom take the holder's cache line from it: a holder that
  // takes the lock again at once (a burst of events on one thread) then
  // finds the line still its own. Tries again once the lock looks free.
  bool held = false;
  unsigned pause = 1;
  for (unsigned spin = 0; !held && spin < kSpins; spin += pause) {
    for (unsigned i = 0; i < pause; ++i) {
      BREVANOTE_CPU_RELAX();
    }
    pause = pause < kLongestPause ? pause * 2 : pause;
    held = state_.word.load(std::memory_order_relaxed) == State::kFree && state_.TryTake();
  }
  if (!held) {
    state_.sleepers.fetch_add(1, std::memory_order_seq_cst);
    // The futex returns at once when the word is no longer held, and may
    // return for no reason: the loop looks again.
    while (!state_.TryTake()) {
      Futex(state_.word, FUTEX_WAIT_PRIVATE, State::kHeld, &kLookAgain);
      // Woken or not, this thread looks next: the next Give may wake
      // another, which finds the lock taken again and sleeps.
      state_.wakePending.store(false, std::memory_order_seq_cst);
    }
    state_.sleepers.fetch_sub(1, std::memory_order_relaxed);
  }
  state_.owner.store(self, std::memory_order_relaxed);
  state_.depth = 1;
}

void RecursiveLockState::WakeOneNow() noexcept { Futex(word, FUTEX_WAKE_PRIVATE, 1); }
