// ThreadText: one text per thread and object; the texts of threads still
// running are given back when the object goes (LeakSanitizer sees a miss).
#include "platform/thread_text.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

WideString Text(const ThreadText& texts) { return WideString(texts.Get()); }

TEST(ThreadTextTest, EachThreadHasItsOwn) {
  ThreadText texts;
  EXPECT_EQ(Text(texts), WideString());
  texts.Set(WIDE("main"));
  std::vector<std::thread> threads;
  threads.reserve(8);
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&texts, i] {
      EXPECT_EQ(Text(texts), WideString());
      const WideString own = WIDE("thread ") + WideString(1, static_cast<WCHAR>('0' + i));
      texts.Set(own);
      EXPECT_EQ(Text(texts), own);
      texts.Clear();
      EXPECT_EQ(Text(texts), WideString());
      texts.Set(own); // left for the thread's end to give back (not observable here)
    });
  }
  for (std::thread& each : threads) {
    each.join();
  }
  EXPECT_EQ(Text(texts), WIDE("main"));
  texts.Set(WideString());
  EXPECT_EQ(Text(texts), WideString());
}

TEST(ThreadTextTest, TheObjectsEndGivesBackTheTextsOfRunningThreads) {
  auto texts = std::make_unique<ThreadText>();
  std::mutex mutex;
  std::condition_variable changed;
  bool set = false;
  bool gone = false;
  std::thread running([&] {
    texts->Set(WIDE("still running"));
    std::unique_lock<std::mutex> hold(mutex);
    set = true;
    changed.notify_all();
    changed.wait(hold, [&] { return gone; });
    // The thread ends after the object: nothing of it is touched again.
  });
  {
    std::unique_lock<std::mutex> hold(mutex);
    changed.wait(hold, [&] { return set; });
  }
  texts.reset();
  {
    const std::lock_guard<std::mutex> hold(mutex);
    gone = true;
  }
  changed.notify_all();
  running.join();
}

} // namespace
