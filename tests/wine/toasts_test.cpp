// Toasts through the real DLL: content as the platform receives it, events
// from a platform thread, hiding, teardown order, re-entrancy and failure
// codes passed through unchanged.
#include "host.h"

#include "service/service_control.h"

#include <string>

namespace {

const std::string kAppId = "Zalvorink Lab.QRN.Toasts";

class ToastsTest : public HostTest {
protected:
  void SetUp() override {
    HostTest::SetUp();
    Initialize();
  }

  ToastId Show(const wchar_t* title = L"Title", const wchar_t* body = L"Body") {
    ToastId id = 0;
    EXPECT_EQ(Module().ShowToast(title, body, nullptr, 0, &id), S_OK);
    return id;
  }

  // The screen log's lines that start with `kind`.
  static std::vector<std::string> Lines(const std::string& kind) {
    std::vector<std::string> lines;
    for (const std::string& line : ScreenLog()) {
      if (line.compare(0, kind.size() + 1, kind + " ") == 0) {
        lines.push_back(line);
      }
    }
    return lines;
  }
};

TEST_F(ToastsTest, TheContentReachesThePlatformWholeForBothTemplates) {
  struct Case {
    const char* label;
    const wchar_t* image;
    std::string xml;
  } const cases[] = {
      {"text only", nullptr,
       R"(<toast><visual><binding template="ToastText02"><text id="1">Tea &amp; cake</text>)"
       R"(<text id="2">&lt;ready&gt; in 5</text></binding></visual></toast>)"},
      {"empty image path", L"",
       R"(<toast><visual><binding template="ToastText02"><text id="1">Tea &amp; cake</text>)"
       R"(<text id="2">&lt;ready&gt; in 5</text></binding></visual></toast>)"},
      {"with image", L"C:\\pictures\\cup.png",
       R"(<toast><visual><binding template="ToastImageAndText02"><image id="1" src="file:///C:\pictures\cup.png"/>)"
       R"(<text id="1">Tea &amp; cake</text><text id="2">&lt;ready&gt; in 5</text></binding></visual></toast>)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    StandinReset();
    ToastId id = 0;
    ASSERT_EQ(Module().ShowToast(L"Tea & cake", L"<ready> in 5", c.image, 4000, &id), S_OK);
    EXPECT_EQ(ScreenLog(), std::vector<std::string>{"shown 1 " + kAppId + " " + c.xml});
    Module().HideToast(id);
  }
}

TEST_F(ToastsTest, EventsFromAPlatformThreadReachOnToastEventWithTheirIds) {
  struct Case {
    const char* label;
    int event;
    int32_t kind;
  } const cases[] = {
      {"activated", StandinActivated, ToastEventActivated},
      {"dismissed", StandinDismissed, ToastEventDismissed},
      {"failed", StandinFailed, ToastEventFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::size_t before = host_.Events().size();
    const ToastId id = Show();
    ASSERT_EQ(StandinDeliverToLatest(c.event, c.event == StandinFailed ? static_cast<long>(0x80070490) : 2),
              1);
    const auto events = host_.Events();
    ASSERT_EQ(events.size(), before + 1);
    EXPECT_EQ(events.back().id, id);
    EXPECT_EQ(events.back().kind, c.kind);
    EXPECT_NE(events.back().thread, GetCurrentThreadId());
    // The event took the toast off the record: hiding it calls nothing.
    const std::size_t hides = CountOf(CallLog(), "Hide");
    Module().HideToast(id);
    EXPECT_EQ(CountOf(CallLog(), "Hide"), hides);
  }
}

TEST_F(ToastsTest, AnEventDuringShowCarriesTheIdThatShowToastReturns) {
  StandinDeliverOnShow(StandinActivated);
  const ToastId id = Show();
  StandinDeliverOnShow(-1);
  const auto events = host_.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].id, id);
}

TEST_F(ToastsTest, IdsAscendAndHidingTakesExactlyThatToastDown) {
  const ToastId first = Show(L"First");
  const ToastId second = Show(L"Second");
  EXPECT_EQ(second, first + 1);
  Module().HideToast(first);
  Module().HideToast(first);
  EXPECT_EQ(Lines("hidden"), std::vector<std::string>{"hidden 1 " + kAppId});
  EXPECT_EQ(StandinOnScreen(), 1u);
}

TEST_F(ToastsTest, UnInitializeHidesInIdOrderAndLaterEventsReachNobody) {
  Show(L"One");
  Show(L"Two");
  Show(L"Three");
  ASSERT_EQ(StandinHoldLatest(), 1);
  Module().UnInitializeToasts();
  EXPECT_EQ(Lines("hidden"),
            (std::vector<std::string>{"hidden 1 " + kAppId, "hidden 2 " + kAppId, "hidden 3 " + kAppId}));
  ASSERT_EQ(StandinDeliverToHeld(StandinActivated, 0), 1);
  EXPECT_TRUE(host_.Events().empty());
}

TEST_F(ToastsTest, OnToastEventMayHideAnotherToastOnTheDeliveringThread) {
  const ToastId other = Show(L"Other");
  const ToastId clicked = Show(L"Clicked");
  const Exports& exports = Module();
  host_.SetReaction([&exports, other](ToastId, int32_t) { exports.HideToast(other); });
  ASSERT_EQ(StandinDeliverToLatest(StandinActivated, 0), 1);
  host_.SetReaction(nullptr);
  ASSERT_EQ(host_.Events().size(), 1u);
  EXPECT_EQ(host_.Events()[0].id, clicked);
  EXPECT_EQ(Lines("hidden"), std::vector<std::string>{"hidden 1 " + kAppId});
  EXPECT_EQ(StandinOnScreen(), 0u);
}

TEST_F(ToastsTest, PlatformFailuresComeBackUnchangedAndLeaveTheIdVariableAlone) {
  struct Case {
    const char* operation;
    long hr;
  } const cases[] = {
      {"RoGetActivationFactory", static_cast<long>(0x8000000E)},
      {"GetTemplateContent", static_cast<long>(0x8007000E)},
      {"CreateToastNotifierWithId", static_cast<long>(0x80070005)},
      {"CreateToastNotification", static_cast<long>(0x80004005)},
      {"add_Failed", static_cast<long>(0x80070490)},
      {"Show", static_cast<long>(0x803E0105)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    StandinReset();
    StandinFailCall(c.operation, 1, c.hr, 0);
    ToastId id = 77;
    EXPECT_EQ(Module().ShowToast(L"Title", L"Body", nullptr, 0, &id), static_cast<HRESULT>(c.hr));
    EXPECT_EQ(id, 77u);
    EXPECT_EQ(StandinOnScreen(), 0u);
  }
  // A failed hide is swallowed and the toast forgotten all the same.
  StandinReset();
  const ToastId id = Show();
  StandinFailCall("Hide", 1, static_cast<long>(0x80070005), 0);
  Module().HideToast(id);
  const std::size_t creations = CountOf(CallLog(), "CreateToastNotifierWithId");
  Module().HideToast(id);
  EXPECT_EQ(CountOf(CallLog(), "CreateToastNotifierWithId"), creations);
  StandinReset(); // takes the toast that stayed on screen away
}

TEST_F(ToastsTest, AnImagePathLongerThan251CharactersIsRefused) {
  const std::wstring path(252, L'a');
  ToastId id = 5;
  EXPECT_EQ(Module().ShowToast(L"Title", L"Body", path.c_str(), 0, &id), static_cast<HRESULT>(0x8007007A));
  EXPECT_EQ(id, 5u);
  EXPECT_EQ(StandinOnScreen(), 0u);
}

} // namespace
