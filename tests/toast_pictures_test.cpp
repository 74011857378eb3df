// The fourth version's pictures, priority and never-expire: the rules and
// the cut sizes, the ToastGeneric images and scenario, the priority on the
// toast (and none where the platform lacks the interface), and what the
// stand-in's view hands the presenters.
#include "support/standin_fixture.h"
#include "support/test_screen.h"
#include "toast/generic_toast_content.h"

#include <cstddef>
#include <string>
#include <vector>

using standin::ToastNotification;
using winrt_toast::ToastNotificationPriority_Default;
using winrt_toast::ToastNotificationPriority_High;

namespace {

// The literal is unsigned, so it is cast to the signed HRESULT that ToastException::Result is
// compared with, by way of its decimal text.
constexpr HRESULT kInsufficientBuffer = static_cast<HRESULT>(0x8007007Au);
// A toast holds only a pointer to its buttons, so this one lives for the whole program and no case
// has to keep it alive.
const BrevanoteButton kButton{WIDE("Snooze"), WIDE("snooze")};

TEST(ToastPicturesCheck, EachRuleRefusesOnce) {
  // 251 characters are the longest picture path accepted and 252 the first refused. Both strings
  // are declared before the cases, which keep bare pointers into them.
  const std::u16string longest(251, u'p');
  const std::u16string tooLong(252, u'p');
  struct Case {
    const char* label;
    const WCHAR* hero;
    const WCHAR* logo;
    HRESULT hr;
    int32_t priority;
    int32_t neverExpire;
    uint32_t expiryMs;
  };
  // A refused row breaks one rule and leaves the rest valid, so the result can be put down to the
  // field its label names. Never expiring passes in the first row and an expiration of 1000 ms in
  // the last, which leaves their combination as what is refused.
  const Case cases[] = {
      {"pictures of 251 characters, high, never expiring", longest.c_str(), longest.c_str(), S_OK,
       BrevanotePriorityHigh, 1, 0},
      {"empty pictures and a low priority", u"", u"", S_OK, BrevanotePriorityLow, 0, 0},
      {"a hero of 252 characters", tooLong.c_str(), nullptr, E_INVALIDARG, 0, 0, 0},
      {"an app logo of 252 characters", nullptr, tooLong.c_str(), E_INVALIDARG, 0, 0, 0},
      {"a priority below Default", nullptr, nullptr, E_INVALIDARG, -1, 0, 0},
      {"a priority above High", nullptr, nullptr, E_INVALIDARG, 3, 0, 0},
      {"never expiring with an expiration", nullptr, nullptr, E_INVALIDARG, 0, 1, 1000},
      {"an expiration alone", nullptr, nullptr, S_OK, 0, 0, 1000},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.label);
    BrevanoteToast toast = PlainToastContent();
    toast.heroImagePath = each.hero;
    toast.appLogoPath = each.logo;
    toast.priority = each.priority;
    toast.neverExpire = each.neverExpire;
    toast.expiryMs = each.expiryMs;
    EXPECT_EQ(CheckToastContent(toast), each.hr);
  }
}

