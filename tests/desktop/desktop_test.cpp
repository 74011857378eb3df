// The native build against a real notification server on a private session
// bus: dunst, driven with dunstctl, and our own test server for the exact
// calls and the faults. tests/desktop/run_with_bus.sh starts the rig and
// names it in BREVANOTE_DESKTOP_RIG ("dunst" or "server"); elsewhere these
// tests skip. Each test runs in a process of its own, so each chooses the
// presentation afresh.
#include "brevanote.h"
#include "desktop/polling.h"
#include "desktop/test_server.h"
#include "platform/standin/desktop/desktop_notifications.h"
#include "platform/standin/desktop/session_bus.h"
#include "platform/standin/notifications/presenter.h"
#include "platform/standin/utf8.h"
#include "support/recording_handler.h"
#include "support/standin_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

using desktop_test::Eventually;
using desktop_test::Output;
using desktop_test::TestServer;
using Event = RecordingCallback::Event;
using namespace std::chrono_literals;

// A fresh user profile for the stand-in's registry and Start menu.
class DesktopTest : public ::testing::Test {
protected:
  void SetUp() override {
    const char* rig = std::getenv("BREVANOTE_DESKTOP_RIG");
    if (rig == nullptr || std::string(rig) != Rig()) {
      GTEST_SKIP() << "needs the desktop rig with " << Rig() << " (tests/desktop/run_with_bus.sh)";
    }
    profile_ = std::filesystem::temp_directory_path() / ("brevanote-desktop-" + std::to_string(::getpid()));
    std::filesystem::create_directories(profile_);
    ::setenv("BREVANOTE_REGISTRY_DIR", (profile_ / "registry").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (profile_ / "data").c_str(), 1);
  }
  void TearDown() override {
    UnInitializeToasts();
    std::error_code ignored;
    std::filesystem::remove_all(profile_, ignored);
  }
  virtual const char* Rig() const = 0;

  void Initialize(const char16_t* shortcut = u"Brevanote Desktop Test") {
    ASSERT_EQ(InitializeToasts(&callback_, shortcut), S_OK);
  }
  ToastId Show(const char16_t* title, const char16_t* body, const char16_t* image = nullptr) {
    ToastId id = 0;
    EXPECT_EQ(ShowToast(title, body, image, 0, &id), S_OK);
    return id;
  }
  bool HeardOf(const Event& event) {
    return Eventually([&] {
      for (const Event& each : callback_.Events()) {
        if (each == event) {
          return true;
        }
      }
      return false;
    });
  }

  RecordingCallback callback_;
  std::filesystem::path profile_;
};

class DunstTest : public DesktopTest {
protected:
  const char* Rig() const override { return "dunst"; }
  void SetUp() override {
    DesktopTest::SetUp();
    if (!IsSkipped()) {
      ASSERT_EQ(std::system("dunstctl close-all"), 0);
    }
  }
  static int Displayed() { return desktop_test::DunstDisplayed(); }
};

TEST_F(DunstTest, ActionActivatesTheToastAndTheCloseAfterItIsNoSecondEvent) {
  Initialize();
  const ToastId id = Show(u"Tea is ready", u"In the kitchen");
  ASSERT_TRUE(Eventually([] { return Displayed() == 1; }));
  ASSERT_EQ(std::system("dunstctl action 0"), 0);
  EXPECT_TRUE(HeardOf({id, ToastEventActivated}));
  ASSERT_TRUE(Eventually([] { return Displayed() == 0; }));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(callback_.Events(), (std::vector<Event>{{id, ToastEventActivated}}));
}

TEST_F(DunstTest, CloseDismissesTheToast) {
  Initialize();
  const ToastId id = Show(u"Kettle", u"Boiled");
  ASSERT_TRUE(Eventually([] { return Displayed() == 1; }));
  ASSERT_EQ(std::system("dunstctl close"), 0);
  EXPECT_TRUE(HeardOf({id, ToastEventDismissed}));
}

TEST_F(DunstTest, HideToastClosesItOnTheServer) {
  Initialize();
  const ToastId kept = Show(u"Kept", u"stays up");
  const ToastId hidden = Show(u"Hidden", u"goes away");
  ASSERT_TRUE(Eventually([] { return Displayed() == 2; }));
  HideToast(hidden);
  EXPECT_TRUE(Eventually([] { return Displayed() == 1; }));
  // As on Windows, the hidden toast's dismissal still reaches the host.
  EXPECT_TRUE(HeardOf({hidden, ToastEventDismissed}));
  EXPECT_EQ(callback_.Events(), (std::vector<Event>{{hidden, ToastEventDismissed}}));
  static_cast<void>(kept);
}

TEST_F(DunstTest, TeardownTakesEveryToastOffTheScreen) {
  Initialize();
  // Each different: dunst stacks duplicates into one.
  for (char16_t i = u'1'; i <= u'5'; ++i) {
    const char16_t body[] = {u'n', u'o', u' ', i, 0};
    Show(u"One of five", body);
  }
  ASSERT_TRUE(Eventually([] { return Displayed() == 5; }));
  UnInitializeToasts();
  EXPECT_TRUE(Eventually([] { return Displayed() == 0; }));
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(callback_.Events().empty());
}

TEST_F(DunstTest, MarkupCharactersAndNonAsciiReachTheScreenAsWritten) {
  Initialize();
  const ToastId id = Show(u"<b>Tom</b> & \"Jerry\"", u"Grüße, 東京 😀 <i>&amp;</i>");
  ASSERT_TRUE(Eventually([] { return Displayed() == 1; }));
  ASSERT_EQ(std::system("dunstctl close"), 0);
  ASSERT_TRUE(HeardOf({id, ToastEventDismissed}));
  // dunst's history holds the calls' texts and the markup it rendered: the
  // host's characters come out as text, none of them as markup.
  const std::string history = Output("dunstctl history");
  EXPECT_NE(history.find("\"data\" : \"<b>Tom</b> & \\\"Jerry\\\"\""), std::string::npos) << history;
  EXPECT_NE(history.find("\"data\" : \"Grüße, 東京 😀 &lt;i&gt;&amp;amp;&lt;/i&gt;\""), std::string::npos)
      << history;
  EXPECT_NE(history.find("<b>&lt;b&gt;Tom&lt;/b&gt; &amp; &quot;Jerry&quot;</b>"), std::string::npos)
      << history;
  EXPECT_NE(history.find("\"data\" : \"Brevanote Desktop Test\""), std::string::npos) << history;
}

class ServerTest : public DesktopTest {
protected:
  const char* Rig() const override { return "server"; }
  void SetUp() override {
    DesktopTest::SetUp();
    if (IsSkipped()) {
      return;
    }
    std::string why;
    // The server of the test before may still be leaving the bus.
    ASSERT_TRUE(Eventually([&] { return server_.Start(why, Capabilities()); }, 5s)) << why;
  }
  virtual std::vector<std::string> Capabilities() const { return {"actions", "body", "body-markup"}; }
  TestServer server_;
};

TEST_F(ServerTest, NotifyCarriesTheToastExactly) {
  Initialize(u"Brevanote Exact");
  const ToastId id = Show(u"Title <x> & y", u"Body <b>bold</b> & Grüße", u"/tmp/a b.png");
  ASSERT_EQ(server_.NotifyCalls().size(), 1u);
  const standin::NotifyCall call = server_.NotifyCalls()[0].call;
  EXPECT_EQ(call.appName, "Brevanote Exact");
  EXPECT_EQ(call.replacesId, 0u);
  EXPECT_EQ(call.appIcon, "");
  EXPECT_EQ(call.summary, "Title <x> & y");
  // The server reads the body as markup: the host's text stays text.
  EXPECT_EQ(call.body, "Body &lt;b&gt;bold&lt;/b&gt; &amp; Grüße");
  EXPECT_EQ(call.actions, (std::vector<std::string>{"default", "Open"}));
  // A file:// URI of the path, with three slashes and the blank encoded.
  EXPECT_EQ(call.hints, (std::map<std::string, std::string>{{"image-path", "file:///tmp/a%20b.png"}}));
  EXPECT_TRUE(call.byteHints.empty());
  EXPECT_TRUE(call.booleanHints.empty());
  EXPECT_EQ(call.expireTimeout, -1);

  server_.Activate(server_.LastId());
  EXPECT_TRUE(HeardOf({id, ToastEventActivated}));
}

// A server without body markup gets the body as it stands.
class PlainServerTest : public ServerTest {
protected:
  std::vector<std::string> Capabilities() const override { return {"actions", "body"}; }
};

TEST_F(PlainServerTest, BodyIsSentAsItStands) {
  Initialize();
  Show(u"T", u"a <b> & c");
  ASSERT_EQ(server_.NotifyCalls().size(), 1u);
  EXPECT_EQ(server_.NotifyCalls()[0].call.body, "a <b> & c");
  EXPECT_TRUE(server_.NotifyCalls()[0].call.hints.empty());
}

