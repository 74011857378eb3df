// The labels of the second interface's toasts on their own: the same
// answers as a plain list in the order of recording whatever the puts,
// replacements, erasures and evictions, each replaced handler marked and
// every handler's reference given back exactly once.
#include "manager/toast_labels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// A handler stand-in that counts its references.
class CountedHandler final : public IUnknown {
public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID /*riid*/, void** object) noexcept override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() noexcept override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() noexcept override { return --references; }
  std::atomic<ULONG> references{1}; // the test's own, never given back
  ReplacementMark mark;
};

struct Recorded {
  ToastId id;
  WideString tag;
  WideString group;
  bool hasProgress;
};

class ToastLabelsTest : public ::testing::Test {
protected:
  // Before the labels: they give their references back when they end.
  std::vector<std::unique_ptr<CountedHandler>> handlers_;
  ToastLabels labels_;
  // What the labels must hold, oldest recorded first.
  std::vector<Recorded> model_;

  static WideString Text(const std::string& text) { return {text.begin(), text.end()}; }

  CountedHandler& HandlerOf(ToastId id) {
    while (handlers_.size() <= id) {
      handlers_.push_back(std::make_unique<CountedHandler>());
    }
    return *handlers_[id];
  }

  std::optional<ToastId> Put(ToastId id, const WideString& tag, const WideString& group,
                             bool hasProgress = false) {
    CountedHandler& handler = HandlerOf(id);
    return labels_.Put(id, ToastLabelView{tag, group, hasProgress},
                       MarkedHandler{InterfaceRef<IUnknown>(&handler), &handler.mark});
  }

  // The model's put: the same id is forgotten, the same label replaced,
  // and beyond the kept number the oldest recorded let go.
  std::optional<ToastId> ModelPut(ToastId id, const WideString& tag, const WideString& group,
                                  bool hasProgress = false) {
    model_.erase(
        std::remove_if(model_.begin(), model_.end(), [id](const Recorded& each) { return each.id == id; }),
        model_.end());
    std::optional<ToastId> replaced;
    const auto same = std::find_if(model_.begin(), model_.end(), [&](const Recorded& each) {
      return each.tag == tag && each.group == group;
    });
    if (same != model_.end()) {
      replaced = same->id;
      model_.erase(same);
    }
    model_.push_back({id, tag, group, hasProgress});
    if (model_.size() > ToastLabels::kKept) {
      model_.erase(model_.begin());
    }
    return replaced;
  }

  void ExpectSameAsModel(const std::vector<WideString>& groups) {
    ASSERT_EQ(labels_.Size(), model_.size());
    for (const Recorded& each : model_) {
      const ToastLabel* found = labels_.Find(each.id);
      ASSERT_NE(found, nullptr) << each.id;
      EXPECT_EQ(found->tag, each.tag);
      EXPECT_EQ(found->group, each.group);
      EXPECT_EQ(found->hasProgress, each.hasProgress);
      EXPECT_EQ(labels_.IdOf(each.tag, each.group), std::optional<ToastId>(each.id));
    }
    for (const WideString& group : groups) {
      std::vector<ToastId> expected;
      for (const Recorded& each : model_) {
        if (each.group == group) {
          expected.push_back(each.id);
        }
      }
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(labels_.InGroup(group), expected);
    }
    // A handler is referenced by the labels exactly while its id is kept.
    for (ToastId id = 0; id < handlers_.size(); ++id) {
      const bool kept =
          std::any_of(model_.begin(), model_.end(), [id](const Recorded& each) { return each.id == id; });
      EXPECT_EQ(handlers_[id]->references.load(), kept ? 2U : 1U) << id;
    }
  }
};

