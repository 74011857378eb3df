// What the shared holders whose implementation differs keep on Windows
// (their members are in windows/recursive_lock.cpp, thread_count.cpp and
// thread_text.cpp). Included through platform/platform.h.
#pragma once

#include "platform/windows/windows_platform.h"

#include <string>

// A critical section with a spin count.
struct RecursiveLockState {
  CRITICAL_SECTION section{};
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
