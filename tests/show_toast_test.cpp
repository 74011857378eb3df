// ShowToast through the export and the stand-in: the platform steps in
// order, each step's failure, the ids, events racing the return, hiding,
// and the end of the handler.
#include "support/standin_fixture.h"

#include <algorithm>
#include <string>
#include <thread>

using standin::ScreenAction;
using standin::ToastEvent;

namespace {

constexpr HRESULT kRefused = static_cast<HRESULT>(0x80070005u);
constexpr ToastId kUntouched = 0xDEADBEEFu;
constexpr const WCHAR* kImage = WIDE("C:\\Pictures\\cat.png");
const std::string kAppId = "Zalvorink Lab.QRN.Toasts";

class ShowToastTest : public StandinTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    ASSERT_EQ(InitializeToasts(&host_, WIDE("Show Test")), S_OK);
    ForgetCalls();
  }

  static HRESULT Show(ToastId* id, const WCHAR* imagePath = nullptr, int32_t lifetime = 0) {
    return ShowToast(WIDE("Title"), WIDE("Body"), imagePath, lifetime, id);
  }

  static std::vector<ScreenAction> Hides() {
    std::vector<ScreenAction> hides;
    for (const ScreenAction& action : standin::ScreenLog()) {
      if (action.kind == ScreenAction::Hidden) {
        hides.push_back(action);
      }
    }
    return hides;
  }
};