TEST_F(ToastLabelsTest, AnswersAsAListInTheOrderOfRecordingThroughReplacementsErasuresAndEvictions) {
  // Few tags, so that labels are replaced and hash chains shared; ids
  // mostly rising, sometimes out of order (two shows recorded in the other
  // order) and sometimes again (the counter wrapped).
  const std::vector<WideString> groups = {Text("Brevanote"), Text("mail"), Text("")};
  std::mt19937 random(7);
  ToastId next = 1;
  for (int step = 0; step < 4000; ++step) {
    const WideString tag = Text("t" + std::to_string(random() % 160));
    const WideString& group = groups[random() % groups.size()];
    switch (random() % 8) {
    case 0: {
      if (!model_.empty()) {
        const ToastId id = model_[random() % model_.size()].id;
        labels_.Erase(id);
        model_.erase(
            std::find_if(model_.begin(), model_.end(), [id](const Recorded& each) { return each.id == id; }));
      }
      break;
    }
    case 1: {
      // An id recorded again.
      const ToastId id = 1 + static_cast<ToastId>(random() % next);
      const bool progress = random() % 2 == 0;
      EXPECT_EQ(Put(id, tag, group, progress), ModelPut(id, tag, group, progress));
      break;
    }
    case 2: {
      // Two ids recorded in the other order.
      next += 2;
      EXPECT_EQ(Put(next, tag, group), ModelPut(next, tag, group));
      const WideString other = Text("u" + std::to_string(random() % 160));
      EXPECT_EQ(Put(next - 1, other, group), ModelPut(next - 1, other, group));
      break;
    }
    default:
      ++next;
      EXPECT_EQ(Put(next, tag, group), ModelPut(next, tag, group));
      break;
    }
    ASSERT_NO_FATAL_FAILURE(ExpectSameAsModel(groups));
  }
  EXPECT_FALSE(labels_.Find(next + 1));
  EXPECT_FALSE(labels_.IdOf(Text("never"), groups[0]));
}

TEST_F(ToastLabelsTest, AReplacedHandlerIsMarkedAndAnEvictedOrErasedOneIsNot) {
  const WideString group = Text("Brevanote");
  EXPECT_FALSE(Put(1, Text("a"), group));
  EXPECT_EQ(Put(2, Text("a"), group), std::optional<ToastId>(1));
  EXPECT_TRUE(HandlerOf(1).mark.IsSet());
  EXPECT_FALSE(HandlerOf(2).mark.IsSet());
  // The same label in another group is another label.
  EXPECT_FALSE(Put(3, Text("a"), Text("mail")));
  // The same id again is forgotten, not replaced.
  EXPECT_FALSE(Put(3, Text("b"), group));
  EXPECT_FALSE(HandlerOf(3).mark.IsSet());
  labels_.Erase(2);
  EXPECT_FALSE(HandlerOf(2).mark.IsSet());
  EXPECT_EQ(HandlerOf(2).references.load(), 1U);
  // Evicted: the oldest recorded, 3, whatever the ids after it.
  for (ToastId id = 100; id < 100 + ToastLabels::kKept; ++id) {
    Put(id, Text("e" + std::to_string(id)), group);
  }
  EXPECT_FALSE(labels_.Find(3));
  EXPECT_FALSE(HandlerOf(3).mark.IsSet());
  EXPECT_EQ(HandlerOf(3).references.load(), 1U);
  EXPECT_EQ(labels_.Size(), ToastLabels::kKept);
}

TEST_F(ToastLabelsTest, AGroupIsErasedWholeAndClearGivesEveryReferenceBack) {
  const WideString mail = Text("mail");
  const WideString own = Text("Brevanote");
  for (ToastId id = 1; id <= 30; ++id) {
    Put(id, Text("t" + std::to_string(id)), id % 3 == 0 ? mail : own);
  }
  labels_.EraseGroup(mail);
  EXPECT_TRUE(labels_.InGroup(mail).empty());
  EXPECT_EQ(labels_.InGroup(own).size(), 20U);
  EXPECT_EQ(HandlerOf(3).references.load(), 1U);
  EXPECT_EQ(HandlerOf(4).references.load(), 2U);
  labels_.Clear();
  EXPECT_EQ(labels_.Size(), 0U);
  EXPECT_EQ(HandlerOf(4).references.load(), 1U);
  // Usable again after a clear.
  EXPECT_FALSE(Put(31, Text("t4"), own));
  EXPECT_EQ(labels_.IdOf(Text("t4"), own), std::optional<ToastId>(31));
}

} // namespace