// ToastOfThisVersion must take from the host just the fields that its size covers to the last byte
// and leave the others null or zero. CheckToastContent then judges that result, so a stray field
// would show twice: in its own flag and as an unexpected E_INVALIDARG.
TEST(ToastPicturesCheck, AFieldTheSizeDoesNotCoverWholeIsAbsent) {
  // Whatever lies past a shorter host's struct breaks every rule here.
  const std::u16string tooLong(252, u'p');
  BrevanoteToast host = PlainToastContent();
  host.expiryMs = 1000;
  host.heroImagePath = tooLong.c_str();
  host.appLogoPath = tooLong.c_str();
  host.appLogoCircle = 1;
  host.priority = 7;
  host.neverExpire = 1;
  // The first byte past a field. A field of 8 bytes at offset 100 ends at 108: a size of 108
  // covers it whole, while 107 cuts off its last byte and must leave it out.
  const auto endOf = [](std::size_t offset, std::size_t size) { return offset + size; };
  // The sizes rise through the struct, so a flag once true stays true in the rows below. The logo
  // and its circle turn on in the same row, because the row before stops one byte short of the
  // logo's pointer.
  struct Case {
    std::size_t size;
    bool hero, logo, circle, priority, neverExpire;
  } const cases[] = {
      {BREVANOTE_TOAST_SIZE_V3, false, false, false, false, false},
      {endOf(offsetof(BrevanoteToast, heroImagePath), sizeof(void*)) - 1, false, false, false, false, false},
      {endOf(offsetof(BrevanoteToast, heroImagePath), sizeof(void*)), true, false, false, false, false},
      {endOf(offsetof(BrevanoteToast, appLogoPath), sizeof(void*)) - 1, true, false, false, false, false},
      {endOf(offsetof(BrevanoteToast, appLogoCircle), 4), true, true, true, false, false},
      {endOf(offsetof(BrevanoteToast, priority), 4) - 1, true, true, true, false, false},
      {endOf(offsetof(BrevanoteToast, priority), 4), true, true, true, true, false},
      {endOf(offsetof(BrevanoteToast, neverExpire), 4) - 1, true, true, true, true, false},
      {endOf(offsetof(BrevanoteToast, neverExpire), 4), true, true, true, true, true},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.size);
    // Only the declared size changes between rows. The memory behind it keeps its values, as a
    // reader that ignored the size would reveal.
    host.size = static_cast<uint32_t>(each.size);
    const BrevanoteToast read = ToastOfThisVersion(host);
    EXPECT_EQ(read.heroImagePath != nullptr, each.hero);
    EXPECT_EQ(read.appLogoPath != nullptr, each.logo);
    EXPECT_EQ(read.appLogoCircle != 0, each.circle);
    EXPECT_EQ(read.priority != 0, each.priority);
    EXPECT_EQ(read.neverExpire != 0, each.neverExpire);
    // The circle is left out because no row has it without the logo, which is refused already. The
    // expiration of 1000 ms is valid until neverExpire is read beside it, so the first rows give
    // S_OK.
    const bool refused = each.hero || each.logo || each.priority || each.neverExpire;
    EXPECT_EQ(CheckToastContent(read), refused ? E_INVALIDARG : S_OK);
  }
}

class ToastPicturesTest : public StandinTest {
protected:
  // The base comes first, then the module. Forgetting the calls last means that a count in a test
  // starts after initialization, and an expected count of zero is not spoiled by it.
  void SetUp() override {
    StandinTest::SetUp();
    ASSERT_EQ(InitializeToasts(&host_, WIDE("Pictures Test")), S_OK);
    ForgetCalls();
  }

  // Builds the document directly, without showing it or going through CheckToastContent. A raised
  // failure becomes text, so it appears as a plain mismatch in a table of documents. An expected
  // text must use the same cast to unsigned long, since the digits of a negative HRESULT depend on
  // that type's width.
  static std::string Xml(const BrevanoteToast& toast) {
    try {
      return standin::SerializeDocument(BuildGenericToastContent(toast).Get());
    } catch (const ToastException& failure) {
      return "raised " + std::to_string(static_cast<unsigned long>(failure.Result()));
    }
  }

  // Uses EXPECT because the ASSERT macros return without a value and cannot stand in a function
  // that returns one. A failed show is therefore reported, and the function still returns.
  static InterfaceRef<ToastNotification> Show(const BrevanoteToast& toast) {
    ToastId id = 0;
    EXPECT_EQ(ShowToastWithContent(&toast, &id), S_OK);
    return standin::LatestShown();
  }
};

// The images stand before the two texts, and what follows the visual, such as the actions, goes in
// last. Attributes bring their own leading space, so an empty string leaves a bare toast element.
std::string Generic(const std::string& toastAttributes, const std::string& images,
                    const std::string& after = "") {
  return "<toast" + toastAttributes + R"(><visual><binding template="ToastGeneric">)" + images +
         "<text>Title</text><text>Body</text></binding></visual>" + after + "</toast>";
}

