// A text per thread, owned by one object: made with it, gone with it. Each
// thread's text is freed when the thread ends, and every one that is left
// when the object goes (at unload). Not C++ thread_local, for the reason
// thread_count.h gives, and because a thread_local with a destructor keeps
// a native library mapped after dlclose.
#pragma once

#include "platform/platform.h"

#include <string_view>

#if defined(_WIN32)
#include "platform/windows/windows_platform.h"
#else
#include <mutex>
#include <pthread.h>
#endif

class ThreadText {
public:
  ThreadText() noexcept;
  ~ThreadText();

  ThreadText(const ThreadText&) = delete;
  ThreadText& operator=(const ThreadText&) = delete;
  ThreadText(ThreadText&&) = delete;
  ThreadText& operator=(ThreadText&&) = delete;

  // The calling thread's text; empty on a thread that never set one. Valid
  // until the thread's next Set or Clear.
  std::basic_string_view<WCHAR> Get() const noexcept;
  // Without memory, or without a slot, the text is left empty.
  void Set(const WideString& text) noexcept;
  // Never allocates.
  void Clear() noexcept;

private:
  struct Record;
  Record* Own() const noexcept;
  // The calling thread's record, made and recorded when it has none; null
  // without memory or a slot.
  Record* OwnOrMade() noexcept;
  // A thread's end (and on Windows the slot's) gives its record back here.
  static void WINAPI Forget(void* record) noexcept;

#if defined(_WIN32)
  DWORD slot_ = FLS_OUT_OF_INDEXES;
#else
  pthread_key_t key_{};
  bool valid_ = false;
  // Every thread's record, so that the object's end frees those of threads
  // still running; a thread's end takes its own out.
  std::mutex mutex_;
  Record* first_ = nullptr;
#endif
};
