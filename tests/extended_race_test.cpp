// The second interface under host and platform threads at once, meant for
// the native-tsan build: events with reasons, codes and arguments arrive
// from several platform threads while host threads show, replace and
// remove toasts. The handler never overlaps itself, always sees an event
// whose fields agree with its kind, and nothing hangs or leaks.
#include "support/recording_handler.h"
#include "support/standin_fixture.h"
#include "support/test_screen.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <thread>

using standin::ToastEvent;
using standin::ToastNotification;

namespace {

constexpr HRESULT kRefused = static_cast<HRESULT>(0x80070005u);

std::size_t Rounds() {
  const char* text = std::getenv("BREVANOTE_RACE_ITERATIONS");
  const long long value = text == nullptr ? 0 : std::atoll(text);
  return value > 0 ? static_cast<std::size_t>(value) : 1000;
}

class CheckingHandler {
public:
  BrevanoteOptions Options() {
    BrevanoteOptions options{};
    options.size = sizeof(options);
    options.shortcutName = WIDE("Extended Race");
    options.handler = &CheckingHandler::Handle;
    options.context = this;
    return options;
  }

  long Overlaps() const { return overlaps_.load(); }
  long Inconsistent() const { return inconsistent_.load(); }
  std::size_t Events() const { return events_; }

private:
  static void BREVANOTE_CALL Handle(void* context, const BrevanoteToastEvent* event) {
    static_cast<CheckingHandler*>(context)->Check(*event);
  }

  void Check(const BrevanoteToastEvent& event) {
    if (inside_.exchange(true)) {
      overlaps_.fetch_add(1);
    }
    static const std::set<WideString> known = {u"", u"launch", u"b0", u"b1", u"b2"};
    bool consistent = event.size == sizeof(BrevanoteToastEvent) && event.arguments != nullptr;
    switch (event.kind) {
    case ToastEventActivated:
      consistent =
          consistent && event.reason == -1 && event.errorCode == 0 && known.count(event.arguments) == 1;
      break;
    case ToastEventDismissed:
      consistent = consistent && event.reason >= 0 && event.reason <= 2 && event.errorCode == 0 &&
                   event.arguments[0] == 0;
      break;
    case ToastEventFailed:
      consistent = consistent && event.reason == -1 && event.errorCode == kRefused;
      break;
    default:
      consistent = false;
    }
    if (!consistent) {
      inconsistent_.fetch_add(1);
    }
    // Plain state: ThreadSanitizer reports handler calls the lock does not order.
    ++events_;
    inside_.store(false);
  }

  std::atomic<bool> inside_{false};
  std::atomic<long> overlaps_{0};
  std::atomic<long> inconsistent_{0};
  std::size_t events_ = 0;
};

class ExtendedRaceTest : public StandinTest {};

TEST_F(ExtendedRaceTest, EventsWithDetailsMeetShowsReplacementsAndRemovals) {
  CheckingHandler handler;
  const BrevanoteOptions options = handler.Options();
  ASSERT_EQ(InitializeToastsWithOptions(&options), S_OK);
  const std::size_t rounds = Rounds();
  std::atomic<bool> stop{false};
  std::atomic<ToastId> lastShown{0};
  std::atomic<std::size_t> shown{0};

  auto host = [&](unsigned seed, bool removes) {
    ASSERT_GE(RoInitialize(RO_INIT_SINGLETHREADED), 0);
    std::minstd_rand random(seed);
    const BrevanoteButton buttons[] = {
        {WIDE("B0"), WIDE("b0")}, {WIDE("B1"), WIDE("b1")}, {WIDE("B2"), WIDE("b2")}};
    const WCHAR* tags[] = {WIDE("t0"), WIDE("t1"), WIDE("t2"), nullptr};
    for (std::size_t round = 0; round < rounds; ++round) {
      if (!removes) {
        BrevanoteToast toast{};
        toast.size = sizeof(toast);
        toast.title = WIDE("Race");
        toast.body = WIDE("Body");
        toast.launchArguments = WIDE("launch");
        toast.buttons = buttons;
        toast.buttonCount = 3;
        toast.tag = tags[random() % 4];
        toast.group = random() % 2 == 0 ? WIDE("g") : nullptr;
        ToastId id = 0;
        if (ShowToastWithContent(&toast, &id) == S_OK) {
          lastShown.store(id, std::memory_order_relaxed);
          shown.fetch_add(1, std::memory_order_relaxed);
        }
        continue;
      }
      switch (random() % 6) {
      case 0:
        static_cast<void>(RemoveToastsByTag(WIDE("t1"), WIDE("g")));
        break;
      case 1:
        static_cast<void>(RemoveToastGroup(nullptr));
        break;
      case 2:
        static_cast<void>(RemoveAllToasts());
        break;
      default:
        static_cast<void>(
            RemoveToast(lastShown.load(std::memory_order_relaxed) - static_cast<ToastId>(random() % 3)));
        break;
      }
    }
    RoUninitialize();
  };
  auto platform = [&](unsigned seed) {
    std::minstd_rand random(seed);
    while (!stop.load()) {
      const auto screen = standin::OnScreen();
      if (screen.empty()) {
        std::this_thread::yield();
        continue;
      }
      ToastNotification& toast = *screen[random() % screen.size()].Get();
      switch (random() % 4) {
      case 0:
        toast.Deliver(ToastEvent::Activated);
        break;
      case 1:
        toast.DeliverActivation(u"b" + WideString(1, static_cast<WCHAR>(u'0' + random() % 3)), {});
        break;
      case 2:
        toast.Deliver(ToastEvent::Dismissed, static_cast<INT32>(random() % 3));
        break;
      default:
        toast.Deliver(ToastEvent::Failed, kRefused);
        break;
      }
    }
  };

  std::thread deliverers[] = {std::thread(platform, 11u), std::thread(platform, 12u)};
  std::thread hosts[] = {std::thread(host, 1u, false), std::thread(host, 2u, false),
                         std::thread(host, 3u, true)};
  for (std::thread& thread : hosts) {
    thread.join();
  }
  stop.store(true);
  for (std::thread& thread : deliverers) {
    thread.join();
  }
  UnInitializeToasts();

  // For the figures in the docs.
  std::printf("extended race: %zu rounds per host thread, %zu toasts shown, %zu events\n", rounds,
              shown.load(), handler.Events());
  EXPECT_EQ(handler.Overlaps(), 0);
  EXPECT_EQ(handler.Inconsistent(), 0);
  EXPECT_GT(handler.Events(), 0U);
}

} // namespace
