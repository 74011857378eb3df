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
    const char* failing; // an operation made to fail, or null
    int available;
    int launcher;
    int mode;
    unsigned char expected;
  } const cases[] = {
      {"Start screen visible", nullptr, 1, 1, kNoAppVisible, 1},
      {"Store app on the monitor", nullptr, 1, 0, kAppVisible, 1},
      {"no Store app", nullptr, 1, 0, kNoAppVisible, 0},
      {"unknown mode", nullptr, 1, 0, 0, 0},
      {"launcher query fails, Store app visible", "IsLauncherVisible", 1, 0, kAppVisible, 1},
      {"monitor query fails", "GetAppVisibilityOnMonitor", 1, 0, kAppVisible, 0},
      {"no such service", nullptr, 0, 1, kAppVisible, 0},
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