TEST_F(ServerTest, CloseReasonsAreDismissals) {
  Initialize();
  const ToastId expired = Show(u"1", u"expired");
  const std::uint32_t expiredOnServer = server_.LastId();
  const ToastId byUser = Show(u"2", u"by the user");
  const std::uint32_t byUserOnServer = server_.LastId();
  const ToastId undefined = Show(u"4", u"undefined reason");
  const std::uint32_t undefinedOnServer = server_.LastId();
  server_.Close(expiredOnServer, 1);
  server_.Close(byUserOnServer, 2);
  server_.Close(undefinedOnServer, 4);
  EXPECT_TRUE(HeardOf({undefined, ToastEventDismissed}));
  EXPECT_EQ(callback_.Events(), (std::vector<Event>{{expired, ToastEventDismissed},
                                                    {byUser, ToastEventDismissed},
                                                    {undefined, ToastEventDismissed}}));
}

TEST_F(ServerTest, RefusedNotifyFailsShowToast) {
  Initialize();
  server_.RefuseWith("org.freedesktop.Notifications.Error.Refused", "k\xC3\xBCrzlich zu viele");
  ToastId id = 77;
  EXPECT_EQ(ShowToast(u"T", u"B", nullptr, 0, &id), standin::kNotificationRefused);
  EXPECT_EQ(id, 77u);
  // The server's own words, for the host to show.
  char16_t words[128] = {};
  uint32_t length = 0;
  EXPECT_EQ(GetLastToastErrorText(words, 128, &length), S_OK);
  EXPECT_EQ(std::u16string(words), u"org.freedesktop.Notifications.Error.Refused: k\u00FCrzlich zu viele");
  server_.RefuseWith("");
  const ToastId next = Show(u"T", u"B");
  EXPECT_NE(next, 0u);
  EXPECT_EQ(GetLastToastErrorText(words, 128, &length), S_OK);
  EXPECT_EQ(length, 0u);
}

TEST_F(ServerTest, AServerThatVanishesFailsItsToastsAndLaterShows) {
  Initialize();
  const ToastId up = Show(u"Up", u"when the server goes");
  server_.Vanish();
  EXPECT_TRUE(HeardOf({up, ToastEventFailed}));
  ToastId id = 0;
  EXPECT_EQ(ShowToast(u"T", u"B", nullptr, 0, &id), standin::kNoNotificationServer);
  // Hiding a toast of a server that is gone is quiet.
  HideToast(up);
  EXPECT_EQ(callback_.Events(), (std::vector<Event>{{up, ToastEventFailed}}));
}

TEST_F(ServerTest, ARestartedServerTakesNewToastsAndItsIdsAreNotTheOldOnes) {
  Initialize();
  const ToastId first = Show(u"First", u"on the first server");
  server_.Vanish();
  ASSERT_TRUE(HeardOf({first, ToastEventFailed}));

  TestServer restarted;
  std::string why;
  ASSERT_TRUE(Eventually([&] { return restarted.Start(why); })) << why;
  const ToastId second = Show(u"Second", u"on the restarted server");
  ASSERT_EQ(restarted.LastId(), 1u); // the same server id as the first toast had
  restarted.Close(1, 2);
  EXPECT_TRUE(HeardOf({second, ToastEventDismissed}));
  EXPECT_EQ(callback_.Events(),
            (std::vector<Event>{{first, ToastEventFailed}, {second, ToastEventDismissed}}));
}

TEST_F(ServerTest, DuplicatedAndForeignSignalsAreIgnored) {
  Initialize();
  const ToastId id = Show(u"T", u"B");
  const std::uint32_t onServer = server_.LastId();
  // Ids this process never made, and actions other than the default.
  server_.Close(onServer + 100, 2);
  server_.Activate(onServer + 100);
  server_.Activate(onServer, "snooze");
  // The same id from a connection that is not the server.
  TestServer stranger;
  std::string why;
  ASSERT_TRUE(stranger.StartStranger(why)) << why;
  stranger.Activate(onServer);
  stranger.Close(onServer, 2);
  // Then the real one, twice, and its close.
  server_.Activate(onServer);
  server_.Activate(onServer);
  server_.Close(onServer, 2);
  server_.Close(onServer, 2);
  EXPECT_TRUE(HeardOf({id, ToastEventActivated}));
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(callback_.Events(), (std::vector<Event>{{id, ToastEventActivated}}));
}

// Show waits for the server's answer once, for the answer wait. A toast
// whose Show failed although the server put it up (its answer came after
// the wait, or was not an id) is closed again, and nothing of it reaches
// the host.
TEST_F(ServerTest, AToastWhoseShowFailedIsClosedAgainOnTheServer) {
  standin::SetShowAnswerWait(300ms);
  Initialize();
  struct Case {
    std::chrono::milliseconds delay;
    char idType;
    HRESULT result;
  };
  for (const Case& each :
       {Case{900ms, 'u', standin::kNotificationServerTimedOut}, Case{0ms, 'i', standin::kNotificationRefused},
        Case{0ms, 's', standin::kNotificationRefused}}) {
    SCOPED_TRACE(std::string("id as ") + each.idType);
    server_.Vanish();
    TestServer server;
    std::string why;
    ASSERT_TRUE(Eventually([&] { return server.Start(why, Capabilities(), each.idType); }, 5s)) << why;
    server.AnswerLate(each.delay);
    ToastId id = 77;
    EXPECT_EQ(ShowToast(u"Failed", u"but put up", nullptr, 0, &id), each.result);
    EXPECT_EQ(id, 77u);
    EXPECT_TRUE(Eventually([&] { return server.Showing() == 0; }));
    EXPECT_EQ(server.CloseCalls(), (std::vector<std::uint32_t>{1}));
  }
  // The late answer waited for nothing else: the next Show gets its own.
  std::string why;
  ASSERT_TRUE(Eventually([&] { return server_.Start(why, Capabilities()); }, 5s)) << why;
  server_.AnswerLate(900ms);
  ToastId late = 0;
  EXPECT_EQ(ShowToast(u"Late", u"again", nullptr, 0, &late), standin::kNotificationServerTimedOut);
  server_.AnswerLate(0ms);
  const ToastId shown = Show(u"Shown", u"answered in time");
  server_.Close(server_.LastId(), 2);
  EXPECT_TRUE(HeardOf({shown, ToastEventDismissed}));
  EXPECT_TRUE(Eventually([&] { return server_.Showing() == 0; }));
  EXPECT_EQ(callback_.Events(), (std::vector<Event>{{shown, ToastEventDismissed}}));
}

// A server that counts its ids anew while its earlier toasts are up: an
// id names the toast it was given last, and the toast that had it before
// is gone from the server.
TEST_F(ServerTest, AnIdGivenAgainNamesTheNewerToast) {
  Initialize();
  const ToastId first = Show(u"First", u"id 1");
  server_.CountIdsAnew();
  const ToastId second = Show(u"Second", u"id 1 again");
  ASSERT_EQ(server_.LastId(), 1u);
  EXPECT_TRUE(HeardOf({first, ToastEventFailed}));
  HideToast(first); // nothing of the server's is its own any more
  HideToast(second);
  EXPECT_TRUE(HeardOf({second, ToastEventDismissed}));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(callback_.Events(),
            (std::vector<Event>{{first, ToastEventFailed}, {second, ToastEventDismissed}}));
  EXPECT_EQ(server_.CloseCalls(), (std::vector<std::uint32_t>{1}));
}

// What was asked of the server just before the connection ends still goes
// out, as a program's last hides do when it exits.
TEST_F(ServerTest, CallsPostedJustBeforeTheBusEndsStillGoOut) {
  std::vector<std::uint32_t> asked;
  for (std::uint32_t id = 1; id <= 20; ++id) {
    std::string why;
    auto bus = standin::SessionBus::Open(why);
    ASSERT_NE(bus, nullptr) << why;
    bus->CloseNotification(id);
    asked.push_back(id);
  }
  EXPECT_TRUE(Eventually([&] { return server_.CloseCalls().size() == asked.size(); }, 2s));
  EXPECT_EQ(server_.CloseCalls(), asked);
}

// Once the bus has ended, the server has its last calls, which have no
// answer of their own: a program that exits after a hide or a removal
// leaves nothing in flight.
TEST_F(ServerTest, TheServerHasTheLastCallsOnceTheBusHasEnded) {
  for (std::uint32_t id = 1; id <= 20; ++id) {
    std::string why;
    auto bus = standin::SessionBus::Open(why);
    ASSERT_NE(bus, nullptr) << why;
    ASSERT_TRUE(bus->NameHasOwner(standin::kNotificationsName)); // the bus is up and idle
    bus->CloseNotification(id);
    bus.reset();
    ASSERT_EQ(server_.CloseCalls().size(), id);
  }
}

