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
// A few microseconds of waiting, the range of a short hold (a host callback
// of about a microsecond behind a few other waiters); after that the
// waiter sleeps in the kernel.
constexpr unsigned kSpins = 200;

void Sleep(std::atomic<std::int32_t>& word, std::int32_t expected) noexcept {
  // Returns at once when the word no longer holds `expected`.
  syscall(SYS_futex, reinterpret_cast<std::int32_t*>(&word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr,
          0);
}

void WakeOne(std::atomic<std::int32_t>& word) noexcept {
  syscall(SYS_futex, reinterpret_cast<std::int32_t*>(&word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

} // namespace

RecursiveLock::RecursiveLock() noexcept = default;

void RecursiveLock::Enter() noexcept {
  const pthread_t self = pthread_self();
  if (pthread_equal(owner_.load(std::memory_order_relaxed), self) != 0) {
    ++depth_;
    return;
  }
  std::int32_t seen = 0;
  if (!state_.compare_exchange_strong(seen, 1, std::memory_order_acquire, std::memory_order_relaxed)) {
    // Spins on a read, so that waiters do not take the holder's cache line
    // from it, and tries again once the lock looks free.
    bool held = false;
    for (unsigned spin = 0; !held && spin < kSpins; ++spin) {
      BREVANOTE_CPU_RELAX();
      if (state_.load(std::memory_order_relaxed) == 0) {
        seen = 0;
        held = state_.compare_exchange_strong(seen, 1, std::memory_order_acquire, std::memory_order_relaxed);
      }
    }
    // Then sleeps, marking the word so that the holder wakes a sleeper.
    while (!held) {
      if (state_.exchange(2, std::memory_order_acquire) == 0) {
        break;
      }
      Sleep(state_, 2);
    }
  }
  owner_.store(self, std::memory_order_relaxed);
  depth_ = 1;
}

void RecursiveLock::Leave() noexcept {
  if (--depth_ != 0) {
    return;
  }
  owner_.store(pthread_t{}, std::memory_order_relaxed);
  if (state_.exchange(0, std::memory_order_release) == 2) {
    WakeOne(state_);
  }
}

#endif
