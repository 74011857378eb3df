// What the shared holders whose implementation differs keep on POSIX
// (their members are in standin/recursive_lock.cpp, thread_count.cpp and
// thread_text.cpp). Included through platform/platform.h.
#pragma once

#include "platform/standin/win32_types.h"

#include <atomic>
#include <mutex>
#include <pthread.h>
#include <string>

// A plain pthread mutex with the owner and depth kept beside it (so that
// ThreadSanitizer still sees every hold).
struct RecursiveLockState {
  pthread_mutex_t mutex{};
  // The holding thread, or none. Only the holder writes its own identity
  // here and clears it, so a thread that reads itself holds the lock.
  std::atomic<pthread_t> owner{};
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
