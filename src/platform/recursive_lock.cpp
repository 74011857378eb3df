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

namespace {
// A few microseconds of waiting, the range of a short hold (a host callback
// of about a microsecond behind a few other waiters); after that the
// waiter sleeps in the kernel.
constexpr unsigned kSpins = 200;
} // namespace

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define BREVANOTE_CPU_RELAX() _mm_pause()
#elif defined(__aarch64__)
#define BREVANOTE_CPU_RELAX() __asm__ __volatile__("yield")
#else
#define BREVANOTE_CPU_RELAX() static_cast<void>(0)
#endif

RecursiveLock::RecursiveLock() noexcept { pthread_mutex_init(&mutex_, nullptr); }
RecursiveLock::~RecursiveLock() { pthread_mutex_destroy(&mutex_); }

void RecursiveLock::Enter() noexcept {
  const pthread_t self = pthread_self();
  if (pthread_equal(owner_.load(std::memory_order_relaxed), self) != 0) {
    ++depth_;
    return;
  }
  bool held = pthread_mutex_trylock(&mutex_) == 0;
  // Spins on a read, not on the mutex's own word, so that waiters do not
  // take the holder's cache line from it; tries again once it looks free.
  for (unsigned spin = 0; !held && spin < kSpins; ++spin) {
    BREVANOTE_CPU_RELAX();
    if (owner_.load(std::memory_order_relaxed) == pthread_t{}) {
      held = pthread_mutex_trylock(&mutex_) == 0;
    }
  }
  if (!held) {
    pthread_mutex_lock(&mutex_);
  }
  owner_.store(self, std::memory_order_relaxed);
  depth_ = 1;
}

void RecursiveLock::Leave() noexcept {
  if (--depth_ != 0) {
    return;
  }
  owner_.store(pthread_t{}, std::memory_order_relaxed);
  pthread_mutex_unlock(&mutex_);
}

#endif
