// The manager's table of shown toasts on its own: the same answers as an
// ordered map whatever the order of records and takes, references owned
// exactly once, and a teardown walk that survives entries leaving under it.
#include "manager/toast_table.h"
#include "support/standin_fixture.h"

#include <iterator>
#include <map>
#include <random>

namespace {

using Toast = ToastTable::Toast;

// References held on the toast besides the caller's own.
ULONG OthersOf(standin::ToastNotification* toast) {
  toast->AddRef();
  return toast->Release() - 1;
}

class ToastTableTest : public StandinTest {
protected:
  // A pool of toasts to record; each keeps its creation reference here.
  std::vector<InterfaceRef<standin::ToastNotification>> pool_;

  void SetUp() override {
    StandinTest::SetUp();
    for (int i = 0; i < 8; ++i) {
      pool_.push_back(MakeStandinToast());
    }
  }
  void TearDown() override {
    pool_.clear();
    StandinTest::TearDown();
  }
  Toast RefTo(std::size_t index) const { return Toast(pool_[index].Get()); }
};

TEST_F(ToastTableTest, AnswersAsAnOrderedMapThroughGrowthHolesSqueezesAndWrappedIds) {
  // Mostly rising ids as the counter hands them out, takes from anywhere
  // (the middle, the newest, unknown ids), ids recorded again, and a stretch
  // after the counter wrapped, whose ids land below all others.
  std::mt19937 engine(13);
  const auto random = [&engine]() { return static_cast<ToastId>(engine()); };
  for (const ToastId start : {1u, 0xFFFFFF00u}) {
    SCOPED_TRACE(start);
    ToastTable table;
    std::map<ToastId, standin::ToastNotification*> model;
    ToastId next = start;
    for (int step = 0; step < 20000; ++step) {
      const unsigned choice = random() % 10;
      if (choice < 5) {
        const std::size_t which = random() % pool_.size();
        const ToastId id = (choice == 0 && !model.empty()) ? model.begin()->first + random() % 64 : next++;
        table.Put(id, RefTo(which));
        model[id] = pool_[which].Get();
      } else {
        const ToastId id = (choice < 8 && !model.empty())
                               ? std::next(model.begin(), static_cast<long>(random() % model.size()))->first
                               : next - random() % 300;
        const Toast taken = table.Take(id);
        const auto found = model.find(id);
        ASSERT_EQ(taken.Get(), found == model.end() ? nullptr : found->second) << "id " << id;
        if (found != model.end()) {
          model.erase(found);
        }
      }
      ASSERT_EQ(table.Size(), model.size());
    }
    // The table holds exactly one reference per entry.
    std::map<standin::ToastNotification*, ULONG> held;
    for (const auto& entry : model) {
      ++held[entry.second];
    }
    for (const auto& toast : pool_) {
      EXPECT_EQ(OthersOf(toast.Get()), held[toast.Get()]);
    }
    std::vector<ToastId> visited;
    table.VisitAscending([&](ToastId id, const Toast& /*toast*/) { visited.push_back(id); });
    std::vector<ToastId> recorded;
    recorded.reserve(model.size());
    for (const auto& entry : model) {
      recorded.push_back(entry.first);
    }
    EXPECT_EQ(visited, recorded);
    table.Clear();
    EXPECT_TRUE(table.Empty());
    for (const auto& toast : pool_) {
      EXPECT_EQ(OthersOf(toast.Get()), 0u);
    }
  }
}

TEST_F(ToastTableTest, ReplacingAnEntryReleasesTheEarlierToastAndTakingHandsTheReferenceOver) {
  ToastTable table;
  table.Put(4, RefTo(0));
  table.Put(4, RefTo(1));
  EXPECT_EQ(OthersOf(pool_[0].Get()), 0u);
  EXPECT_EQ(OthersOf(pool_[1].Get()), 1u);
  {
    const Toast taken = table.Take(4);
    EXPECT_EQ(taken.Get(), pool_[1].Get());
    EXPECT_EQ(OthersOf(pool_[1].Get()), 1u) << "the table's reference, now the taker's";
    EXPECT_FALSE(table.Take(4)) << "taken once only";
  }
  EXPECT_EQ(OthersOf(pool_[1].Get()), 0u);
  // An id taken from the middle and recorded again is found again.
  table.Put(1, RefTo(2));
  table.Put(2, RefTo(3));
  table.Put(3, RefTo(4));
  EXPECT_TRUE(table.Take(2));
  table.Put(2, RefTo(5));
  EXPECT_EQ(table.Take(2).Get(), pool_[5].Get());
  EXPECT_EQ(table.Size(), 2u);
}

TEST_F(ToastTableTest, TheWalkGoesOnInOrderWhileTheVisitorTakesEntriesOut) {
  struct Case {
    const char* label;
    // What the visitor of `id` takes out of the table.
    std::vector<ToastId> (*takes)(ToastId id);
    std::vector<ToastId> visited;
  } const cases[] = {
      {"its own entry",
       [](ToastId id) { return std::vector<ToastId>{id}; },
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
      // Taking most of the table squeezes it while the walk is in it.
      {"its own and every later odd one",
       [](ToastId id) {
         std::vector<ToastId> ids{id};
         for (ToastId odd = id + 1; odd <= 20; ++odd) {
           if (odd % 2 == 1) {
             ids.push_back(odd);
           }
         }
         return ids;
       },
       {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20}},
      {"the next one and an earlier one",
       [](ToastId id) {
         return std::vector<ToastId>{id + 1, id - 1};
       },
       {1, 3, 5, 7, 9, 11, 13, 15, 17, 19}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ToastTable table;
    for (ToastId id = 1; id <= 20; ++id) {
      table.Put(id, RefTo(id % pool_.size()));
    }
    std::vector<ToastId> visited;
    table.VisitAscending([&](ToastId id, const Toast& toast) {
      visited.push_back(id);
      for (const ToastId taken : c.takes(id)) {
        static_cast<void>(table.Take(taken));
      }
      // The walk's own reference keeps the toast while its entry is gone.
      EXPECT_EQ(toast.Get(), pool_[id % pool_.size()].Get());
    });
    EXPECT_EQ(visited, c.visited);
  }
}

TEST_F(ToastTableTest, TheWalkVisitsAnEntryRecordedAboveItAndNoneRecordedBelow) {
  ToastTable table;
  table.Put(10, RefTo(0));
  table.Put(20, RefTo(1));
  std::vector<ToastId> visited;
  table.VisitAscending([&](ToastId id, const Toast& /*toast*/) {
    visited.push_back(id);
    if (id == 10) {
      table.Put(5, RefTo(2));
      table.Put(15, RefTo(3));
    }
  });
  EXPECT_EQ(visited, (std::vector<ToastId>{10, 15, 20}));
  EXPECT_EQ(table.Size(), 4u);
}

} // namespace
