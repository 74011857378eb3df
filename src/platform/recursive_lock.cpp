#include "platform/recursive_lock.h"

#if defined(_WIN32)

namespace {
// The spin count the Windows heap uses for its own critical sections.
constexpr DWORD kSpins = 4000;
} // namespace

RecursiveLock::RecursiveLock() noexcept {
  // Cannot fail on Windows Vista and later.
  static_cast<void>(InitializeCriticalSectionAndSpinCount(&section_, kSpins));
}
RecursiveLock::~RecursiveLock() { DeleteCriticalSection(&section_); }
void RecursiveLock::Enter() noexcept { EnterCriticalSection(&section_); }
void RecursiveLock::Leave() noexcept { LeaveCriticalSection(&section_); }

#else

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#else
#include <sched.h>
#endif

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define BREVANOTE_CPU_RELAX() _mm_pause()
#elif defined(__aarch64__)
#define BREVANOTE_CPU_RELAX() __asm__ __volatile__("yield")
#else
#define BREVANOTE_CPU_RELAX() static_cast<void>(0)
#endif

namespace {
// A few microseconds of waiting, the range of a short hold (a host callback
// of about a microsecond behind a few other waiters); after that the
// waiter sleeps in the kernel.
constexpr unsigned kSpins = 200;

// The kernel's wait queue on the lock's word: sleeps while it still reads
// `expected`, wakes one sleeper. Elsewhere a yield stands in for the sleep.
void SleepWhile(std::atomic<int>& word, int expected) noexcept {
#if defined(__linux__)
  static_assert(sizeof(std::atomic<int>) == sizeof(int));
  syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
#else
  static_cast<void>(word);
  static_cast<void>(expected);
  sched_yield();
#endif
}

void WakeOneOn(std::atomic<int>& word) noexcept {
#if defined(__linux__)
  syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
#else
  static_cast<void>(word);
#endif
}
} // namespace

void RecursiveLock::Wait() noexcept {
  // Spins on a read, not on a write, so that waiters do not take the
  // holder's cache line from it; tries again once it looks free.
  for (unsigned spin = 0; spin < kSpins; ++spin) {
    BREVANOTE_CPU_RELAX();
    int expected = kFree;
    if (state_.load(std::memory_order_relaxed) == kFree &&
        state_.compare_exchange_strong(expected, kHeld, std::memory_order_acquire,
                                       std::memory_order_relaxed)) {
      return;
    }
  }
  // Marks that a sleeper may be waiting before it sleeps, so that the
  // holder's Leave wakes it; a thread that takes the lock this way keeps
  // the mark, as it cannot know whether others sleep behind it.
  while (state_.exchange(kSleepers, std::memory_order_acquire) != kFree) {
    SleepWhile(state_, kSleepers);
  }
}

void RecursiveLock::WakeOne() noexcept { WakeOneOn(state_); }

#endif