TEST_F(ToastPicturesTest, ThePicturesAndTheScenarioOfAToastThatStays) {
  // The logo is left without its closing characters so that a row can add the crop hint before
  // them. The hero is complete as it stands.
  const std::string logo = R"(<image placement="appLogoOverride" src="file:///C:\logo.png")";
  const std::string hero = R"(<image placement="hero" src="file:///C:\hero.png"/>)";
  const std::string actions = R"(<actions><action content="Snooze" arguments="snooze"/></actions>)";
  struct Case {
    const char* label;
    const WCHAR* image;
    const WCHAR* logo;
    int32_t circle;
    const WCHAR* hero;
    int32_t neverExpire;
    int32_t scenario;
    bool button;
    std::string xml;
  };
  // The expected order is inline image, logo, hero. An image takes the appLogoOverride place only
  // while no logo claims it. With neverExpire at 1 and scenario at 0, a button yields the reminder
  // scenario; without a button no scenario attribute is written.
  const std::vector<Case> cases = {
      {"a hero", nullptr, nullptr, 0, u"C:\\hero.png", 0, 0, false, Generic("", hero)},
      {"an app logo", nullptr, u"C:\\logo.png", 0, nullptr, 0, 0, false, Generic("", logo + "/>")},
      {"an app logo in a circle", nullptr, u"C:\\logo.png", 1, nullptr, 0, 0, false,
       Generic("", logo + R"( hint-crop="circle"/>)")},
      {"a circle without a logo is nothing", nullptr, nullptr, 1, nullptr, 0, 0, false, Generic("", "")},
      {"the image keeps its place without a logo", u"C:\\image.png", nullptr, 0, u"C:\\hero.png", 0, 0, false,
       Generic("", R"(<image placement="appLogoOverride" src="file:///C:\image.png"/>)" + hero)},
      {"beside a logo the image goes inline", u"C:\\image.png", u"C:\\logo.png", 0, u"C:\\hero.png", 0, 0,
       false, Generic("", R"(<image src="file:///C:\image.png"/>)" + logo + "/>" + hero)},
      {"never expiring with a button: a reminder", nullptr, nullptr, 0, nullptr, 1, 0, true,
       Generic(R"( scenario="reminder")", "", actions)},
      {"never expiring without a button: as it is", nullptr, nullptr, 0, nullptr, 1, 0, false,
       Generic("", "")},
      {"the host's scenario wins", nullptr, nullptr, 0, nullptr, 1, BrevanoteScenarioAlarm, true,
       Generic(R"( scenario="alarm")", "", actions)},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.label);
    BrevanoteToast toast = PlainToastContent();
    toast.imagePath = each.image;
    toast.appLogoPath = each.logo;
    toast.appLogoCircle = each.circle;
    toast.heroImagePath = each.hero;
    toast.neverExpire = each.neverExpire;
    toast.scenario = each.scenario;
    if (each.button) {
      toast.buttons = &kButton;
      toast.buttonCount = 1;
    }
    EXPECT_EQ(Xml(toast), each.xml);
  }
}

TEST_F(ToastPicturesTest, APictureTooLongForTheUrlIsRefusedBeforeAnyDocumentIsMade) {
  const std::u16string tooLong(252, u'p');
  BrevanoteToast toast = PlainToastContent();
  toast.heroImagePath = tooLong.c_str();
  // The builder has to keep the length limit itself, with a code of its own: the same 252
  // characters give E_INVALIDARG in CheckToastContent, which this path does not pass.
  EXPECT_EQ(Xml(toast), "raised " + std::to_string(static_cast<unsigned long>(kInsufficientBuffer)));
  EXPECT_EQ(CountOf("RoActivateInstance"), 0U);
}

TEST_F(ToastPicturesTest, AHighPriorityIsSetWhereThePlatformHasIt) {
  BrevanoteToast toast = PlainToastContent();
  toast.priority = BrevanotePriorityHigh;
  EXPECT_EQ(Show(toast)->Priority(), ToastNotificationPriority_High);
  EXPECT_TRUE(standin::LatestShown()->Content().highPriority);
  // Low and Default leave Windows' own; no query is made for them.
  for (const int32_t priority : {BrevanotePriorityDefault, BrevanotePriorityLow}) {
    SCOPED_TRACE(priority);
    toast.priority = priority;
    ForgetCalls();
    const InterfaceRef<ToastNotification> shown = Show(toast);
    EXPECT_EQ(shown->Priority(), ToastNotificationPriority_Default);
    EXPECT_EQ(CountOf("put_Priority"), 0U);
    // A low priority reaches the presenters through the view alone: the toast's own Priority stays
    // Default, just as for a toast that asked for nothing.
    EXPECT_EQ(shown->Content().lowPriority, priority == BrevanotePriorityLow);
  }
  // Before Windows 10 1703 the toast has no IToastNotification4: it is
  // shown with the default priority and no error. The query is the last
  // before put_Priority.
  toast.priority = BrevanotePriorityHigh;
  // This show only measures. If its calls were two queries and then put_Priority, the count is 2,
  // and the second query of the next show is the one to fail. That works because showing the same
  // toast again makes the same calls.
  ForgetCalls();
  Show(toast);
  const std::vector<std::string> calls = Calls();
  const auto put = std::find(calls.begin(), calls.end(), "put_Priority");
  ASSERT_NE(put, calls.end());
  const auto queries = static_cast<std::size_t>(std::count(calls.begin(), put, "QueryInterface"));
  standin::FailCall("QueryInterface", queries, E_NOINTERFACE);
  EXPECT_EQ(Show(toast)->Priority(), ToastNotificationPriority_Default);
  // Any other failure of the query or the call is the toast's failure.
  for (const char* operation : {"QueryInterface", "put_Priority"}) {
    SCOPED_TRACE(operation);
    constexpr auto kRefused = static_cast<HRESULT>(0x80070005u);
    // The call to set the priority is failed the first time it is made, while the query needs its
    // measured position, or an unrelated query would fail instead. The code differs from
    // E_NOINTERFACE and must come back unchanged.
    standin::FailCall(operation, operation == std::string("put_Priority") ? 1 : queries, kRefused);
    ToastId id = 0;
    EXPECT_EQ(ShowToastWithContent(&toast, &id), kRefused);
  }
  standin::ClearFaults();
}

TEST_F(ToastPicturesTest, TheViewHandsThePresentersThePicturesAndNeverExpiring) {
  BrevanoteToast toast = PlainToastContent();
  toast.imagePath = WIDE("/pics/image.png");
  toast.heroImagePath = WIDE("/pics/hero.png");
  toast.appLogoPath = WIDE("/pics/logo.png");
  toast.appLogoCircle = 1;
  toast.neverExpire = 1;
  standin::ContentView view = Show(toast)->Content();
  EXPECT_EQ(view.image, u"file:////pics/image.png");
  EXPECT_EQ(view.heroImage, u"file:////pics/hero.png");
  EXPECT_EQ(view.appLogo, u"file:////pics/logo.png");
  EXPECT_TRUE(view.appLogoCircle);
  EXPECT_TRUE(view.neverExpires);
  EXPECT_EQ(view.expiresAt, 0);
  // A logo alone is no image, and an image alone no logo.
  toast.imagePath = nullptr;
  // The same struct is shown again, so the flag has to be reset along with the image. The logo and
  // hero stay set.
  toast.neverExpire = 0;
  view = Show(toast)->Content();
  EXPECT_EQ(view.image, u"");
  EXPECT_EQ(view.appLogo, u"file:////pics/logo.png");
  EXPECT_FALSE(view.neverExpires);
  toast.imagePath = WIDE("/pics/image.png");
  toast.appLogoPath = nullptr;
  view = Show(toast)->Content();
  // In the document an image without a logo has the same placement as a logo, so the placement
  // alone cannot tell the view which of the two it was given.
  EXPECT_EQ(view.image, u"file:////pics/image.png");
  EXPECT_EQ(view.appLogo, u"");
  // The hints' own failure is the toast's.
  constexpr auto kRefused = static_cast<HRESULT>(0x80070005u);
  toast.priority = BrevanotePriorityLow;
  // Unlike a missing priority interface, which is tolerated, a failure here has to reach the
  // caller with its own code.
  standin::FailCall("SetToastDesktopHints", 1, kRefused);
  ToastId id = 0;
  EXPECT_EQ(ShowToastWithContent(&toast, &id), kRefused);
  standin::ClearFaults();
}

} // namespace
