// A text per thread, owned by one object: made with it, gone with it. Each
// thread's text is freed when the thread ends, and every one that is left
// when the object goes (at unload). Not C++ thread_local, for the reason
// thread_count.h gives, and because a thread_local with a destructor keeps
// a native library mapped after dlclose. Each platform's members (how the
// thread's record is found and freed) are in its own folder.
#pragma once

#include "platform/platform.h"

#include <string_view>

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
  using Record = ThreadTextRecord;
  Record* Own() const noexcept;
  // The calling thread's record, made and recorded when it has none; null
  // without memory or a slot.
  Record* OwnOrMade() noexcept;
  // A thread's end (and on Windows the slot's) gives its record back here.
  static void WINAPI Forget(void* record) noexcept;

  ThreadTextState state_;
};
