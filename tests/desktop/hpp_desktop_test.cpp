// brevanote.hpp against the shipped libBrevanote.so itself (this program
// links nothing else of the module) and dunst on the rig: a toast built
// in UTF-8 and UTF-16, activated through the server, and one taken down by
// its id. Skips unless run_with_bus.sh started the rig with dunst.
#include "brevanote.hpp"
#include "desktop/polling.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using desktop_test::Eventually;
using desktop_test::Output;

// The callback from Recording() keeps a pointer to this fixture, so a session must end before the
// fixture does; both tests hold theirs as a local of the test body.
class HppDunstTest : public ::testing::Test {
protected:
  void SetUp() override {
    const char* rig = std::getenv("BREVANOTE_DESKTOP_RIG");
    // The null check comes first because building a std::string from a null pointer is undefined.
    if (rig == nullptr || std::string(rig) != "dunst") {
      GTEST_SKIP() << "needs the desktop rig with dunst (tests/desktop/run_with_bus.sh)";
    }
    // The process id keeps test programs running at the same time out of each other's folder.
    profile_ = std::filesystem::temp_directory_path() / ("brevanote-hpp-" + std::to_string(::getpid()));
    std::filesystem::create_directories(profile_);
    ::setenv("BREVANOTE_REGISTRY_DIR", (profile_ / "registry").c_str(), 1);
    // The tests wait for exact counts of displayed toasts, so one left on screen from earlier
    // would upset them.
    ASSERT_EQ(std::system("dunstctl close-all"), 0);
  }
  void TearDown() override {
    std::error_code ignored;
    // After a skip profile_ is still empty and nothing is removed; the error_code overload reports
    // a failure without throwing.
    std::filesystem::remove_all(profile_, ignored);
  }

  brevanote::Options Recording() {
    return std::move(brevanote::Options{}
                         .shortcutPolicy(brevanote::ShortcutPolicy::None)
                         .appUserModelId(u"Tealeaf.HppTest")
                         .displayName("Brevanote C++ Test")
                         .onEvent([this](const brevanote::Event& event) {
                           // Events may arrive on another thread while the test polls Events().
                           const std::lock_guard<std::mutex> hold(mutex_);
                           events_.push_back(event);
                         }));
  }
  // Hands out a copy made under the lock, so a caller can read it while further events are
  // recorded.
  std::vector<brevanote::Event> Events() {
    const std::lock_guard<std::mutex> hold(mutex_);
    return events_;
  }

  std::filesystem::path profile_;
  std::mutex mutex_;
  std::vector<brevanote::Event> events_;
};

TEST_F(HppDunstTest, TheServersActionActivatesTheToastWithItsArguments) {
  brevanote::Session session{Recording()};
  // The literal is split after \x9F because a hex escape takes every hex digit that follows, and
  // the "e" would become part of it.
  const brevanote::ShownToast shown = session.show(brevanote::Toast{"Gr\xC3\xBC\xC3\x9F"
                                                                    "e \xF0\x9F\x98\x80",
                                                                    u"aus T\u014Dky\u014D"}
                                                       .button(u"Pour", "pour")
                                                       .launchArguments("action=open"));
  // dunstctl action 0 works on the topmost displayed toast, so it has to be on screen first.
  ASSERT_TRUE(Eventually([] { return desktop_test::DunstDisplayed() == 1; }));
  ASSERT_EQ(std::system("dunstctl action 0"), 0);
  ASSERT_TRUE(Eventually([&] { return !Events().empty(); }));
  const brevanote::Event event = Events().front();
  EXPECT_EQ(event.kind, ToastEventKind::Activated);
  EXPECT_EQ(event.toast, shown);
  // The launch arguments come back, not the button's "pour": the toast itself was activated.
  EXPECT_EQ(event.argumentsUtf8(), "action=open");
  const std::string history = Output("dunstctl history");
  EXPECT_NE(history.find("\"data\" : \"Gr\xC3\xBC\xC3\x9F"
                         "e \xF0\x9F\x98\x80\""),
            std::string::npos)
      << history;
  EXPECT_NE(history.find("\"data\" : \"Brevanote C++ Test\""), std::string::npos) << history;
}

TEST_F(HppDunstTest, RemoveClosesTheToastOnTheServerAndTheSessionsEndTheRest) {
  {
    // The inner block ends the session before the last check, which expects the count to fall from
    // 1 to 0.
    brevanote::Session session{Recording()};
    const brevanote::ShownToast removed = session.show(brevanote::Toast{u"Removed", u"by its id"});
    session.show(brevanote::Toast{u"Kept", u"until the end"}.tag(u"kept"));
    ASSERT_TRUE(Eventually([] { return desktop_test::DunstDisplayed() == 2; }));
    removed.remove();
    EXPECT_TRUE(Eventually([] { return desktop_test::DunstDisplayed() == 1; }));
    // Exactly one event, in one snapshot, also shows that the kept toast has reported nothing so
    // far.
    EXPECT_TRUE(Eventually([&] {
      const std::vector<brevanote::Event> events = Events();
      return events.size() == 1 && events[0].toast == removed &&
             events[0].reason == brevanote::DismissalReason::ApplicationHidden;
    }));
  }
  EXPECT_TRUE(Eventually([] { return desktop_test::DunstDisplayed() == 0; }));
}

} // namespace