// Signals whose arguments are not the protocol's: each is ignored and
// counted, and the connection goes on carrying toasts and their events.
TEST_F(ServerTest, MalformedSignalsAreIgnoredAndTheBusGoesOn) {
  Initialize();
  const ToastId first = Show(u"First", u"up while the server misbehaves");
  const std::uint32_t onServer = server_.LastId();
  using Arguments = std::vector<desktop_test::BusServer::SignalArgument>;
  const std::vector<Arguments> malformed = {
      {std::string("1"), std::string("default")},                          // ss
      {onServer},                                                          // u
      {static_cast<std::int32_t>(onServer), static_cast<std::int32_t>(2)}, // ii
  };
  const std::vector<const char*> members = {"ActionInvoked", "NotificationClosed", "NotificationReplied"};
  for (const char* member : members) {
    for (const Arguments& arguments : malformed) {
      server_.Emit(member, arguments);
    }
  }
  const ToastId second = Show(u"Second", u"after the malformed signals");
  server_.Activate(onServer);
  server_.Close(server_.LastId(), 2);
  EXPECT_TRUE(HeardOf({second, ToastEventDismissed}));
  EXPECT_EQ(callback_.Events(),
            (std::vector<Event>{{first, ToastEventActivated}, {second, ToastEventDismissed}}));
  EXPECT_EQ(standin::IgnoredDesktopSignals(), members.size() * malformed.size());
}

// The module holds its lock through every hide of the teardown while the
// delivering thread waits for that lock: the teardown must still end.
TEST_F(ServerTest, TeardownWithToastsOnScreenWhileTheServerSendsEvents) {
  Initialize();
  constexpr int kToasts = 40;
  for (int i = 0; i < kToasts; ++i) {
    Show(u"Many", u"toasts");
  }
  // The host reacts to each event by calling the module back.
  callback_.SetReaction([](ToastId id, int32_t) { HideToast(id + 1); });
  std::atomic<bool> sending{true};
  std::thread sender([&] {
    std::uint32_t id = 1;
    while (sending) {
      if (id % 2 == 0) {
        server_.Activate(id);
      } else {
        server_.Close(id, 2);
      }
      id = id % kToasts + 1;
    }
  });
  Eventually([&] { return callback_.Events().size() >= 3; }, 2s);
  std::atomic<bool> ended{false};
  std::thread teardown([&] {
    UnInitializeToasts();
    ended = true;
  });
  const bool inTime = Eventually([&] { return ended.load(); }, 20s);
  sending = false;
  sender.join();
  if (!inTime) {
    std::fprintf(stderr, "UnInitializeToasts is deadlocked\n");
    std::abort();
  }
  teardown.join();
  const std::size_t heard = callback_.Events().size();
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(callback_.Events().size(), heard) << "events after the teardown";
}

// The host's callback runs on the bus thread that read the server's signal,
// and calls the module back there: its Show waits for the server's answer,
// which the bus's other thread must read, and its hide and, at the end of
// a chain where each dismissal shows and hides the next toast, its
// teardown go out too.
TEST_F(ServerTest, TheCallbackShowsHidesAndTearsDownOnTheDeliveringThread) {
  standin::SetShowAnswerWait(2s); // an answer nobody reads fails the Show soon
  Initialize();
  constexpr int kChain = 30;
  std::atomic<int> shown{0};
  std::atomic<HRESULT> failure{S_OK};
  callback_.SetReaction([&](ToastId, int32_t) {
    if (shown.load() == kChain) {
      UnInitializeToasts();
      return;
    }
    ToastId next = 0;
    const HRESULT result = ShowToast(u"Chain", u"next", nullptr, 0, &next);
    if (result != S_OK) {
      failure = result;
      return;
    }
    ++shown;
    HideToast(next);
  });
  HideToast(Show(u"Chain", u"first"));
  ASSERT_TRUE(Eventually([&] { return callback_.Events().size() == kChain + 1; }, 20s))
      << callback_.Events().size() << " events";
  EXPECT_EQ(failure.load(), S_OK);
  EXPECT_TRUE(Eventually([&] { return server_.Showing() == 0; }));
  std::this_thread::sleep_for(100ms);
  const std::vector<Event> events = callback_.Events();
  EXPECT_EQ(events.size(), kChain + 1u) << "events after the teardown";
  EXPECT_TRUE(std::all_of(events.begin(), events.end(),
                          [](const Event& each) { return each.kind == ToastEventDismissed; }));
}

// Below the module, whose lock the callback holds: while work that waits
// runs on the bus thread that read its signal, the bus still answers the
// other threads, a Notify with its answer and a waiting call with its
// reply, before that work ends.
TEST_F(ServerTest, TheBusAnswersOtherThreadsWhileWaitingWorkRuns) {
  // Before the bus: its work may outlive a failed assertion below.
  std::atomic<bool> busy{false};
  std::atomic<bool> done{false};
  std::promise<standin::BusReply> answer;
  std::future<standin::BusReply> answered = answer.get_future();
  std::string why;
  std::unique_ptr<standin::SessionBus> bus = standin::SessionBus::Open(why);
  ASSERT_NE(bus, nullptr) << why;
  standin::NotificationSignals signals;
  signals.notificationClosed = [&busy, &done, raw = bus.get()](const std::string&, std::uint32_t,
                                                               std::uint32_t) {
    raw->Deliver([&busy, &done] {
      busy = true;
      std::this_thread::sleep_for(1500ms);
      done = true;
    });
  };
  ASSERT_TRUE(bus->Subscribe(std::move(signals)));
  server_.Close(1, 2);
  ASSERT_TRUE(Eventually([&] { return busy.load(); }));
  standin::NotifyCall call;
  call.summary = "Meanwhile";
  bus->Notify(call, [&answer](const standin::BusReply& reply) { answer.set_value(reply); });
  ASSERT_EQ(answered.wait_for(1s), std::future_status::ready);
  EXPECT_TRUE(answered.get().ok);
  EXPECT_TRUE(bus->NameHasOwner(standin::kNotificationsName));
  EXPECT_FALSE(done.load()) << "the bus waited for the work";
  ASSERT_TRUE(Eventually([&] { return done.load(); }, 5s));
}

// The bus's end waits for a callback that is running, however long it
// takes: callbacks reach the bus's owner, which goes after it. Only waiting
// work is left behind after the grace.
TEST_F(ServerTest, TheBusEndsOnlyAfterARunningCallback) {
  std::atomic<bool> started{false};
  std::atomic<bool> finished{false};
  std::string why;
  std::unique_ptr<standin::SessionBus> bus = standin::SessionBus::Open(why);
  ASSERT_NE(bus, nullptr) << why;
  standin::NotifyCall call;
  call.summary = "Slow answer";
  bus->Notify(call, [&started, &finished](const standin::BusReply&) {
    started = true;
    std::this_thread::sleep_for(2500ms); // past the end's grace for waiting work
    finished = true;
  });
  ASSERT_TRUE(Eventually([&] { return started.load(); }));
  bus.reset();
  EXPECT_TRUE(finished.load()) << "the bus ended under its callback";
  ASSERT_TRUE(Eventually([&] { return finished.load(); }, 5s));
}

// The end waits, within its grace, for handed-on work that is running:
// such work reaches the bus's owner too.
TEST_F(ServerTest, TheBusEndsAfterRunningWorkThatEndsWithinTheGrace) {
  std::atomic<bool> started{false};
  std::atomic<bool> finished{false};
  std::string why;
  std::unique_ptr<standin::SessionBus> bus = standin::SessionBus::Open(why);
  ASSERT_NE(bus, nullptr) << why;
  standin::NotificationSignals signals;
  signals.notificationClosed = [&started, &finished, raw = bus.get()](const std::string&, std::uint32_t,
                                                                      std::uint32_t) {
    raw->Deliver([&started, &finished] {
      started = true;
      std::this_thread::sleep_for(500ms);
      finished = true;
    });
  };
  ASSERT_TRUE(bus->Subscribe(std::move(signals)));
  server_.Close(1, 2);
  ASSERT_TRUE(Eventually([&] { return started.load(); }));
  bus.reset();
  EXPECT_TRUE(finished.load()) << "the bus ended under running work";
  ASSERT_TRUE(Eventually([&] { return finished.load(); }, 5s));
}

