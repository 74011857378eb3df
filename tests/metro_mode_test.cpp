// IsMetroMode over the stand-in shell: the Start screen, or a Store app on
// the monitor under the cursor; false on every failure; exactly 1 or 0.
#include "platform/standin/app_visibility.h"
#include "support/standin_fixture.h"

#include <atomic>
#include <thread>

using standin::MonitorArea;

namespace {

constexpr HRESULT kRefused = static_cast<HRESULT>(0x80070005u);

// Two monitors side by side; the left one is the primary.
void TwoMonitors() {
  standin::SetMonitors({MonitorArea{0, 0, 1920, 1080}, MonitorArea{1920, 0, 3840, 1080}});
}

class MetroModeTest : public StandinTest {};

TEST_F(MetroModeTest, AnswersByTheLauncherAndTheCursorsMonitor) {
  struct Case {
    const char* label;
    void (*arrange)();
    unsigned char expected;
    bool looksAtTheCursor;
  } const cases[] = {
      {"nothing in front", [] {}, 0, true},
      {"Start screen visible", [] { standin::SetLauncherVisible(true); }, 1, false},
      {"a Store app on the cursor's monitor", [] { standin::SetAppVisibilityOnMonitor(0, MAV_APP_VISIBLE); },
       1, true},
      {"no app visible", [] { standin::SetAppVisibilityOnMonitor(0, MAV_NO_APP_VISIBLE); }, 0, true},
      {"visibility unknown", [] { standin::SetAppVisibilityOnMonitor(0, MAV_UNKNOWN); }, 0, true},
      {"launcher query fails, app visible",
       [] {
         standin::SetLauncherVisible(true);
         standin::FailCall("IsLauncherVisible", 1, kRefused);
         standin::SetAppVisibilityOnMonitor(0, MAV_APP_VISIBLE);
       },
       1, true},
      {"launcher query fails, no app",
       [] {
         standin::SetLauncherVisible(true);
         standin::FailCall("IsLauncherVisible", 1, kRefused);
       },
       0, true},
      {"app on the second monitor, cursor there",
       [] {
         TwoMonitors();
         standin::SetAppVisibilityOnMonitor(1, MAV_APP_VISIBLE);
         standin::SetCursorPosition(POINT{2500, 400});
       },
       1, true},
      {"app on the second monitor, cursor on the first",
       [] {
         TwoMonitors();
         standin::SetAppVisibilityOnMonitor(1, MAV_APP_VISIBLE);
         standin::SetCursorPosition(POINT{100, 400});
       },
       0, true},
      {"cursor outside every monitor: the primary decides",
       [] {
         TwoMonitors();
         standin::SetAppVisibilityOnMonitor(0, MAV_APP_VISIBLE);
         standin::SetCursorPosition(POINT{-5000, 9000});
       },
       1, true},
      {"cursor query fails: the monitor at the origin decides",
       [] {
         TwoMonitors();
         standin::SetAppVisibilityOnMonitor(1, MAV_APP_VISIBLE);
         standin::SetCursorPosition(POINT{2500, 400});
         standin::FailCall("GetCursorPos", 1, kRefused);
       },
       0, true},
      {"monitor query fails",
       [] {
         standin::SetAppVisibilityOnMonitor(0, MAV_APP_VISIBLE);
         standin::FailCall("GetAppVisibilityOnMonitor", 1, kRefused);
       },
       0, true},
      {"creation fails",
       [] {
         standin::SetLauncherVisible(true);
         standin::FailCall("CoCreateInstance", 1, kRefused);
       },
       0, false},
      {"no such service on the system",
       [] {
         standin::SetLauncherVisible(true);
         standin::SetAppVisibilityAvailable(false);
       },
       0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    standin::ResetVisibility();
    ForgetCalls();
    ASSERT_EQ(RoInitialize(RO_INIT_SINGLETHREADED), S_OK);
    c.arrange();

    EXPECT_EQ(IsMetroMode(), c.expected);
    EXPECT_EQ(CountOf("GetCursorPos"), c.looksAtTheCursor ? 1u : 0u);
    EXPECT_EQ(CountOf("MonitorFromPoint"), c.looksAtTheCursor ? 1u : 0u);
    EXPECT_EQ(CountOf("RoInitialize"), 1u) << "the query initializes nothing";
    // CLSCTX_ALL for the service, MONITOR_DEFAULTTOPRIMARY for the lookup;
    // a creation made to fail passes nothing on.
    if (std::string(c.label) != "creation fails") {
      std::vector<std::string> arguments{"CoCreateInstance AppVisibility context 23"};
      if (c.looksAtTheCursor) {
        arguments.emplace_back("MonitorFromPoint flags 1");
      }
      EXPECT_EQ(standin::ArgumentLog(), arguments);
    }
    EXPECT_EQ(standin::Live(), standin::Outstanding{}) << standin::Describe(standin::Live());
    RoUninitialize();
  }
}

TEST_F(MetroModeTest, OnlyTheCallingThreadsInitializationMatters) {
  standin::SetLauncherVisible(true);
  EXPECT_EQ(IsMetroMode(), 0) << "no COM on this thread";
  EXPECT_EQ(CountOf("RoInitialize"), 0u);

  ASSERT_EQ(InitializeToasts(&host_, WIDE("Metro Test")), S_OK);
  EXPECT_EQ(IsMetroMode(), 1);
  UnInitializeToasts();
  EXPECT_EQ(IsMetroMode(), 0) << "the runtime ended with UnInitializeToasts";

  // A host thread that initialized COM itself, without InitializeToasts.
  std::atomic<int> answer{-1};
  standin::StartPlatformThread([&answer] { answer = IsMetroMode(); }).join();
  EXPECT_EQ(answer.load(), 1);
}

TEST_F(MetroModeTest, ThreadsAskAtTheSameTimeWithoutInterfering) {
  standin::SetAppVisibilityOnMonitor(0, MAV_APP_VISIBLE);
  std::atomic<int> trueAnswers{0};
  std::vector<std::thread> threads;
  threads.reserve(8);
  for (int thread = 0; thread < 8; ++thread) {
    threads.push_back(standin::StartPlatformThread([&trueAnswers] {
      for (int call = 0; call < 50; ++call) {
        trueAnswers += IsMetroMode() == 1 ? 1 : 0;
      }
    }));
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(trueAnswers.load(), 8 * 50);
}

} // namespace
