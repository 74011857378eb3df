// The pool of the first interface's event handlers: a slot is never handed
// out twice while held, a freed one serves again, the blocks go back to the
// heap with the last slot, and threads may take and give slots at once.
#include "toast/handler_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(HandlerPoolTest, SlotsAreDistinctAlignedAndServeAgainAndTheBlocksGoWithTheLast) {
  HandlerPool pool;
  std::vector<void*> held;
  std::set<void*> distinct;
  // More than one block's worth.
  for (int i = 0; i < 1000; ++i) {
    void* slot = pool.Allocate();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(slot) % alignof(void*), 0u);
    held.push_back(slot);
    distinct.insert(slot);
  }
  EXPECT_EQ(distinct.size(), held.size());
  const std::size_t blocks = pool.Blocks();
  EXPECT_GT(blocks, 1u);
  // A freed slot serves the next handler, with no new block.
  void* freed = held.back();
  pool.Free(freed);
  held.back() = pool.Allocate();
  EXPECT_EQ(held.back(), freed);
  EXPECT_EQ(pool.Blocks(), blocks);
  for (std::size_t i = 0; i + 1 < held.size(); ++i) {
    pool.Free(held[i]);
  }
  EXPECT_EQ(pool.Blocks(), blocks) << "a slot is still held";
  pool.Free(held.back());
  EXPECT_EQ(pool.Blocks(), 0u);
  // And it starts again from nothing.
  void* again = pool.Allocate();
  EXPECT_EQ(pool.Blocks(), 1u);
  pool.Free(again);
}

TEST(HandlerPoolTest, ThreadsTakeAndGiveSlotsAtOnceAndNoSlotIsHeldTwice) {
  HandlerPool pool;
  constexpr int kThreads = 8;
  constexpr int kRounds = 200;
  constexpr int kHeld = 64;
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  std::vector<int> clashes(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&pool, &clashes, t] {
      for (int round = 0; round < kRounds; ++round) {
        std::vector<unsigned char*> slots;
        slots.reserve(kHeld);
        for (int i = 0; i < kHeld; ++i) {
          auto* slot = static_cast<unsigned char*>(pool.Allocate());
          // Written whole while held: another holder of it would overwrite it.
          for (std::size_t at = 0; at < HandlerPool::kSlotSize; ++at) {
            slot[at] = static_cast<unsigned char>(t);
          }
          slots.push_back(slot);
        }
        for (unsigned char* slot : slots) {
          for (std::size_t at = 0; at < HandlerPool::kSlotSize; ++at) {
            clashes[static_cast<std::size_t>(t)] += slot[at] != static_cast<unsigned char>(t) ? 1 : 0;
          }
          pool.Free(slot);
        }
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  for (const int clash : clashes) {
    EXPECT_EQ(clash, 0);
  }
  EXPECT_EQ(pool.Blocks(), 0u);
}

} // namespace