// What the callbacks hand on runs on one thread, never the one that reads
// the bus, in the order of the server's signals, also when it piles up
// behind slow work.
TEST_F(ServerTest, HandedOnWorkRunsInTheServersOrderOnAThreadOfItsOwn) {
  constexpr std::uint32_t kCloses = 200;
  std::mutex mutex;
  std::vector<std::uint32_t> order;
  std::set<std::thread::id> readers;
  std::set<std::thread::id> deliverers;
  std::string why;
  std::unique_ptr<standin::SessionBus> bus = standin::SessionBus::Open(why);
  ASSERT_NE(bus, nullptr) << why;
  standin::NotificationSignals signals;
  signals.notificationClosed = [&, raw = bus.get()](const std::string&, std::uint32_t id, std::uint32_t) {
    {
      const std::lock_guard<std::mutex> hold(mutex);
      readers.insert(std::this_thread::get_id());
    }
    raw->Deliver([&, id] {
      if (id == 1) {
        std::this_thread::sleep_for(200ms); // the rest pile up meanwhile
      }
      const std::lock_guard<std::mutex> hold(mutex);
      order.push_back(id);
      deliverers.insert(std::this_thread::get_id());
    });
  };
  ASSERT_TRUE(bus->Subscribe(std::move(signals)));
  std::vector<std::uint32_t> expected;
  for (std::uint32_t id = 1; id <= kCloses; ++id) {
    server_.Close(id, 2);
    expected.push_back(id);
  }
  const bool all = Eventually(
      [&] {
        const std::lock_guard<std::mutex> hold(mutex);
        return order.size() >= kCloses;
      },
      10s);
  bus.reset(); // nothing runs after this
  EXPECT_TRUE(all);
  EXPECT_EQ(order, expected);
  ASSERT_EQ(readers.size(), 1u);
  ASSERT_EQ(deliverers.size(), 1u);
  EXPECT_NE(*readers.begin(), *deliverers.begin()) << "work ran on the thread that reads the bus";
}

// Waiting calls from several threads at once, some answered with the
// bus's error: each returns, with the owner or with nothing. A caller
// that is never woken, or whose error answer is dropped, waits forever.
TEST_F(ServerTest, WaitingCallsFromManyThreadsAreEachAnswered) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 300;
  std::string why;
  std::unique_ptr<standin::SessionBus> bus = standin::SessionBus::Open(why);
  ASSERT_NE(bus, nullptr) << why;
  const std::string owner = bus->NameOwner(standin::kNotificationsName);
  ASSERT_FALSE(owner.empty());
  std::atomic<int> answered{0};
  std::atomic<int> wrong{0};
  std::vector<std::thread> callers;
  callers.reserve(kThreads);
  for (int thread = 0; thread < kThreads; ++thread) {
    callers.emplace_back([&] {
      for (int round = 0; round < kRounds; ++round) {
        const bool owned = round % 2 == 0;
        const std::string found =
            bus->NameOwner(owned ? standin::kNotificationsName : "org.brevanote.Nobody");
        if (found != (owned ? owner : std::string())) {
          ++wrong;
        }
        ++answered;
      }
    });
  }
  if (!Eventually([&] { return answered.load() == kThreads * kRounds; }, 30s)) {
    std::fprintf(stderr, "waiting calls were never answered: %d of %d\n", answered.load(),
                 kThreads * kRounds);
    std::abort(); // the callers still wait on the bus
  }
  for (std::thread& caller : callers) {
    caller.join();
  }
  EXPECT_EQ(wrong.load(), 0);
}

// Signals that come while the host's callback is still busy wait for it:
// every close reaches the host once, in the order the server sent them.
TEST_F(ServerTest, ClosesDuringASlowCallbackArriveOnceAndInOrder) {
  Initialize();
  constexpr std::uint32_t kToasts = 60;
  std::vector<ToastId> ids;
  for (std::uint32_t i = 0; i < kToasts; ++i) {
    ids.push_back(Show(u"Many", u"closed in reverse"));
  }
  callback_.SetReaction([](ToastId id, int32_t) {
    if (id % 8 == 0) {
      std::this_thread::sleep_for(5ms);
    }
  });
  std::vector<Event> expected;
  for (std::uint32_t id = kToasts; id >= 1; --id) {
    server_.Close(id, 2);
    expected.push_back({ids[id - 1], ToastEventDismissed});
  }
  ASSERT_TRUE(Eventually([&] { return callback_.Events().size() >= kToasts; }, 10s));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(callback_.Events(), expected);
}

// Without a bus the toasts go to the terminal and time out there.
class TerminalTest : public DesktopTest {
protected:
  const char* Rig() const override { return "terminal"; }
  static std::size_t Threads() {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
      static_cast<void>(entry);
      ++count;
    }
    return count;
  }
  void ShowFor(const char* displayMilliseconds, std::vector<ToastId>& ids) {
    ::setenv("BREVANOTE_STANDIN_DISPLAY_MS", displayMilliseconds, 1);
    ids.push_back(Show(u"On the terminal", u"times out"));
  }
};

TEST_F(TerminalTest, OneThreadTimesOutEveryToastInTheOrderTheyAreDue) {
  Initialize();
  std::vector<ToastId> waiting;
  ShowFor("60000", waiting); // the presentation is chosen here
  const std::size_t threads = Threads();
  for (int i = 0; i < 50; ++i) {
    ShowFor("60000", waiting);
  }
  EXPECT_EQ(Threads(), threads);

  // A toast due later does not hold up those due before it; a hidden one
  // never times out.
  std::vector<ToastId> soon;
  ShowFor("300", soon);
  ShowFor("300", soon);
  ShowFor("300", soon);
  HideToast(soon[1]);
  EXPECT_TRUE(HeardOf({soon[2], ToastEventDismissed}));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(callback_.Events(),
            (std::vector<Event>{{soon[0], ToastEventDismissed}, {soon[2], ToastEventDismissed}}));
  EXPECT_EQ(Threads(), threads);
}

// The terminal prints no inputs and takes no typed answer.
TEST_F(TerminalTest, TheTerminalTellsNoCapabilities) {
  Initialize();
  uint32_t capabilities = 77;
  EXPECT_EQ(GetToastCapabilities(&capabilities), S_OK);
  EXPECT_EQ(capabilities, 0u);
}

// A display time from the environment too long for the clock is cut to
// the longest: the toast stays (it was dismissed at once, the due time
// having overflowed), and one due soon after it still times out.
TEST_F(TerminalTest, ADisplayTimeTooLongForTheClockStays) {
  Initialize();
  std::vector<ToastId> staying;
  for (const char* displayMilliseconds :
       {"9300000000000", "9223372036854775807", "99999999999999999999999"}) {
    ShowFor(displayMilliseconds, staying);
  }
  std::vector<ToastId> soon;
  ShowFor("100", soon);
  EXPECT_TRUE(HeardOf({soon[0], ToastEventDismissed}));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(callback_.Events(), (std::vector<Event>{{soon[0], ToastEventDismissed}}));
}

// The second interface on our own server: what Notify carries, the
// arguments of actions, replacement, removal and the setting.
BrevanoteToast Rich(const char16_t* title, const char16_t* body) {
  BrevanoteToast toast{};
  toast.size = sizeof(toast);
  toast.title = title;
  toast.body = body;
  return toast;
}

class ExtendedServerTest : public ServerTest {
protected:
  void InitializeExtended() {
    const BrevanoteOptions options = handler_.Options(u"Brevanote Extended");
    ASSERT_EQ(InitializeToastsWithOptions(&options), S_OK);
  }
  static ToastId ShowRich(const BrevanoteToast& toast) {
    ToastId id = 0;
    EXPECT_EQ(ShowToastWithContent(&toast, &id), S_OK);
    return id;
  }
  bool Heard(const RecordedEvent& event) {
    return Eventually([&] {
      const auto events = handler_.Events();
      return std::find(events.begin(), events.end(), event) != events.end();
    });
  }
  static std::string Contents(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
  // The file of shown labels in a runtime folder of the test's own.
  std::filesystem::path PrivateLabelsFolder() {
    const std::filesystem::path runtime = profile_ / "runtime";
    std::filesystem::create_directories(runtime / "brevanote");
    for (const auto& folder : {runtime, runtime / "brevanote"}) {
      std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::replace);
    }
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    return runtime / "brevanote";
  }
  RecordingHandler handler_;
};

