// The module's lock on its own: one holder at a time across threads, taken
// again by its holder without blocking, and no waiter left asleep when
// holds are long enough for waiters to stop spinning and sleep.
#include "platform/recursive_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

TEST(RecursiveLockTest, OneHolderAtATimeNestedHoldsAndEveryWaiterWakes) {
  struct Case {
    const char* label;
    // How long every eighth hold lasts: none (waiters mostly spin), or
    // longer than the spinning (waiters sleep and must be woken).
    std::chrono::microseconds longHold;
  } const cases[] = {{"short holds", std::chrono::microseconds(0)},
                     {"long holds", std::chrono::microseconds(200)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RecursiveLock lock;
    std::atomic<int> holders{0};
    std::atomic<int> overlaps{0};
    long counted = 0; // guarded by the lock alone
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&] {
        for (int round = 0; round < kRounds; ++round) {
          const ScopedLock outer(lock);
          if (holders.fetch_add(1) != 0) {
            overlaps.fetch_add(1);
          }
          {
            // The holder takes it again: must not block.
            const ScopedLock inner(lock);
            ++counted;
          }
          if (round % 8 == 0 && c.longHold.count() > 0) {
            std::this_thread::sleep_for(c.longHold);
          }
          holders.fetch_sub(1);
        }
      });
    }
    for (std::thread& thread : threads) {
      thread.join();
    }
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(counted, long{kThreads} * kRounds);
  }
}

// A waiter that has stopped spinning and sleeps is let in by its holder's
// last Leave, not by the inner one, and then holds the lock itself.
TEST(RecursiveLockTest, ASleepingWaiterEntersAtTheHoldersLastLeaveAndNotBefore) {
  RecursiveLock lock;
  std::atomic<bool> entered{false};
  lock.Enter();
  lock.Enter();
  std::thread waiter([&] {
    const ScopedLock hold(lock);
    entered.store(true);
  });
  // Long past the spinning: the waiter sleeps.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  lock.Leave();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(entered.load()) << "entered while the holder held the lock once more";
  lock.Leave();
  waiter.join();
  EXPECT_TRUE(entered.load());
  // Free again, and this thread's to take.
  const ScopedLock again(lock);
}

} // namespace
