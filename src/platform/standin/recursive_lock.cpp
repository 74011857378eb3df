#include "platform/recursive_lock.h"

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

RecursiveLock::RecursiveLock() noexcept { pthread_mutex_init(&state_.mutex, nullptr); }
RecursiveLock::~RecursiveLock() { pthread_mutex_destroy(&state_.mutex); }

void RecursiveLock::Enter() noexcept {
  const pthread_t self = pthread_self();
  if (pthread_equal(state_.owner.load(std::memory_order_relaxed), self) != 0) {
    ++state_.depth;
    return;
  }
  bool held = pthread_mutex_trylock(&state_.mutex) == 0;
  // Spins on a read, not on the mutex's own word, so that waiters do not
  // take the holder's cache line from it; tries again once it looks free.
  for (unsigned spin = 0; !held && spin < kSpins; ++spin) {
    BREVANOTE_CPU_RELAX();
    if (state_.owner.load(std::memory_order_relaxed) == pthread_t{}) {
      held = pthread_mutex_trylock(&state_.mutex) == 0;
    }
  }
  if (!held) {
    pthread_mutex_lock(&state_.mutex);
  }
  state_.owner.store(self, std::memory_order_relaxed);
  state_.depth = 1;
}

void RecursiveLock::Leave() noexcept {
  if (--state_.depth != 0) {
    return;
  }
  state_.owner.store(pthread_t{}, std::memory_order_relaxed);
  pthread_mutex_unlock(&state_.mutex);
}