TEST_F(ExtendedServerTest, NotifyCarriesButtonsAttributionAndHints) {
  InitializeExtended();
  const BrevanoteButton buttons[] = {{u"Reply", u"reply=7"}, {u"Mute", u""}, {u"Again", u"reply=7"}};
  BrevanoteToast toast = Rich(u"Alice", u"Tea <now>?");
  toast.attribution = u"via Chat";
  toast.launchArguments = u"open=7";
  toast.buttons = buttons;
  toast.buttonCount = 3;
  toast.scenario = BrevanoteScenarioReminder;
  toast.silent = 1;
  toast.expiryMs = 5000;
  toast.imagePath = u"pics/a.png";
  toast.category = u"im.received";
  toast.transient = 1;
  ShowRich(toast);
  ASSERT_EQ(server_.NotifyCalls().size(), 1u);
  const standin::NotifyCall call = server_.NotifyCalls()[0].call;
  EXPECT_EQ(call.summary, "Alice");
  EXPECT_EQ(call.body, "Tea &lt;now&gt;?\nvia Chat");
  // Each button's key is its arguments, or its place where those make none.
  EXPECT_EQ(call.actions, (std::vector<std::string>{"default", "Open", "reply=7", "Reply", "button-2", "Mute",
                                                    "button-3", "Again"}));
  EXPECT_EQ(call.byteHints, (std::map<std::string, std::uint8_t>{{"urgency", 1}}));
  EXPECT_EQ(call.booleanHints,
            (std::map<std::string, bool>{{"resident", true}, {"suppress-sound", true}, {"transient", true}}));
  EXPECT_EQ(call.hints.at("category"), "im.received");
  EXPECT_EQ(call.expireTimeout, 5000) << "the time the host gave, not what is left of it";
  EXPECT_EQ(call.numberHints.at("sender-pid"), standin::NumberHint(static_cast<std::int64_t>(getpid())));
  // A relative path is resolved against the working directory.
  EXPECT_EQ(call.hints.at("image-path"),
            "file://" + std::filesystem::current_path().string() + "/pics/a.png");

  for (const auto& [scenario, urgency] :
       {std::pair{BrevanoteScenarioUrgent, 2}, std::pair{BrevanoteScenarioAlarm, 2}}) {
    BrevanoteToast urgent = Rich(u"U", u"B");
    urgent.scenario = scenario;
    urgent.duration = BrevanoteDurationLong;
    ShowRich(urgent);
    const standin::NotifyCall last = server_.NotifyCalls().back().call;
    EXPECT_EQ(last.byteHints, (std::map<std::string, std::uint8_t>{{"urgency", urgency}}));
    EXPECT_TRUE(last.booleanHints.empty());
    EXPECT_EQ(last.hints.count("category"), 0u);
    EXPECT_EQ(last.expireTimeout, 0) << "stays until the user acts, long or not";
  }
  BrevanoteToast longToast = Rich(u"L", u"B");
  longToast.duration = BrevanoteDurationLong;
  ShowRich(longToast);
  EXPECT_EQ(server_.NotifyCalls().back().call.expireTimeout, 25000) << "a long toast";
}

TEST_F(ExtendedServerTest, TheHostsHintsTakeThePlaceOfTheModulesAndNoDefaultActionLeavesTheClickOut) {
  InitializeExtended();
  const BrevanoteButton yes{u"Yes", u"yes"};
  const BrevanoteDesktopHint hints[] = {
      {u"urgency", BrevanoteHintByte, u"1"},   // in the place of the priority's 2
      {u"category", BrevanoteHintInt32, u"7"}, // of another type than the category's string
      {u"x-count", BrevanoteHintUInt32, u"4294967295"},
      {u"x-total", BrevanoteHintInt64, u"-9000000000"},
      {u"x-ratio", BrevanoteHintDouble, u"0.25"},
      {u"x-small", BrevanoteHintInt16, u"-3"},
      {u"x-port", BrevanoteHintUInt16, u"8080"},
      {u"x-big", BrevanoteHintUInt64, u"18446744073709551615"},
      {u"x-flag", BrevanoteHintBoolean, u"false"},
      {u"x-text", BrevanoteHintString, u"Grüße"},
  };
  BrevanoteToast toast = Rich(u"Ask", u"<b>Now</b> & then?");
  toast.bodyMarkup = 1;
  toast.priority = BrevanotePriorityHigh;
  toast.category = u"im.received";
  toast.buttons = &yes;
  toast.buttonCount = 1;
  toast.desktopHints = hints;
  toast.desktopHintCount = static_cast<uint32_t>(std::size(hints));
  toast.noDefaultAction = 1;
  const ToastId id = ShowRich(toast);
  ASSERT_EQ(server_.NotifyCalls().size(), 1u);
  const standin::NotifyCall call = server_.NotifyCalls()[0].call;
  EXPECT_EQ(call.actions, (std::vector<std::string>{"yes", "Yes"}));
  EXPECT_EQ(call.body, "<b>Now</b> & then?") << "markup as it stands, on a server that reads it";
  EXPECT_EQ(call.byteHints, (std::map<std::string, std::uint8_t>{{"urgency", 1}}));
  EXPECT_EQ(call.int32Hints, (std::map<std::string, std::int32_t>{{"category", 7}}));
  EXPECT_EQ(call.hints.count("category"), 0u);
  EXPECT_EQ(call.hints.at("x-text"), "Grüße");
  EXPECT_EQ(call.booleanHints.at("x-flag"), false);
  using standin::NumberHint;
  EXPECT_EQ(call.numberHints.at("x-count"), NumberHint(std::uint32_t{4294967295u}));
  EXPECT_EQ(call.numberHints.at("x-total"), NumberHint(std::int64_t{-9000000000}));
  EXPECT_EQ(call.numberHints.at("x-ratio"), NumberHint(0.25));
  EXPECT_EQ(call.numberHints.at("x-small"), NumberHint(std::int16_t{-3}));
  EXPECT_EQ(call.numberHints.at("x-port"), NumberHint(std::uint16_t{8080}));
  EXPECT_EQ(call.numberHints.at("x-big"), NumberHint(std::numeric_limits<std::uint64_t>::max()));

  // Without a default action, a "default" from the server is no action of
  // the toast's; its button still is.
  server_.Activate(server_.LastId());
  server_.Activate(server_.LastId(), "yes");
  EXPECT_TRUE(Heard({id, ToastEventActivated, -1, 0, u"yes"}));
  EXPECT_EQ(handler_.Events().size(), 1u);
}

TEST_F(ExtendedServerTest, TheHostsIdentityNamesItsToastsOnTheServer) {
  // The display name, else the shortcut's name, else the identity itself;
  // the removal and the setting go by the same identity.
  struct Case {
    const char16_t* appId;
    const char16_t* shortcut;
    const char16_t* displayName;
    const char* appName;
  } const cases[] = {
      {u"Tealeaf.Kettle", u"Kettle Shortcut", u"Kettle & Co", "Kettle & Co"},
      {u"Tealeaf.Mug", u"Mug Shortcut", nullptr, "Mug Shortcut"},
      {u"Tealeaf.Teapot", nullptr, nullptr, "Tealeaf.Teapot"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.appName);
    BrevanoteOptions options = handler_.Options(
        each.shortcut, each.shortcut != nullptr ? BrevanoteShortcutCreate : BrevanoteShortcutNone);
    options.appUserModelId = each.appId;
    options.displayName = each.displayName;
    ASSERT_EQ(InitializeToastsWithOptions(&options), S_OK);
    const std::size_t before = server_.NotifyCalls().size();
    ShowRich(Rich(u"T", u"B"));
    ASSERT_EQ(server_.NotifyCalls().size(), before + 1);
    EXPECT_EQ(server_.NotifyCalls().back().call.appName, each.appName);
    EXPECT_EQ(RemoveAllToasts(), S_OK);
    EXPECT_TRUE(Eventually([&] { return server_.Showing() == 0; }));
  }
}

TEST_F(ExtendedServerTest, ActionsAndClosesCarryArgumentsAndReasons) {
  InitializeExtended();
  const BrevanoteButton buttons[] = {{u"Reply", u"reply=7"}, {u"Mute", u"mute"}};
  BrevanoteToast toast = Rich(u"T", u"B");
  toast.launchArguments = u"open=7";
  toast.buttons = buttons;
  toast.buttonCount = 2;
  const ToastId button = ShowRich(toast);
  server_.Activate(server_.LastId(), "mute");
  EXPECT_TRUE(Heard({button, ToastEventActivated, -1, 0, u"mute"}));
  const ToastId body = ShowRich(toast);
  server_.Activate(server_.LastId());
  EXPECT_TRUE(Heard({body, ToastEventActivated, -1, 0, u"open=7"}));
  struct Close {
    std::uint32_t reason;
    int32_t dismissal;
  } const closes[] = {{1, BrevanoteDismissalTimedOut},
                      {2, BrevanoteDismissalUserCanceled},
                      {3, BrevanoteDismissalApplicationHidden},
                      {4, BrevanoteDismissalUnknown}, // the protocol's "undefined"
                      {7, BrevanoteDismissalUnknown}};
  for (const Close& close : closes) {
    const ToastId id = ShowRich(toast);
    server_.Close(server_.LastId(), close.reason);
    EXPECT_TRUE(Heard({id, ToastEventDismissed, close.dismissal, 0, u""})) << close.reason;
  }
}

TEST_F(ExtendedServerTest, TheSameTagAndGroupReplaceTheToastOnTheServer) {
  InitializeExtended();
  BrevanoteToast progress = Rich(u"Download", u"10%");
  progress.tag = u"download";
  const ToastId first = ShowRich(progress);
  const std::uint32_t onServer = server_.LastId();
  progress.body = u"60%";
  const ToastId second = ShowRich(progress);
  ASSERT_EQ(server_.NotifyCalls().size(), 2u);
  EXPECT_EQ(server_.NotifyCalls()[1].call.replacesId, onServer);
  EXPECT_EQ(server_.NotifyCalls()[1].id, onServer);
  EXPECT_EQ(server_.Showing(), 1u);
  progress.group = u"other";
  ShowRich(progress);
  EXPECT_EQ(server_.NotifyCalls()[2].call.replacesId, 0u) << "another group";
  server_.Close(onServer, 2);
  EXPECT_TRUE(Heard({second, ToastEventDismissed, 0, 0, u""}));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(handler_.Events().size(), 1u) << "nothing for the replaced one";
  static_cast<void>(first);
}

