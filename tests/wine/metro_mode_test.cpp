// IsMetroMode on the real binary: the shell's application visibility is
// the stand-in's in-process COM class, reached through Wine's COM.
#include "host.h"
#include "service/service_control.h"

#include <thread>

namespace {

constexpr long kRefused = static_cast<long>(0x80070005u);
constexpr int kNoAppVisible = 1;
constexpr int kAppVisible = 2;

class MetroModeTest : public HostTest {};

TEST_F(MetroModeTest, DecidesByTheLauncherThenByTheCursorsMonitor) {
  Initialize();
  struct Case {
    const char* label;
    int available;
    int launcher;
    int mode;
    const char* failing; // an operation made to fail, or null
    unsigned char expected;
  } const cases[] = {
      {"Start screen visible", 1, 1, kNoAppVisible, nullptr, 1},
      {"Store app on the monitor", 1, 0, kAppVisible, nullptr, 1},
      {"no Store app", 1, 0, kNoAppVisible, nullptr, 0},
      {"unknown mode", 1, 0, 0, nullptr, 0},
      {"launcher query fails, Store app visible", 1, 0, kAppVisible, "IsLauncherVisible", 1},
      {"monitor query fails", 1, 0, kAppVisible, "GetAppVisibilityOnMonitor", 0},
      {"no such service", 0, 1, kAppVisible, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    StandinReset();
    StandinSetVisibility(c.available, c.launcher, c.mode);
    if (c.failing != nullptr) {
      StandinFailCall(c.failing, 1, kRefused, 0);
    }
    EXPECT_EQ(Module().IsMetroMode(), c.expected);
  }
  StandinReset();
}

TEST_F(MetroModeTest, AThreadWithoutComAnswersZero) {
  StandinSetVisibility(1, 1, kAppVisible);
  unsigned char answer = 0xFF;
  std::thread bare([&] { answer = Module().IsMetroMode(); });
  bare.join();
  EXPECT_EQ(answer, 0);
  StandinReset();
}

} // namespace
