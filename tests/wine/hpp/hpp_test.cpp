// brevanote.hpp in a Windows host under Wine: the program links Brevanote.dll
// through its import library, as a C++ host of the header does, and drives
// the stand-in service. On x86 the header's C handler is called __stdcall
// on the service's thread, and what the host's handler throws must not
// reach the DLL's frames (the process would end).
#include "brevanote.hpp"
#include "service/service_control.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Serves both as the code of a failed delivery and as the result of a refused show; Error::what()
// is expected to print it as 0x80070005.
constexpr BrevanoteHRESULT kRefused = BREVANOTE_HRESULT_OF(0x80070005UL);

std::vector<std::string> ScreenLog() {
  // The size asked for with a null buffer includes the terminator, which is cut off after the
  // second call. Writing through &text[0] also works before C++17, where data() is const.
  std::string text(StandinScreenLog(nullptr, 0), '\0');
  StandinScreenLog(&text[0], text.size());
  text.resize(text.size() - 1);
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// Events as the handler copied them, with the thread each came on.
class Heard {
public:
  // The event and its thread go in under one lock, so the same index in both vectors belongs to
  // the same delivery.
  void Add(const brevanote::Event& event) {
    const std::lock_guard<std::mutex> hold(mutex_);
    events_.push_back(event);
    threads_.push_back(GetCurrentThreadId());
  }
  std::vector<brevanote::Event> Events() const {
    const std::lock_guard<std::mutex> hold(mutex_);
    // The copy is made while the lock is held, so the caller can walk it while further events
    // arrive.
    return events_;
  }
  std::vector<DWORD> Threads() const {
    const std::lock_guard<std::mutex> hold(mutex_);
    return threads_;
  }

private:
  mutable std::mutex mutex_;
  std::vector<brevanote::Event> events_;
  std::vector<DWORD> threads_;
};

class HppTest : public ::testing::Test {
protected:
  // The DLL is linked, so there is nothing to load here. The settings key is made before a test
  // opens its session; RegCreateKeyExW opens it if it already exists.
  void SetUp() override {
    StandinReset();
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, BREVANOTE_SETTINGS_ROOT_KEY, 0, nullptr, 0, KEY_WRITE, nullptr,
                        &key, nullptr) == ERROR_SUCCESS) {
      RegCloseKey(key);
    }
  }
  void TearDown() override {
    // Sessions are locals of the test body and have ended by now, so a toast still on screen is
    // one that a session's end failed to hide. This is read before the reset, the live counts
    // after it.
    EXPECT_EQ(StandinOnScreen(), 0u);
    StandinReset();
    StandinCounts live{};
    StandinLive(&live);
    EXPECT_EQ(live.objects, 0) << "stand-in objects still alive";
    EXPECT_EQ(live.handlers, 0) << "module handlers still held";
  }

  brevanote::Options Recording() {
    // The handler captures this, so a session built from these options must end before the fixture
    // does. std::move lets the returned Options be moved out of the chained temporary.
    return std::move(brevanote::Options{L"Brevanote Hpp Test"}.onEvent(
        [this](const brevanote::Event& event) { heard_.Add(event); }));
  }

  Heard heard_;
};

TEST_F(HppTest, EventsComeThroughTheTrampolineWithTheirDetails) {
  // Each delivery goes to the latest toast, so showing and delivering alternate; events 0 to 3
  // then belong to clicked, replied, closed and failed in that order.
  brevanote::Session session{Recording()};
  const brevanote::ShownToast clicked = session.show(brevanote::Toast{L"Tea", u"is ready"}
                                                         .button(u"Send", L"send", u"reply")
                                                         .input(brevanote::Input::textBox("reply"))
                                                         .launchArguments("action=open"));
  // An activation of the toast itself, not its button: the event is expected to carry the launch
  // arguments, "action=open", rather than "send".
  ASSERT_EQ(StandinDeliverToLatest(StandinActivated, 0), 1);
  const brevanote::ShownToast replied = session.show(brevanote::Toast{L"Tea", u"is ready"}
                                                         .button(u"Send", L"send", u"reply")
                                                         .input(brevanote::Input::textBox("reply")));
  const wchar_t* const ids[] = {L"reply"};
  const wchar_t* const values[] = {L"on my way \u00E0 pied"};
  // The two arrays are parallel, and the final 1 is their length: input "reply" holds the typed
  // text, and "send" comes back as the event's arguments.
  ASSERT_EQ(StandinActivateLatestWithInputs(L"send", ids, values, 1), 1);
  const brevanote::ShownToast closed = session.show(brevanote::Toast{u"T", u"B"});
  // The second argument depends on the kind: a dismissal reason here, an error code for the
  // failure below.
  ASSERT_EQ(StandinDeliverToLatest(StandinDismissed, BrevanoteDismissalUserCanceled), 1);
  const brevanote::ShownToast failed = session.show(brevanote::Toast{u"T", u"B"});
  ASSERT_EQ(StandinDeliverToLatest(StandinFailed, kRefused), 1);

  const std::vector<brevanote::Event> events = heard_.Events();
  // This has to be an ASSERT, since the lines below index the vector up to 3.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].kind, ToastEventKind::Activated);
  EXPECT_EQ(events[0].toast, clicked);
  EXPECT_EQ(events[0].argumentsUtf8(), "action=open");
  EXPECT_EQ(events[1].toast, replied);
  EXPECT_EQ(events[1].arguments, u"send");
  EXPECT_EQ(events[1].input(u"reply"), std::u16string(u"on my way \u00E0 pied"));
  EXPECT_EQ(events[2].toast, closed);
  EXPECT_EQ(events[2].reason, brevanote::DismissalReason::UserCanceled);
  EXPECT_EQ(events[3].toast, failed);
  EXPECT_EQ(events[3].errorCode, kRefused);
  for (const DWORD thread : heard_.Threads()) {
    EXPECT_NE(thread, GetCurrentThreadId()) << "the service's own thread delivers";
  }
}