// A server that does not replace shows the replacement under a new id:
// the older toast is closed at once, and nothing the server still says of
// it reaches the host.
TEST_F(ExtendedServerTest, AReplacementUnderAnotherIdClosesTheOlderToast) {
  InitializeExtended();
  server_.ReplaceInPlace(false);
  BrevanoteToast progress = Rich(u"Download", u"10%");
  progress.tag = u"download";
  progress.launchArguments = u"launch";
  const ToastId first = ShowRich(progress);
  const std::uint32_t older = server_.LastId();
  progress.body = u"60%";
  const ToastId second = ShowRich(progress);
  const std::uint32_t newer = server_.LastId();
  ASSERT_NE(newer, older);
  EXPECT_EQ(server_.NotifyCalls().back().call.replacesId, older);
  EXPECT_TRUE(Eventually([&] { return server_.Showing() == 1; })) << "the older one closed";
  EXPECT_EQ(server_.CloseCalls(), (std::vector<std::uint32_t>{older}));
  // What a server that ignores the close still sends of the older toast.
  server_.Activate(older);
  server_.Close(older, 2);
  server_.Vanish(); // takes the newer one along: its Failed event is the last
  EXPECT_TRUE(
      Heard({second, ToastEventFailed, -1, static_cast<int32_t>(standin::kNoNotificationServer), u""}));
  UnInitializeToasts();
  EXPECT_EQ(handler_.Events().size(), 1u) << "nothing of the older toast";
  static_cast<void>(first);
}

