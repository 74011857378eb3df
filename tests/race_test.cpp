// Host threads and platform threads at once, meant for the native-tsan
// build: the callback never overlaps itself across threads and always runs
// under the module's lock, no event reaches the host between
// UnInitializeToasts and the next InitializeToasts, ids stay unique, and
// nothing hangs. BREVANOTE_RACE_ITERATIONS sets the rounds per thread (the
// default keeps CI fast); a watchdog fails a run that stops making progress.
#include "manager/toast_manager.h"
#include "support/standin_fixture.h"
#include "toast/toast_event_handler.h"
#include "toast/toast_id_counter.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

using standin::ToastEvent;
using standin::ToastNotification;

namespace {

constexpr std::size_t kDefaultRounds = 1000;

std::size_t Rounds() {
  const char* text = std::getenv("BREVANOTE_RACE_ITERATIONS");
  if (text == nullptr || text[0] == 0) {
    return kDefaultRounds;
  }
  const long long value = std::atoll(text);
  return value > 0 ? static_cast<std::size_t>(value) : kDefaultRounds;
}

// Fails the run with a message, instead of hanging CI, when no thread has
// made progress for a while: a deadlock. It watches the threads while they
// run; Stop() once they are joined, so that checking what they left, on one
// thread and as long as it takes, is never taken for a stall.
class Watchdog {
public:
  explicit Watchdog(const char* what, std::chrono::milliseconds stall = std::chrono::seconds(30))
      : what_(what), stall_(stall), thread_([this] { Watch(); }) {}
  ~Watchdog() { Stop(); }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  Watchdog(Watchdog&&) = delete;
  Watchdog& operator=(Watchdog&&) = delete;

  void Progress() { progress_.fetch_add(1, std::memory_order_relaxed); }

  void Stop() {
    {
      const std::lock_guard<std::mutex> hold(mutex_);
      done_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) {
      thread_.join();
    }
  }

private:
  void Watch() {
    std::unique_lock<std::mutex> hold(mutex_);
    unsigned long long seen = progress_.load(std::memory_order_relaxed);
    auto since = std::chrono::steady_clock::now();
    while (!done_) {
      wake_.wait_for(hold, std::min(stall_, std::chrono::milliseconds(200)));
      const unsigned long long now = progress_.load(std::memory_order_relaxed);
      if (now != seen) {
        seen = now;
        since = std::chrono::steady_clock::now();
      } else if (!done_ && std::chrono::steady_clock::now() - since > stall_) {
        std::fprintf(stderr, "race watchdog: %s made no progress for %lld ms after %llu steps: deadlock\n",
                     what_, static_cast<long long>(stall_.count()), now);
        std::fflush(stderr);
        std::abort();
      }
    }
  }

  const char* what_;
  const std::chrono::milliseconds stall_;
  std::atomic<unsigned long long> progress_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread thread_;
};

// Ids shown lately, for HideToast from any thread. Relaxed atomics only, so
// that the test adds no ordering of its own between the module's callers.
class RecentIds {
public:
  void Add(ToastId id) {
    slots_[next_.fetch_add(1, std::memory_order_relaxed) % slots_.size()].store(id,
                                                                                std::memory_order_relaxed);
  }
  ToastId Pick(std::minstd_rand& random) const {
    return slots_[random() % slots_.size()].load(std::memory_order_relaxed);
  }

private:
  std::array<std::atomic<ToastId>, 64> slots_{};
  std::atomic<std::size_t> next_{0};
};

thread_local int callbackDepth = 0;
thread_local bool threadCanShow = false;

// The host's callback, checking what the module promises about its calls.
class CheckingCallback final : public ToastCallback {
public:
  explicit CheckingCallback(RecentIds& recent) : recent_(recent) {}

