// An unsigned count per thread, owned by one object: made with it, gone
// with it. Not C++ thread_local: MinGW emulates that through winpthreads,
// which never frees its state for a thread that outlives the module, so
// every unload would leave an event, a thread handle, two semaphores and
// about 1.5 KB behind. Each platform's members are in its own folder.
#pragma once

#include "platform/platform.h"

class ThreadCount {
public:
  ThreadCount() noexcept;
  ~ThreadCount();

  ThreadCount(const ThreadCount&) = delete;
  ThreadCount& operator=(const ThreadCount&) = delete;
  ThreadCount(ThreadCount&&) = delete;
  ThreadCount& operator=(ThreadCount&&) = delete;

  // 0 on a thread that never set it, and when no slot could be had.
  unsigned Get() const noexcept;
  void Set(unsigned value) noexcept;

private:
  ThreadCountState state_;
};