// Another process of the user that holds the file of shown labels holds
// up neither the bus nor a tagged Show or removal past a short wait. The
// hold ends after 15 s at the latest, so that a call that waits for it
// still returns: each must have returned while it was held.
TEST_F(ExtendedServerTest, AHeldFileOfShownLabelsHoldsUpNoEvent) {
  const std::filesystem::path folder = PrivateLabelsFolder();
  const int held = ::open((folder / "shown-labels.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0); // a description of its own, as another process has
  std::promise<void> finished;
  std::atomic<bool> released{false};
  std::thread holder([&released, held, done = finished.get_future()] {
    done.wait_for(15s);
    released = true;
    ::close(held);
  });
  InitializeExtended();
  BrevanoteToast toast = Rich(u"Tagged", u"B");
  toast.tag = u"t";
  toast.launchArguments = u"launch";
  const ToastId id = ShowRich(toast);
  EXPECT_FALSE(released.load()) << "Show waited for the file";
  server_.Activate(server_.LastId());
  EXPECT_TRUE(Heard({id, ToastEventActivated, -1, 0, u"launch"}));
  EXPECT_FALSE(released.load()) << "the event waited for the file";
  EXPECT_EQ(RemoveToastsByTag(u"t", nullptr), S_OK);
  EXPECT_FALSE(released.load()) << "the removal waited for the file";
  finished.set_value();
  holder.join();
  // Free again: the next tagged toast is in the file.
  toast.tag = u"after";
  ShowRich(toast);
  const std::string contents = Contents(folder / "shown-labels");
  EXPECT_NE(contents.find(" after "), std::string::npos) << contents;
}

// A tag with an unpaired surrogate is kept as it is: the file holds the
// unit's own value, which another process's tag with another unit never
// matches (U+FFFD stood for every one of them).
TEST_F(ExtendedServerTest, ATagWithAnUnpairedSurrogateIsKeptExactly) {
  const std::filesystem::path folder = PrivateLabelsFolder();
  InitializeExtended();
  const char16_t tag[] = {0xD800, 0};
  BrevanoteToast toast = Rich(u"Odd", u"tag");
  toast.tag = tag;
  ShowRich(toast);
  const std::string contents = Contents(folder / "shown-labels");
  EXPECT_NE(contents.find(" \xED\xA0\x80 "), std::string::npos) << contents;
  EXPECT_EQ(contents.find("\xEF\xBF\xBD"), std::string::npos) << contents;
}

TEST_F(ExtendedServerTest, RemovalClosesTheToastsOnTheServer) {
  InitializeExtended();
  BrevanoteToast chat = Rich(u"Chat", u"B");
  chat.group = u"chat";
  chat.tag = u"alice";
  const ToastId alice = ShowRich(chat);
  const std::uint32_t aliceOnServer = server_.LastId();
  chat.tag = u"bob";
  const ToastId bob = ShowRich(chat);
  const ToastId plain = ShowRich(Rich(u"Plain", u"B"));
  const std::uint32_t plainOnServer = server_.LastId();
  EXPECT_EQ(RemoveToast(alice), S_OK);
  EXPECT_TRUE(Heard({alice, ToastEventDismissed, 1, 0, u""}));
  EXPECT_EQ(RemoveToastGroup(u"chat"), S_OK);
  EXPECT_TRUE(Heard({bob, ToastEventDismissed, 1, 0, u""}));
  EXPECT_EQ(RemoveAllToasts(), S_OK);
  EXPECT_TRUE(Heard({plain, ToastEventDismissed, 1, 0, u""}));
  EXPECT_EQ(server_.Showing(), 0u);
  const auto closed = server_.CloseCalls();
  EXPECT_NE(std::find(closed.begin(), closed.end(), aliceOnServer), closed.end());
  EXPECT_NE(std::find(closed.begin(), closed.end(), plainOnServer), closed.end());
}

TEST_F(ExtendedServerTest, TheSettingIsEnabledWhileAServerIsOnTheBus) {
  InitializeExtended();
  int32_t setting = -1;
  EXPECT_EQ(GetNotificationSetting(&setting), S_OK);
  EXPECT_EQ(setting, BrevanoteNotificationsEnabled);
  server_.Vanish();
  ASSERT_TRUE(Eventually([] {
    int32_t answer = -1;
    return GetNotificationSetting(&answer) == standin::kNoNotificationServer;
  }));
}

// A server without the "actions" capability: no buttons, the click stays.
class NoActionsServerTest : public ExtendedServerTest {
protected:
  std::vector<std::string> Capabilities() const override { return {"body"}; }
};

TEST_F(NoActionsServerTest, ButtonsAreDroppedAndTheClickStillWorks) {
  InitializeExtended();
  const BrevanoteButton button{u"Reply", u"reply"};
  BrevanoteToast toast = Rich(u"T", u"B");
  toast.launchArguments = u"open";
  toast.buttons = &button;
  toast.buttonCount = 1;
  const ToastId id = ShowRich(toast);
  ASSERT_EQ(server_.NotifyCalls().size(), 1u);
  EXPECT_EQ(server_.NotifyCalls()[0].call.actions, (std::vector<std::string>{"default", "Open"}));
  server_.Activate(server_.LastId(), "reply");
  server_.Activate(server_.LastId());
  EXPECT_TRUE(Heard({id, ToastEventActivated, -1, 0, u"open"}));
  EXPECT_EQ(handler_.Events().size(), 1u);
}

// A toast as the desktop's presenter receives it, which records what it
// is told; on the heap, as the presenter may hold it past the test.
class PresentedRecorder final : public standin::PresentedToast {
public:
  struct Activation {
    WideString arguments;
    standin::InputValues inputs;
    bool operator==(const Activation& other) const {
      return arguments == other.arguments && inputs == other.inputs;
    }
  };
  ULONG STDMETHODCALLTYPE AddRef() noexcept override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() noexcept override {
    const ULONG left = --references_;
    if (left == 0) {
      delete this;
    }
    return left;
  }
  void Deliver(standin::ToastEvent /*event*/, INT32 /*detail*/) override { ++otherEvents_; }
  void DeliverActivation(const WideString& arguments, const standin::InputValues& inputs) override {
    const std::lock_guard<std::mutex> hold(mutex_);
    activations_.push_back({arguments, inputs});
  }
  std::vector<Activation> Activations() {
    const std::lock_guard<std::mutex> hold(mutex_);
    return activations_;
  }
  int OtherEvents() const { return otherEvents_; }

private:
  ~PresentedRecorder() = default;
  std::atomic<ULONG> references_{1};
  std::atomic<int> otherEvents_{0};
  std::mutex mutex_;
  std::vector<Activation> activations_;
};

using Recorder = InterfaceRef<PresentedRecorder>;

standin::ContentView::Input TextBox(const char16_t* id, const char16_t* title = u"",
                                    const char16_t* placeholder = u"") {
  return {id, u"text", title, placeholder, u"", {}};
}

standin::ContentView WithInputs(std::vector<standin::ContentView::Input> inputs,
                                std::vector<standin::ContentView::Action> actions) {
  standin::ContentView content;
  content.texts = {u"Alice", u"Tea?"};
  content.launch = u"open=7";
  content.inputs = std::move(inputs);
  content.actions = std::move(actions);
  return content;
}

// A toast's inputs on a server with a reply field: the first text box is
// the field, the button beside it (else the first) its submit button,
// the rest left out.
class InlineReplyServerTest : public ExtendedServerTest {
protected:
  std::vector<std::string> Capabilities() const override { return {"actions", "body", "inline-reply"}; }
  // Shows the content through the desktop's presenter, as the toast
  // service would.
  Recorder Present(const standin::ContentView& content) {
    Recorder toast = Recorder::TakeOver(new PresentedRecorder);
    standin::ToastPresenter* presenter = standin::CurrentPresenter();
    EXPECT_EQ(presenter->Show(*toast.Get(), content, "Tealeaf.Chat"), S_OK);
    return toast;
  }
};

TEST_F(InlineReplyServerTest, TheFirstTextBoxIsTheReplyFieldWithItsButton) {
  using Actions = std::vector<std::string>;
  using Hints = std::map<std::string, std::string>;
  const standin::ContentView::Choice lunch{u"lunch", u"Lunch"};
  standin::ContentView::Input selection{u"when", u"selection", u"", u"", u"", {lunch}};
  struct Case {
    const char* name;
    standin::ContentView content;
    Actions actions;
    Hints hints;
  } const cases[] = {
      {"the button beside the box submits it",
       WithInputs({selection, TextBox(u"reply", u"Answer", u"Type a reply"), TextBox(u"note")},
                  {{u"Mute", u"mute", u""}, {u"Send", u"send=7", u"reply"}}),
       {"default", "Open", "inline-reply", "Send", "mute", "Mute"},
       {{"x-kde-reply-placeholder-text", "Type a reply"}, {"x-kde-reply-submit-button-text", "Send"}}},
      {"else the first button",
       WithInputs({TextBox(u"reply")}, {{u"Answer", u"answer", u""}, {u"Mute", u"mute", u""}}),
       {"default", "Open", "inline-reply", "Answer", "mute", "Mute"},
       {{"x-kde-reply-submit-button-text", "Answer"}}},
      {"no button: the box's title",
       WithInputs({TextBox(u"reply", u"Your answer")}, {}),
       {"default", "Open", "inline-reply", "Your answer"},
       {}},
      {"no title either",
       WithInputs({TextBox(u"reply")}, {}),
       {"default", "Open", "inline-reply", "Reply"},
       {}},
      {"a selection alone is left out, every button stays",
       WithInputs({selection}, {{u"Go", u"go", u"when"}}),
       {"default", "Open", "go", "Go"},
       {}},
      {"a button whose arguments are the field's key keeps its own",
       WithInputs({}, {{u"Odd", u"inline-reply", u""}}),
       {"default", "Open", "button-1", "Odd"},
       {}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    const Recorder toast = Present(each.content);
    const standin::NotifyCall call = server_.NotifyCalls().back().call;
    EXPECT_EQ(call.actions, each.actions);
    EXPECT_EQ(call.hints, each.hints);
  }
}

// The reply comes to the connection that showed the toast, or to every
// connection from a server that broadcasts it: an activation with the
// submit button's arguments (else the toast's launch arguments) and the
// text as the box's value. One reply per toast; one for a toast without a
// reply field, and a stranger's, are nobody's.
TEST_F(InlineReplyServerTest, AReplyActivatesTheToastWithTheTextAsTheBoxsValue) {
  using Activation = PresentedRecorder::Activation;
  const Recorder beside =
      Present(WithInputs({TextBox(u"other"), TextBox(u"reply")}, {{u"Send", u"send=7", u"reply"}}));
  const std::uint32_t besideOnServer = server_.LastId();
  const Recorder alone = Present(WithInputs({TextBox(u"reply")}, {}));
  const std::uint32_t aloneOnServer = server_.LastId();
  const Recorder without = Present(WithInputs({}, {{u"Mute", u"mute", u""}}));
  const std::uint32_t withoutOnServer = server_.LastId();

  TestServer stranger;
  std::string why;
  ASSERT_TRUE(stranger.StartStranger(why)) << why;
  stranger.Emit("NotificationReplied", {besideOnServer, std::string("from a stranger")});
  server_.Reply(withoutOnServer, "no field");
  server_.Reply(besideOnServer, "Gr\xC3\xBC\xC3\x9F"
                                "e \xF0\x9F\x98\x80");
  server_.Reply(besideOnServer, "twice");
  server_.Reply(aloneOnServer, "broadcast", true);
  ASSERT_TRUE(Eventually([&] { return !alone->Activations().empty(); }));
  ASSERT_TRUE(Eventually([&] { return !beside->Activations().empty(); }));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(beside->Activations(), (std::vector<Activation>{{u"send=7", {{u"other", u"Grüße 😀"}}}}));
  EXPECT_EQ(alone->Activations(), (std::vector<Activation>{{u"open=7", {{u"reply", u"broadcast"}}}}));
  EXPECT_TRUE(without->Activations().empty());
  EXPECT_EQ(beside->OtherEvents() + alone->OtherEvents() + without->OtherEvents(), 0);
  // Taken off the screen, as after an action.
  const auto closed = server_.CloseCalls();
  EXPECT_EQ(std::count(closed.begin(), closed.end(), besideOnServer), 1);
  EXPECT_EQ(std::count(closed.begin(), closed.end(), aloneOnServer), 1);
}

// Without a reply field on the server a toast goes without its inputs,
// with every button, and a reply signal is nobody's.
TEST_F(ExtendedServerTest, WithoutAReplyFieldTheToastGoesWithoutItsInputs) {
  Recorder toast = Recorder::TakeOver(new PresentedRecorder);
  ASSERT_EQ(standin::CurrentPresenter()->Show(
                *toast.Get(),
                WithInputs({TextBox(u"reply", u"Answer", u"Type")}, {{u"Send", u"send", u"reply"}}),
                "Tealeaf.Chat"),
            S_OK);
  const standin::NotifyCall call = server_.NotifyCalls().back().call;
  EXPECT_EQ(call.actions, (std::vector<std::string>{"default", "Open", "send", "Send"}));
  EXPECT_TRUE(call.hints.empty());
  server_.Reply(server_.LastId(), "typed");
  server_.Activate(server_.LastId(), "send");
  ASSERT_TRUE(Eventually([&] { return !toast->Activations().empty(); }));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(toast->Activations(), (std::vector<PresentedRecorder::Activation>{{u"send", {}}}));
}

// Asked of the server at each call: inputs where it shows a reply field;
// without a server, Show's failure and its words.
TEST_F(InlineReplyServerTest, TheCapabilitiesAreTheServersOfTheMoment) {
  uint32_t capabilities = 77;
  EXPECT_EQ(GetToastCapabilities(&capabilities), S_OK);
  EXPECT_EQ(capabilities, static_cast<uint32_t>(BrevanoteCapabilityInputs));
  server_.Vanish();
  TestServer plain;
  std::string why;
  ASSERT_TRUE(Eventually([&] { return plain.Start(why); }, 5s)) << why;
  EXPECT_EQ(GetToastCapabilities(&capabilities), S_OK);
  EXPECT_EQ(capabilities, 0u);
  plain.Vanish();
  ASSERT_TRUE(
      Eventually([&] { return GetToastCapabilities(&capabilities) == standin::kNoNotificationServer; }));
  EXPECT_EQ(capabilities, 0u);
  char16_t words[256] = {};
  uint32_t length = 0;
  EXPECT_EQ(GetLastToastErrorText(words, 256, &length), S_OK);
  EXPECT_EQ(std::u16string(words).rfind(u"org.freedesktop.DBus.Error.ServiceUnknown", 0), 0u)
      << standin::Narrow(std::u16string(words));
}

// The registered icon goes as app_icon (a path as a file:// URI), beside
// the toast's own image as image-path; the desktop file as the
// "desktop-entry" hint, until an initialization without one (or with a
// size that does not reach it).
TEST_F(ExtendedServerTest, TheIdentitysIconAndDesktopFileGoWithItsToasts) {
  BrevanoteOptions options = handler_.Options(u"Kettle Shortcut");
  options.appUserModelId = u"Tealeaf.Kettle";
  options.iconPath = u"/opt/tea leaf/kettle.png";
  const auto notifiedAfter = [this](const BrevanoteOptions& initialized) {
    EXPECT_EQ(InitializeToastsWithOptions(&initialized), S_OK);
    BrevanoteToast toast = Rich(u"T", u"B");
    toast.imagePath = u"/tmp/tea.png";
    ShowRich(toast);
    return server_.NotifyCalls().back().call;
  };
  const std::string icon = "file:///opt/tea%20leaf/kettle.png";
  options.desktopEntry = u"tealeaf-kettle";
  standin::NotifyCall call = notifiedAfter(options);
  EXPECT_EQ(call.appIcon, icon);
  EXPECT_EQ(call.hints, (std::map<std::string, std::string>{{"desktop-entry", "tealeaf-kettle"},
                                                            {"image-path", "file:///tmp/tea.png"}}));
  options.size = BREVANOTE_OPTIONS_SIZE_V2;
  call = notifiedAfter(options);
  EXPECT_EQ(call.appIcon, icon) << "the registered icon stays";
  EXPECT_EQ(call.hints.count("desktop-entry"), 0u);
  options.size = sizeof(options);
  options.desktopEntry = nullptr;
  EXPECT_EQ(notifiedAfter(options).hints.count("desktop-entry"), 0u);
  // The shared identity has no icon of its own.
  EXPECT_EQ(notifiedAfter(handler_.Options(u"Shared Shortcut")).appIcon, "");
}

// The app logo wins app_icon over the identity's icon; image-path holds
// the image, else the hero; the priority wins over the scenario's urgency;
// a toast that never expires has expire_timeout 0, a reminder with a
// button, as it is without one.
TEST_F(ExtendedServerTest, PicturesPriorityAndNeverExpiringShapeTheNotifyCall) {
  BrevanoteOptions options = handler_.Options(u"Kettle Shortcut");
  options.appUserModelId = u"Tealeaf.Kettle";
  options.iconPath = u"/opt/kettle.png";
  ASSERT_EQ(InitializeToastsWithOptions(&options), S_OK);
  using Bytes = std::map<std::string, std::uint8_t>;
  const BrevanoteButton snooze{u"Snooze", u"snooze"};
  struct Case {
    const char* label;
    const char16_t* image;
    const char16_t* hero;
    const char16_t* logo;
    int32_t priority;
    int32_t scenario;
    std::int32_t expireTimeout;
    bool neverExpire;
    bool button;
    std::string appIcon;
    std::string imagePath; // empty: no hint
    Bytes urgency;
  };
  const std::string kettle = "file:///opt/kettle.png";
  const std::string logo = "file:///tmp/logo.png";
  const Case cases[] = {
      {"the identity's icon", nullptr, nullptr, nullptr, 0, 0, -1, false, false, kettle, "", {}},
      {"the logo as app_icon", nullptr, nullptr, u"/tmp/logo.png", 0, 0, -1, false, false, logo, "", {}},
      {"an icon theme's name as the logo and the hero",
       nullptr,
       u"weather-clear",
       u"dialog-information",
       0,
       0,
       -1,
       false,
       false,
       "dialog-information",
       "weather-clear",
       {}},
      {"a relative path",
       u"pics/tea.png",
       nullptr,
       nullptr,
       0,
       0,
       -1,
       false,
       false,
       kettle,
       "file://" + std::filesystem::current_path().string() + "/pics/tea.png",
       {}},
      {"the hero where there is no image",
       nullptr,
       u"/tmp/hero.png",
       u"/tmp/logo.png",
       0,
       0,
       -1,
       false,
       false,
       logo,
       "file:///tmp/hero.png",
       {}},
      {"the image wins over the hero",
       u"/tmp/tea.png",
       u"/tmp/hero.png",
       u"/tmp/logo.png",
       0,
       0,
       -1,
       false,
       false,
       logo,
       "file:///tmp/tea.png",
       {}},
      {"high", nullptr, nullptr, nullptr, BrevanotePriorityHigh, 0, -1, false, false, kettle, "",
       Bytes{{"urgency", 2}}},
      {"low over an alarm", nullptr, nullptr, nullptr, BrevanotePriorityLow, BrevanoteScenarioAlarm, 0, false,
       false, kettle, "", Bytes{{"urgency", 0}}},
      {"never expiring without a button", nullptr, nullptr, nullptr, 0, 0, 0, true, false, kettle, "", {}},
      {"never expiring with a button: a reminder", nullptr, nullptr, nullptr, 0, 0, 0, true, true, kettle, "",
       Bytes{{"urgency", 1}}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.label);
    BrevanoteToast toast = Rich(u"T", u"B");
    toast.imagePath = each.image;
    toast.heroImagePath = each.hero;
    toast.appLogoPath = each.logo;
    toast.priority = each.priority;
    toast.scenario = each.scenario;
    toast.neverExpire = each.neverExpire ? 1 : 0;
    if (each.button) {
      toast.buttons = &snooze;
      toast.buttonCount = 1;
    }
    ShowRich(toast);
    const standin::NotifyCall call = server_.NotifyCalls().back().call;
    EXPECT_EQ(call.appIcon, each.appIcon);
    EXPECT_EQ(call.hints.count("image-path") == 0 ? std::string() : call.hints.at("image-path"),
              each.imagePath);
    EXPECT_EQ(call.byteHints, each.urgency);
    EXPECT_EQ(call.expireTimeout, each.expireTimeout);
  }
}

// The second interface on dunst.
class ExtendedDunstTest : public DunstTest {
protected:
  void InitializeExtended() {
    const BrevanoteOptions options = handler_.Options(u"Brevanote Extended");
    ASSERT_EQ(InitializeToastsWithOptions(&options), S_OK);
  }
  bool Heard(const RecordedEvent& event) {
    return Eventually([&] {
      const auto events = handler_.Events();
      return std::find(events.begin(), events.end(), event) != events.end();
    });
  }
  RecordingHandler handler_;
};

TEST_F(ExtendedDunstTest, ButtonsReplacementRemovalAndExpiry) {
  InitializeExtended();
  const BrevanoteButton buttons[] = {{u"Reply", u"reply"}, {u"Mute", u"mute"}};
  BrevanoteToast toast = Rich(u"Download", u"10%");
  toast.tag = u"download";
  toast.launchArguments = u"open";
  toast.buttons = buttons;
  toast.buttonCount = 2;
  ToastId first = 0;
  ASSERT_EQ(ShowToastWithContent(&toast, &first), S_OK);
  ASSERT_TRUE(Eventually([] { return Displayed() == 1; }));
  toast.body = u"60%";
  ToastId second = 0;
  ASSERT_EQ(ShowToastWithContent(&toast, &second), S_OK);
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(Displayed(), 1) << "replaced in place";
  // dunst's action on a toast with a default action invokes it.
  ASSERT_EQ(std::system("dunstctl action 0"), 0);
  EXPECT_TRUE(Heard({second, ToastEventActivated, -1, 0, u"open"}));
  ASSERT_TRUE(Eventually([] { return Displayed() == 0; }));

  ToastId removed = 0;
  toast.tag = u"removed";
  ASSERT_EQ(ShowToastWithContent(&toast, &removed), S_OK);
  ASSERT_TRUE(Eventually([] { return Displayed() == 1; }));
  EXPECT_EQ(RemoveToast(removed), S_OK);
  EXPECT_TRUE(Heard({removed, ToastEventDismissed, BrevanoteDismissalApplicationHidden, 0, u""}));
  ASSERT_TRUE(Eventually([] { return Displayed() == 0; }));

  ToastId expiring = 0;
  toast.tag = u"expiring";
  toast.expiryMs = 700;
  ASSERT_EQ(ShowToastWithContent(&toast, &expiring), S_OK);
  EXPECT_TRUE(Heard({expiring, ToastEventDismissed, BrevanoteDismissalTimedOut, 0, u""}));
  EXPECT_EQ(handler_.Events().size(), 3u) << "nothing for the replaced toast";
  static_cast<void>(first);
}

// No bus, and the host did not ask for the terminal: toasts fail to show,
// the setting says why, and nothing is printed.
class NoServerTest : public DesktopTest {
protected:
  const char* Rig() const override { return "noserver"; }
};

TEST_F(NoServerTest, ToastsFailWithAClearCodeAndNothingIsPrinted) {
  const std::filesystem::path captured = profile_ / "stderr";
  const int saved = ::dup(2);
  const int file = ::open(captured.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
  ASSERT_GE(file, 0);
  ::dup2(file, 2);
  Initialize();
  ToastId id = 77;
  const HRESULT shown = ShowToast(u"T", u"B", nullptr, 0, &id);
  BrevanoteToast toast = Rich(u"T", u"B");
  const HRESULT rich = ShowToastWithContent(&toast, &id);
  int32_t setting = -1;
  const HRESULT asked = GetNotificationSetting(&setting);
  uint32_t capabilities = 0;
  const HRESULT capable = GetToastCapabilities(&capabilities);
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  ::close(file);
  EXPECT_EQ(shown, standin::kNoNotificationServer);
  EXPECT_EQ(rich, standin::kNoNotificationServer);
  EXPECT_EQ(asked, standin::kNoNotificationServer);
  EXPECT_EQ(capable, standin::kNoNotificationServer);
  EXPECT_EQ(id, 77u);
  EXPECT_EQ(std::filesystem::file_size(captured), 0u);
}

} // namespace