TEST_F(ShowToastTest, MakesThePlatformCallsInOrderAndPutsTheDocumentOnScreen) {
  ToastId id = kUntouched;
  ASSERT_EQ(Show(&id, kImage), S_OK);

  const std::string reference = "WindowsCreateStringReference";
  const std::vector<std::string> appendText = {reference, "CreateTextNode", "QueryInterface", "AppendChild"};
  std::vector<std::string> expected = {reference, "RoGetActivationFactory", "GetTemplateContent",
                                       // the image source
                                       reference, "GetElementsByTagName", "Item", "get_Attributes", reference,
                                       "GetNamedItem"};
  expected.insert(expected.end(), appendText.begin(), appendText.end());
  // the title and the body
  expected.insert(expected.end(), {reference, "GetElementsByTagName", "Item"});
  expected.insert(expected.end(), appendText.begin(), appendText.end());
  expected.emplace_back("Item");
  expected.insert(expected.end(), appendText.begin(), appendText.end());
  // notifier, factory, toast; the three events registered before Show
  expected.insert(expected.end(),
                  {reference, "CreateToastNotifierWithId", reference, "RoGetActivationFactory",
                   "CreateToastNotification", "add_Activated", "add_Dismissed", "add_Failed", "Show"});
  EXPECT_EQ(Calls(), expected);

  const std::vector<ScreenAction> screen = standin::ScreenLog();
  ASSERT_EQ(screen.size(), 1u);
  EXPECT_EQ(screen[0].appId, kAppId);
  EXPECT_EQ(
      screen[0].xml,
      R"(<toast><visual><binding template="ToastImageAndText02"><image id="1" src="file:///C:\Pictures\cat.png"/><text id="1">Title</text><text id="2">Body</text></binding></visual></toast>)");
  EXPECT_EQ(standin::LatestShown()->RegistrationCount(), 3u);
  EXPECT_NE(id, kUntouched);
}

TEST_F(ShowToastTest, FailuresBeforeAnyHandlerUseNoId) {
  ToastId before = 0;
  ASSERT_EQ(Show(&before), S_OK);
  const std::u16string tooLong(252, u'p');
  struct Case {
    const char* label;
    const WCHAR* title;
    const WCHAR* body;
    const WCHAR* imagePath;
    HRESULT expected;
    bool nullOutId;
    bool anyCall;
  } const cases[] = {
      {"null outId", WIDE("T"), WIDE("B"), nullptr, E_INVALIDARG, true, false},
      {"null title", nullptr, WIDE("B"), nullptr, E_INVALIDARG, false, false},
      {"null body", WIDE("T"), nullptr, kImage, E_INVALIDARG, false, false},
      {"image path of 252 characters", WIDE("T"), WIDE("B"), tooLong.c_str(),
       static_cast<HRESULT>(0x8007007Au), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ForgetCalls();
    ToastId id = kUntouched;
    EXPECT_EQ(ShowToast(c.title, c.body, c.imagePath, 0, c.nullOutId ? nullptr : &id), c.expected);
    EXPECT_EQ(id, kUntouched);
    EXPECT_EQ(CountOf("Show"), 0u);
    EXPECT_EQ(CountOf("GetElementsByTagName"), 0u);
    if (!c.anyCall) {
      EXPECT_EQ(Calls(), std::vector<std::string>{});
    }
  }
  ToastId after = 0;
  ASSERT_EQ(Show(&after), S_OK);
  EXPECT_EQ(after, before + 1);
}

TEST_F(ShowToastTest, EachPlatformStepFailingReturnsItsCodeAndLeavesNothingBehind) {
  ToastId previous = 0;
  ASSERT_EQ(Show(&previous, kImage), S_OK);
  HideToast(previous);
  ForgetCalls();
  ASSERT_EQ(Show(&previous, kImage), S_OK);
  const std::vector<std::string> steps = Calls();
  HideToast(previous);
  // From the first registration on, the handler exists and its id is used up.
  const auto handlerStep =
      static_cast<std::size_t>(std::find(steps.begin(), steps.end(), "add_Activated") - steps.begin());
  ASSERT_LT(handlerStep, steps.size());

  for (std::size_t nth = 1; nth <= steps.size(); ++nth) {
    SCOPED_TRACE("step " + std::to_string(nth) + ", " + steps[nth - 1]);
    standin::ClearScreen();
    ForgetCalls();
    standin::FailCall(standin::kAnyOperation, nth, kRefused);
    ToastId id = kUntouched;
    EXPECT_EQ(Show(&id, kImage), kRefused);
    EXPECT_EQ(id, kUntouched);
    EXPECT_TRUE(standin::ScreenLog().empty()) << "nothing shown";
    EXPECT_EQ(standin::Live(), standin::Outstanding{}) << standin::Describe(standin::Live());

    standin::ClearFaults();
    ToastId next = 0;
    ASSERT_EQ(Show(&next, kImage), S_OK);
    EXPECT_EQ(next - previous, nth - 1 >= handlerStep ? 2u : 1u);
    HideToast(next);
    previous = next;
  }
}

TEST_F(ShowToastTest, LifetimeHasNoEffectAndIdsRiseByOne) {
  std::vector<ToastId> ids;
  std::vector<std::vector<std::string>> calls;
  std::vector<std::string> documents;
  for (const int32_t lifetime : {0, 1, static_cast<int32_t>(4294967295u)}) {
    SCOPED_TRACE(lifetime);
    ForgetCalls();
    ToastId id = kUntouched;
    ASSERT_EQ(Show(&id, kImage, lifetime), S_OK);
    ids.push_back(id);
    calls.push_back(Calls());
    documents.push_back(standin::LatestShown()->ContentXml());
  }
  EXPECT_EQ(ids, (std::vector<ToastId>{ids[0], ids[0] + 1, ids[0] + 2}));
  EXPECT_EQ(calls[1], calls[0]);
  EXPECT_EQ(calls[2], calls[0]);
  EXPECT_EQ(documents[1], documents[0]);
  EXPECT_EQ(documents[2], documents[0]);
}

TEST_F(ShowToastTest, AnEventDeliveredInsideShowCarriesTheIdShowToastReturns) {
  standin::SetShowHook([](standin::ToastNotification& toast) {
    const InterfaceRef<standin::ToastNotification> held(&toast);
    std::thread platform = standin::StartPlatformThread(
        [held] { held->Deliver(ToastEvent::Dismissed, winrt_toast::ToastDismissalReason_TimedOut); });
    platform.join();
  });
  ToastId id = kUntouched;
  ASSERT_EQ(Show(&id), S_OK);
  standin::SetShowHook(nullptr);
  EXPECT_EQ(host_.Events(), (std::vector<RecordingCallback::Event>{{id, ToastEventDismissed}}));

  // The entry recorded after the event stays until HideToast.
  const ScreenAction shown = standin::ScreenLog().front();
  ForgetCalls();
  HideToast(id);
  ASSERT_EQ(Hides().size(), 1u);
  EXPECT_EQ(Hides()[0].toast, shown.toast);
}

TEST_F(ShowToastTest, HideToastHidesTheSameToastOnceAndNeverAfterAnEvent) {
  ToastId id = 0;
  ASSERT_EQ(Show(&id), S_OK);
  const auto toast = standin::LatestShown();
  HideToast(id);
  ASSERT_EQ(Hides().size(), 1u);
  EXPECT_EQ(Hides()[0].toast, toast.Get());
  EXPECT_EQ(Hides()[0].appId, kAppId);
  ForgetCalls();
  HideToast(id);
  EXPECT_EQ(Calls(), std::vector<std::string>{}) << "the second time";

  ToastId activated = 0;
  ASSERT_EQ(Show(&activated), S_OK);
  standin::LatestShown()->Deliver(ToastEvent::Activated);
  EXPECT_EQ(host_.Events(), (std::vector<RecordingCallback::Event>{{activated, ToastEventActivated}}));
  ForgetCalls();
  HideToast(activated);
  EXPECT_EQ(Calls(), std::vector<std::string>{}) << "after an event";
  EXPECT_EQ(Hides().size(), 1u);
}

TEST_F(ShowToastTest, TheHandlerEndsWhenThePlatformReleasesTheToast) {
  ToastId id = 0;
  ASSERT_EQ(Show(&id), S_OK);
  IUnknown* const handler = standin::LatestShown()->AddRefActivatedHandler();
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(standin::Live().handlers, 3);

  HideToast(id); // the table and the screen let go; the toast releases its registrations
  EXPECT_EQ(standin::Live().handlers, 0);
  EXPECT_EQ(handler->Release(), 0u) << "ours was the last reference";
}

} // namespace
