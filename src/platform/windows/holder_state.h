// What the shared holders whose implementation differs keep on Windows
// (their members are in windows/recursive_lock.cpp, thread_count.cpp and
// thread_text.cpp). Included through platform/platform.h.
#pragma once

#include "platform/windows/windows_platform.h"

#include <atomic>
#include <string>

// A slim reader/writer lock, taken exclusively, with the owner and depth
// beside it that make it recursive. It needs neither making nor ending.
struct RecursiveLockState {
  // A thread's id; no thread's is 0.
  using Thread = DWORD;

  static Thread ThisThread() noexcept { return GetCurrentThreadId(); }
  bool TryTake() noexcept { return TryAcquireSRWLockExclusive(&lock) != 0; }
  void Give() noexcept { ReleaseSRWLockExclusive(&lock); }
  void Locking() noexcept {}
  void Locked() noexcept {}
  void Unlocking() noexcept {}
  void Unlocked() noexcept {}

  SRWLOCK lock = SRWLOCK_INIT;
  // The holder's id, or 0. Only the holder writes its own id here and
  // clears it, so a thread that reads itself holds the lock.
  std::atomic<Thread> owner{0};
  unsigned depth = 0; // written by the holder only
};

// The count rides in a thread-local slot's pointer value.
struct ThreadCountState {
  DWORD slot = TLS_OUT_OF_INDEXES;
};

// A thread's text. The fiber-local slot's callback frees it at the thread's
// end, and every one left when the slot is freed.
struct ThreadTextRecord {
  std::basic_string<WCHAR> text;
};

struct ThreadTextState {
  DWORD slot = FLS_OUT_OF_INDEXES;
};