  void OnToastEvent(ToastId id, int32_t kind) override {
    const std::thread::id self = std::this_thread::get_id();
    if (callbackDepth == 0) {
      std::thread::id nobody;
      if (!owner_.compare_exchange_strong(nobody, self)) {
        overlaps_.fetch_add(1);
      }
    }
    ++callbackDepth;
    if (!serving_.load(std::memory_order_relaxed)) {
      lateEvents_.fetch_add(1);
    }
    if (kind < ToastEventActivated || kind > ToastEventFailed) {
      badKinds_.fetch_add(1);
    }
    // Plain state, touched only here: under ThreadSanitizer, callbacks
    // that the module's lock does not order are reported as a race.
    ++events_;
    lastEvent_ = id;

    if (callbackDepth == 1) {
      React();
    }
    --callbackDepth;
    if (callbackDepth == 0) {
      owner_.store(std::thread::id());
    }
  }

  // Between UnInitializeToasts and InitializeToasts no event may begin.
  // Relaxed: only the module's own lock may order this against the events.
  void SetServing(bool serving) { serving_.store(serving, std::memory_order_relaxed); }

  // The prober: a thread that, when asked, calls an export needing the
  // lock. While a callback runs, that call must not complete.
  void RunProber(const std::atomic<bool>& stop) {
    proberRunning_.store(true, std::memory_order_release);
    while (!stop.load()) {
      if (!probeAsked_.load(std::memory_order_acquire)) {
        std::this_thread::yield();
        continue;
      }
      probeStarted_.store(true, std::memory_order_release);
      HideToast(kNeverShown); // takes the lock; no platform call for an unknown id
      probeDone_.store(true, std::memory_order_release);
      probeAsked_.store(false, std::memory_order_release);
    }
    proberRunning_.store(false, std::memory_order_release);
  }

  std::size_t Events() const { return events_; }
  long Overlaps() const { return overlaps_.load(); }
  long LateEvents() const { return lateEvents_.load(); }
  long BadKinds() const { return badKinds_.load(); }
  long UnlockedCallbacks() const { return unlocked_.load(); }
  long Probes() const { return probes_.load(); }
  const std::vector<ToastId>& ShownInCallbacks() const { return shownInCallbacks_; }

  static constexpr ToastId kNeverShown = 0xFFFFFFF0u;

private:
  void React() {
    switch (events_ % 8) {
    case 1:
      HideToast(recent_.Pick(random_)); // on this thread, under the lock
      break;
    case 2:
      if (threadCanShow) {
        ToastId shown = 0;
        if (ShowToast(WIDE("From a callback"), WIDE("Body"), nullptr, 0, &shown) == S_OK) {
          shownInCallbacks_.push_back(shown);
          recent_.Add(shown);
        }
      }
      break;
    case 5:
      if (events_ % 64 == 5) {
        Probe();
      }
      break;
    default:
      break;
    }
  }

