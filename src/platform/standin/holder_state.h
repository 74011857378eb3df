// What the shared holders whose implementation differs keep on POSIX
// (their members are in standin/recursive_lock.cpp, thread_count.cpp and
// thread_text.cpp). Included through platform/platform.h.
#pragma once

#include "platform/standin/win32_types.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <pthread.h>
#include <string>

#if defined(__SANITIZE_THREAD__)
#define BREVANOTE_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define BREVANOTE_TSAN 1
#endif
#endif
#if defined(BREVANOTE_TSAN)
#include <sanitizer/tsan_interface.h>
#endif

// One word that says free or held, which a Linux futex sleeps on, and a
// count of the threads asleep on it; the owner and depth beside them make
// it recursive. The uncontended ways in and out are inline here, since
// every event and every show takes the lock: one exchange in, and out a
// plain store and a read of the count, where an exchange would order
// them (about a nanosecond more). The sleepers pay for that order instead
// (see standin/recursive_lock.cpp).
struct RecursiveLockState {
  // What tells threads apart for the owner's field.
  using Thread = std::uintptr_t;

  static constexpr std::uint32_t kFree = 0;
  static constexpr std::uint32_t kHeld = 1;

  // The thread pointer, one register read where the compiler can name it,
  // else pthread_self() (one call): either is unique among running threads
  // and never 0.
  static Thread ThisThread() noexcept {
#if defined(__GNUC__) && !defined(__clang__) && (defined(__x86_64__) || defined(__aarch64__))
    return reinterpret_cast<Thread>(__builtin_thread_pointer());
#else
    return static_cast<Thread>(pthread_self());
#endif
  }

  bool TryTake() noexcept {
    std::uint32_t seen = kFree;
    return word.compare_exchange_strong(seen, kHeld, std::memory_order_acquire, std::memory_order_relaxed);
  }
  void Give() noexcept {
    word.store(kFree, std::memory_order_release);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (sleepers.load(std::memory_order_relaxed) != 0) {
      WakeOne();
    }
  }
  // Wakes a sleeper unless one woken already has yet to look: under
  // contention a wake for every Give would put a system call into every
  // hold.
  void WakeOne() noexcept {
    if (!wakePending.exchange(true, std::memory_order_seq_cst)) {
      WakeOneNow();
    }
  }
  void WakeOneNow() noexcept;

  // ThreadSanitizer is told of every hold as of a reentrant mutex's, so
  // that its reports name the lock and its lock-order checks see it.
#if defined(BREVANOTE_TSAN)
  RecursiveLockState() noexcept { __tsan_mutex_create(this, __tsan_mutex_write_reentrant); }
  ~RecursiveLockState() { __tsan_mutex_destroy(this, 0); }
  RecursiveLockState(const RecursiveLockState&) = delete;
  RecursiveLockState& operator=(const RecursiveLockState&) = delete;
  RecursiveLockState(RecursiveLockState&&) = delete;
  RecursiveLockState& operator=(RecursiveLockState&&) = delete;

  void Locking() noexcept { __tsan_mutex_pre_lock(this, 0); }
  void Locked() noexcept { __tsan_mutex_post_lock(this, 0, 0); }
  void Unlocking() noexcept { __tsan_mutex_pre_unlock(this, 0); }
  void Unlocked() noexcept { __tsan_mutex_post_unlock(this, 0); }
#else
  void Locking() noexcept {}
  void Locked() noexcept {}
  void Unlocking() noexcept {}
  void Unlocked() noexcept {}
#endif

  std::atomic<std::uint32_t> word{kFree};
  std::atomic<std::uint32_t> sleepers{0};
  // A sleeper has been woken and has not yet looked at the word.
  std::atomic<bool> wakePending{false};
  // The holder's ThisThread(), or 0. Only the holder writes its own here
  // and clears it, so a thread that reads itself holds the lock.
  std::atomic<Thread> owner{0};
  unsigned depth = 0; // written by the holder only
};

// The count rides in a thread key's pointer value.
struct ThreadCountState {
  pthread_key_t key{};
  bool valid = false;
};

class ThreadText;

// A thread's text, in the list of its owner's records.
struct ThreadTextRecord {
  std::basic_string<WCHAR> text;
  ThreadText* owner = nullptr;
  ThreadTextRecord* previous = nullptr;
  ThreadTextRecord* next = nullptr;
};

struct ThreadTextState {
  pthread_key_t key{};
  bool valid = false;
  // Every thread's record, so that the object's end frees those of threads
  // still running; a thread's end takes its own out.
  std::mutex mutex;
  ThreadTextRecord* first = nullptr;
};