TEST_F(HppTest, WhatTheHandlerThrowsNeverReachesTheDll) {
  // A plain counter, read straight after the deliveries, so the test relies on each delivery
  // having finished with the handler when it returns.
  int caught = 0;
  brevanote::Session session{brevanote::Options{L"Brevanote Hpp Test"}
                                 .onEvent([](const brevanote::Event&) { throw std::runtime_error("host"); })
                                 .onHandlerError([&](const std::exception_ptr&) { ++caught; })};
  session.show(brevanote::Toast{u"T", u"B"});
  ASSERT_EQ(StandinDeliverToLatest(StandinActivated, 0), 1);
  // A second toast with another kind of event shows that one throwing handler does not stop later
  // events from reaching it; each throw counts once, giving 2.
  session.show(brevanote::Toast{u"T", u"B"});
  ASSERT_EQ(StandinDeliverToLatest(StandinDismissed, 0), 1);
  EXPECT_EQ(caught, 2);
}

TEST_F(HppTest, TheToastReachesTheServiceAndItsIdMovesAndRemovesIt) {
  {
    brevanote::Session session{Recording()};
    // One session is already open, so constructing a second must throw.
    EXPECT_THROW(brevanote::Session{Recording()}, brevanote::Error);
    // The title literal is split before its last "e" because e is a hex digit: unsplit, the escape
    // would run on as \x9Fe instead of ending at the byte 9F. The expected text below is split for
    // the same reason.
    const brevanote::ShownToast shown =
        session.show(brevanote::Toast{"Gr\xC3\xBC\xC3\x9F"
                                      "e",
                                      L"10%"}
                         .tag(u"download")
                         .attribution(std::wstring(L"via Wine"))
                         .priority(brevanote::Priority::High)
                         .transient()
                         .expiry(std::chrono::minutes(1))
                         .progress(brevanote::Progress{0.1}.status(u"Loading")));
    // High priority is expected to reach the service as 1, and transient() as the
    // expires-on-reboot flag.
    EXPECT_EQ(StandinLatestPriority(), 1);
    EXPECT_EQ(StandinLatestExpiresOnReboot(), 1);
    std::vector<std::string> log = ScreenLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("<text>Gr\xC3\xBC\xC3\x9F"
                          "e</text><text>10%</text>"),
              std::string::npos)
        << log[0];
    EXPECT_NE(log[0].find("<text placement=\"attribution\">via Wine</text>"), std::string::npos) << log[0];

    EXPECT_TRUE(shown.updateProgress(brevanote::Progress{0.6}.valueText(u"6/10").status(u"Loading")));
    log = ScreenLog();
    ASSERT_EQ(log.size(), 2u);
    // rfind with position 0 can match only at the start, so this is a prefix test. The update adds
    // a second log line and leaves the first in place.
    EXPECT_EQ(log[1].rfind("updated 1 ", 0), 0u) << log[1];
    EXPECT_NE(log[1].find("0.6|6/10|Loading|"), std::string::npos) << log[1];
    // With this result the update is reported as false, not as an exception. It is set back to 0
    // so that later steps are unaffected.
    StandinSetUpdateResult(2);
    EXPECT_FALSE(shown.updateProgress(brevanote::Progress{0.7}));
    StandinSetUpdateResult(0);

    StandinRefuseShows(kRefused, L"the service refused it");
    try {
      session.show(brevanote::Toast{u"T", u"B"});
      // Reached only if show() did not throw.
      ADD_FAILURE() << "no Error";
    } catch (const brevanote::Error& error) {
      EXPECT_EQ(error.code(), kRefused);
      EXPECT_EQ(error.platformText(), u"the service refused it");
      EXPECT_STREQ(error.what(), "ShowToastWithContent failed (0x80070005): the service refused it");
    }
    // Lifts the refusal; otherwise the show near the end of this block would throw too.
    StandinRefuseShows(0, nullptr);

    // The refused toast never counted as shown, so removing this one leaves both the screen and
    // the history empty.
    shown.remove();
    EXPECT_EQ(StandinOnScreen(), 0u);
    EXPECT_EQ(StandinInHistory(), 0u);
    // Left on screen on purpose, so that the session's end has something to hide.
    session.show(brevanote::Toast{u"T", u"B"});
    EXPECT_EQ(StandinOnScreen(), 1u);
  }
  // The session's end hid it.
  EXPECT_EQ(StandinOnScreen(), 0u);
}

TEST_F(HppTest, TheQueriesAnswerAsTheService) {
  brevanote::Session session{Recording()};
  // Set while the session is already open, so the query has to answer with the service's current
  // setting. The query functions are free functions and take no session argument.
  StandinSetSetting(BrevanoteNotificationsDisabledForUser);
  EXPECT_EQ(brevanote::notificationSetting(), brevanote::NotificationSetting::DisabledForUser);
  EXPECT_TRUE(brevanote::capabilities().inputs);
  EXPECT_FALSE(brevanote::isLaunchedByToast());
  StandinSetVisibility(1, 1, 1);
  EXPECT_TRUE(brevanote::isMetroMode());
}

} // namespace