  void Probe() {
    if (probeAsked_.load(std::memory_order_acquire)) {
      return; // the last probe has not finished yet
    }
    probeDone_.store(false, std::memory_order_release);
    probeStarted_.store(false, std::memory_order_release);
    probeAsked_.store(true, std::memory_order_release);
    // A callback may come before the prober runs or after it has ended.
    while (!probeStarted_.load(std::memory_order_acquire)) {
      if (!proberRunning_.load(std::memory_order_acquire)) {
        return;
      }
      std::this_thread::yield();
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
    if (probeDone_.load(std::memory_order_acquire)) {
      unlocked_.fetch_add(1);
    }
    probes_.fetch_add(1);
  }

  RecentIds& recent_;
  std::atomic<std::thread::id> owner_{};
  std::atomic<bool> serving_{false};
  std::atomic<long> overlaps_{0};
  std::atomic<long> lateEvents_{0};
  std::atomic<long> badKinds_{0};
  std::atomic<long> unlocked_{0};
  std::atomic<long> probes_{0};
  std::atomic<bool> probeAsked_{false};
  std::atomic<bool> probeStarted_{false};
  std::atomic<bool> probeDone_{false};
  std::atomic<bool> proberRunning_{false};
  // Only touched inside callbacks, which the module serialises.
  std::size_t events_ = 0;
  ToastId lastEvent_ = 0;
  std::minstd_rand random_{7};
  std::vector<ToastId> shownInCallbacks_;
};

// The watchdog itself: it fires when nothing moves, and a check that outlasts
// its limit after the watched threads are done is not taken for a stall.
TEST(RaceWatchdogDeathTest, FiresOnAStallAndNotOnTheChecksAfterStop) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  constexpr auto kStall = std::chrono::milliseconds(100);
  EXPECT_DEATH(
      {
        Watchdog watchdog("a stuck step", kStall);
        std::this_thread::sleep_for(std::chrono::seconds(10));
      },
      "a stuck step made no progress for 100 ms after 0 steps: deadlock");
  Watchdog watchdog("a finished step", kStall);
  watchdog.Progress();
  watchdog.Stop();
  std::this_thread::sleep_for(kStall * 5); // the long check
}

class RaceTest : public StandinTest {};

TEST_F(RaceTest, HostAndPlatformThreadsShowHideCycleAndDeliverAtOnce) {
  const std::size_t rounds = Rounds();
  Watchdog watchdog("host and platform threads");
  RecentIds recent;
  CheckingCallback host(recent);
  std::atomic<bool> stop{false};
  std::atomic<long> failedCalls{0};
  std::atomic<long> badAnswers{0};
  std::atomic<std::size_t> showerRounds{0};

  // Events fired from inside Show, on the showing thread, now and then.
  std::atomic<unsigned> shows{0};
  standin::SetShowHook([&](ToastNotification& toast) {
    const unsigned count = shows.fetch_add(1, std::memory_order_relaxed);
    if (count % 5 == 0 && callbackDepth == 0) {
      toast.Deliver(count % 2 == 0 ? ToastEvent::Activated : ToastEvent::Failed);
    }
  });

  host.SetServing(true);
  ASSERT_EQ(InitializeToasts(&host, WIDE("Race")), S_OK);
  threadCanShow = true;

  std::vector<std::vector<ToastId>> shownByHosts(2);
  std::vector<std::thread> threads;
  for (std::size_t shower = 0; shower < shownByHosts.size(); ++shower) {
    threads.emplace_back([&, shower] {
      // Platform calls need the thread's runtime initialization.
      if (RoInitialize(RO_INIT_SINGLETHREADED) < 0) {
        failedCalls.fetch_add(1);
        return;
      }
      threadCanShow = true;
      std::minstd_rand random(static_cast<unsigned>(shower + 1));
      for (std::size_t round = 0; round < rounds; ++round) {
        ToastId id = 0;
        const WCHAR* image = round % 3 == 0 ? WIDE("C:\\Pictures\\cat.png") : nullptr;
        if (ShowToast(WIDE("Title"), WIDE("Body"), image, 0, &id) != S_OK) {
          failedCalls.fetch_add(1);
        } else {
          shownByHosts[shower].push_back(id);
          recent.Add(id);
        }
        if (round % 4 == 1) {
          HideToast(recent.Pick(random));
        }
        showerRounds.fetch_add(1, std::memory_order_relaxed);
        watchdog.Progress();
      }
      RoUninitialize();
    });
  }
  threads.emplace_back([&] {
    if (RoInitialize(RO_INIT_SINGLETHREADED) < 0) {
      failedCalls.fetch_add(1);
      return;
    }
    while (!stop.load()) {
      const unsigned char answer = IsMetroMode();
      if (answer > 1) {
        badAnswers.fetch_add(1);
      }
      watchdog.Progress();
    }
    RoUninitialize();
  });
  threads.emplace_back([&] {
    // The one thread that ends and starts service again and again.
    if (InitializeToasts(&host, WIDE("Race")) != S_OK) {
      failedCalls.fetch_add(1);
    }
    // Often enough to meet every other step, seldom enough to leave toasts
    // on screen for the platform's threads.
    std::size_t nextCycle = 0;
    while (!stop.load()) {
      nextCycle += 16;
      while (!stop.load() && showerRounds.load(std::memory_order_relaxed) < nextCycle) {
        std::this_thread::yield();
      }
      UnInitializeToasts();
      host.SetServing(false);
      std::this_thread::yield();
      host.SetServing(true);
      if (InitializeToasts(&host, WIDE("Race")) != S_OK) {
        failedCalls.fetch_add(1);
      }
      watchdog.Progress();
    }
  });
  threads.emplace_back([&] { host.RunProber(stop); });

  // The platform's threads: events on toasts on screen, duplicates, and
  // late events on toasts the module has forgotten.
  std::vector<std::thread> platform;
  for (unsigned deliverer = 0; deliverer < 3; ++deliverer) {
    platform.push_back(standin::StartPlatformThread([&, deliverer] {
      threadCanShow = true;
      std::minstd_rand random(100 + deliverer);
      std::vector<InterfaceRef<ToastNotification>> forgotten;
      while (!stop.load()) {
        const auto onScreen = standin::OnScreen();
        if (!onScreen.empty()) {
          const auto& toast = onScreen[random() % onScreen.size()];
          const auto event = static_cast<ToastEvent>(random() % 3);
          toast->Deliver(event, static_cast<INT32>(random() % 3));
          if (random() % 4 == 0) {
            toast->Deliver(event); // a duplicate
          }
          if (forgotten.size() < 16) {
            forgotten.push_back(toast);
          }
        }
        if (!forgotten.empty() && random() % 3 == 0) {
          forgotten[random() % forgotten.size()]->Deliver(static_cast<ToastEvent>(random() % 3));
        }
        if (forgotten.size() >= 16) {
          forgotten.erase(forgotten.begin());
        }
        watchdog.Progress();
      }
    }));
  }

  for (std::size_t shower = 0; shower < shownByHosts.size(); ++shower) {
    threads[shower].join();
  }
  stop.store(true);
  for (std::size_t other = shownByHosts.size(); other < threads.size(); ++other) {
    threads[other].join();
  }
  for (std::thread& thread : platform) {
    thread.join();
  }
  watchdog.Stop();
  standin::SetShowHook(nullptr);

  EXPECT_EQ(failedCalls.load(), 0);
  EXPECT_EQ(badAnswers.load(), 0) << "IsMetroMode answers 1 or 0";
  EXPECT_EQ(host.Overlaps(), 0) << "two callbacks at once on different threads";
  EXPECT_EQ(host.LateEvents(), 0) << "an event after UnInitializeToasts had returned";
  EXPECT_EQ(host.BadKinds(), 0);
  EXPECT_EQ(host.UnlockedCallbacks(), 0) << "an export took the lock while a callback ran";
  EXPECT_GT(host.Events(), 0u);

  std::vector<ToastId> ids = host.ShownInCallbacks();
  for (const auto& shown : shownByHosts) {
    EXPECT_EQ(shown.size(), rounds);
    ids.insert(ids.end(), shown.begin(), shown.end());
  }
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "an id handed out twice";

  std::printf("race: %zu rounds per host thread, %zu toasts, %zu events, %ld lock probes\n", rounds,
              ids.size(), host.Events(), host.Probes());
  std::fflush(stdout);
  // The fixture's teardown ends service on this thread and checks that
  // nothing is outstanding once the platform lets go of its toasts.
  UnInitializeToasts();
  host.SetServing(false);
}

TEST_F(RaceTest, UnInitializeWaitsForARunningCallbackAndSilencesTheRest) {
  const std::size_t rounds = Rounds() / 3 + 1;
  Watchdog watchdog("UnInitializeToasts against running callbacks");
  RecentIds recent;
  CheckingCallback host(recent);
  for (std::size_t round = 0; round < rounds; ++round) {
    host.SetServing(true);
    ASSERT_EQ(InitializeToasts(&host, WIDE("Race")), S_OK);
    ToastId id = 0;
    ASSERT_EQ(ShowToast(WIDE("T"), WIDE("B"), nullptr, 0, &id), S_OK);
    const auto toast = standin::LatestShown();
    // Duplicate events for this toast from two platform threads, while
    // this thread ends service.
    std::atomic<bool> go{false};
    std::vector<std::thread> platform;
    platform.reserve(2);
    for (int deliverer = 0; deliverer < 2; ++deliverer) {
      platform.push_back(standin::StartPlatformThread([&, deliverer] {
        while (!go.load()) {
          std::this_thread::yield();
        }
        for (int repeat = 0; repeat < 3; ++repeat) {
          toast->Deliver(deliverer == 0 ? ToastEvent::Dismissed : ToastEvent::Activated);
        }
      }));
    }
    go.store(true);
    UnInitializeToasts();
    host.SetServing(false);
    for (std::thread& thread : platform) {
      thread.join();
    }
    watchdog.Progress();
  }
  watchdog.Stop();
  EXPECT_EQ(host.Overlaps(), 0);
  EXPECT_EQ(host.LateEvents(), 0) << "an event after UnInitializeToasts had returned";
  standin::ClearScreen();
}

TEST_F(RaceTest, IdsStayUniqueAcrossAMillionToastsOnFourThreads) {
  // The id is drawn in the handler's construction, without the lock; the
  // whole ShowToast path is left out to keep this fast.
  const std::size_t perThread = Rounds() * 250000 / kDefaultRounds; // a million in all by default
  const std::size_t total = perThread * 4;
  toast_id_counter::last.store(0); // far from the wrap: the ids are 1, 2, ... total
  // Each thread marks the ids it drew, one bit each, and notes any id that
  // does not rise on it or lies outside the run. Checking the marks is linear,
  // so a hundred times the rounds stays a matter of seconds.
  struct Drawn {
    std::vector<std::uint64_t> marks;
    std::size_t falling = 0;
    std::size_t outside = 0;
  };
  const std::size_t words = (total + 63) / 64;
  std::vector<Drawn> drawn(4);
  Watchdog watchdog("id counter");
  std::vector<std::thread> threads;
  threads.reserve(drawn.size());
  for (Drawn& mine : drawn) {
    threads.emplace_back([&mine, perThread, total, words, &watchdog] {
      mine.marks.assign(words, 0);
      ToastId previous = 0;
      for (std::size_t made = 0; made < perThread; ++made) {
        auto* handler = new ToastEventHandler();
        const ToastId id = handler->GetId();
        handler->Release();
        mine.falling += id <= previous ? 1 : 0;
        previous = id;
        if (id == 0 || id > total) {
          ++mine.outside;
        } else {
          mine.marks[(id - 1) / 64] |= std::uint64_t{1} << ((id - 1) % 64);
        }
        if (made % 4096 == 0) {
          watchdog.Progress();
        }
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  watchdog.Stop();

  std::vector<std::uint64_t> all(words, 0);
  std::size_t twice = 0;
  for (const Drawn& mine : drawn) {
    EXPECT_EQ(mine.falling, 0u) << "a thread saw its ids fall";
    EXPECT_EQ(mine.outside, 0u) << "an id outside 1.." << total;
    for (std::size_t word = 0; word < words; ++word) {
      twice += std::bitset<64>(all[word] & mine.marks[word]).count();
      all[word] |= mine.marks[word];
    }
  }
  std::size_t distinct = 0;
  for (const std::uint64_t word : all) {
    distinct += std::bitset<64>(word).count();
  }
  EXPECT_EQ(twice, 0u) << "an id handed out twice";
  // No other thread takes ids meanwhile, so none is skipped either.
  EXPECT_EQ(distinct, total) << "an id skipped";
  std::printf("race: %zu ids drawn on 4 threads\n", distinct);
  std::fflush(stdout);
}

} // namespace
