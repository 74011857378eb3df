// The second interface through its exports and the stand-in: options and
// shortcut policies, rich toasts with tag, group and expiration, events
// with reasons, codes and arguments, replacement, removal from the screen
// and the history, and the notification setting.
#include "platform/standin/utf8.h"
#include "support/recording_handler.h"
#include "support/standin_fixture.h"
#include "support/test_screen.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>

using standin::ToastEvent;
using standin::ToastNotification;

namespace {

constexpr HRESULT kRefused = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT kFileNotFound = static_cast<HRESULT>(0x80070002u);
// Put into an id before a call, so that a call which must not write its result can be told from
// one that did.
constexpr ToastId kUntouched = 0xDEADBEEFu;
const std::string kAppId = "Zalvorink Lab.QRN.Toasts";

// Zeroing the struct leaves the optional fields absent, so a test sets just the ones it is about.
// The struct holds bare pointers: a string passed in must outlive the toast's use, which literals
// do.
BrevanoteToast Content(const WCHAR* title = WIDE("Title"), const WCHAR* body = WIDE("Body")) {
  BrevanoteToast toast{};
  toast.size = sizeof(toast);
  toast.title = title;
  toast.body = body;
  return toast;
}

// Counts in units of 100 ns, the same scale ExpiresAt is compared on. The high half is widened to
// 64 bits before the shift, since shifting a 32-bit value by 32 is undefined.
INT64 NowTicks() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  return static_cast<INT64>((static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
}

class ExtendedInterfaceTest : public StandinTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    const BrevanoteOptions options = handler_.Options(WIDE("Extended Test"));
    ASSERT_EQ(InitializeToastsWithOptions(&options), S_OK);
    ForgetCalls();
  }

  // Takes a copy, but the strings and buttons it points to stay the caller's. EXPECT is used
  // because ASSERT cannot leave a function that returns a value; a failed show is recorded and the
  // test goes on with whatever id holds.
  static ToastId Show(BrevanoteToast toast) {
    ToastId id = kUntouched;
    EXPECT_EQ(ShowToastWithContent(&toast, &id), S_OK);
    return id;
  }

  // The toast on screen that the last Show put there.
  static InterfaceRef<ToastNotification> Latest() { return standin::LatestShown(); }
  static std::vector<InterfaceRef<ToastNotification>> History() { return standin::History(kAppId); }

  // GoogleTest builds a new fixture for each test, so the list of recorded events starts empty
  // every time.
  RecordingHandler handler_;
};

// Each case starts from options that are valid and spoils them in one respect, so the refusal can
// come from nothing else.
TEST_F(ExtendedInterfaceTest, OptionsAreCheckedBeforeAnythingHappens) {
  struct Case {
    const char* label;
    void (*change)(BrevanoteOptions&);
  } const cases[] = {
      {"a size smaller than the first version",
       [](BrevanoteOptions& o) { o.size = BREVANOTE_OPTIONS_SIZE_V1 - 1; }},
      {"a size of zero", [](BrevanoteOptions& o) { o.size = 0; }},
      {"an unknown policy", [](BrevanoteOptions& o) { o.shortcutPolicy = 3; }},
      {"a negative policy", [](BrevanoteOptions& o) { o.shortcutPolicy = -1; }},
      {"create without a name", [](BrevanoteOptions& o) { o.shortcutName = nullptr; }},
      {"create with an empty name", [](BrevanoteOptions& o) { o.shortcutName = WIDE(""); }},
      {"require without a name",
       [](BrevanoteOptions& o) {
         o.shortcutPolicy = BrevanoteShortcutRequireExisting;
         o.shortcutName = nullptr;
       }},
  };
  // Undoes the fixture's initialization, so the refusals are checked on a module that is not set
  // up.
  UnInitializeToasts();
  standin::EndThreadRuntime();
  EXPECT_EQ(InitializeToastsWithOptions(nullptr), E_INVALIDARG);
  for (const Case& each : cases) {
    SCOPED_TRACE(each.label);
    ForgetCalls();
    BrevanoteOptions options = handler_.Options(WIDE("Checked"));
    each.change(options);
    EXPECT_EQ(InitializeToastsWithOptions(&options), E_INVALIDARG);
    EXPECT_EQ(Calls(), std::vector<std::string>{});
  }
  // No accepted call uses the name "Checked", so a shortcut of that name could only come from one
  // of the refused ones.
  EXPECT_FALSE(
      std::filesystem::exists(AppDataFolder() + "/Microsoft/Windows/Start Menu/Programs/Checked.lnk"));
}

TEST_F(ExtendedInterfaceTest, TheShortcutPolicyDecidesWhatIsWrittenAndWhatIsRequired) {
  const std::string programs = AppDataFolder() + "/Microsoft/Windows/Start Menu/Programs/";
  // Create: as InitializeToasts does.
  EXPECT_TRUE(std::filesystem::exists(programs + "Extended Test.lnk"));

  ForgetCalls();
  // A null name is fine under this policy, while the same null is refused when the shortcut is to
  // be created.
  BrevanoteOptions none = handler_.Options(nullptr, BrevanoteShortcutNone);
  EXPECT_EQ(InitializeToastsWithOptions(&none), S_OK);
  // The counts are unsigned, so a sum of zero means that each of the three is zero: no shortcut
  // object, no registry key opened, no folder looked up.
  EXPECT_EQ(CountOf("CoCreateInstance") + CountOf("RegOpenKeyW") + CountOf("GetEnvironmentVariableW"), 0U);

  BrevanoteOptions missing = handler_.Options(WIDE("Installed By Host"), BrevanoteShortcutRequireExisting);
  ForgetCalls();
  // With the file absent the call fails and must not repair the situation: it neither creates the
  // shortcut nor registers anything nor deletes a file.
  EXPECT_EQ(InitializeToastsWithOptions(&missing), kFileNotFound);
  EXPECT_EQ(CountOf("CoCreateInstance") + CountOf("RegSetValueExW") + CountOf("DeleteFileW"), 0U);
  EXPECT_FALSE(std::filesystem::exists(programs + "Installed By Host.lnk"));

  // A copy under the required name plays the part of a shortcut the host installed. The same
  // options that just failed must now pass, so the file is the only difference.
  std::filesystem::copy_file(programs + "Extended Test.lnk", programs + "Installed By Host.lnk");
  ForgetCalls();
  EXPECT_EQ(InitializeToastsWithOptions(&missing), S_OK);
  EXPECT_EQ(CountOf("CoCreateInstance") + CountOf("RegSetValueExW"), 0U);

  // The handler still receives the events after each initialization.
  const ToastId id = Show(Content());
  // Three initializations have succeeded with this handler by now and one has failed. Exactly one
  // recorded event shows that repeating them does not make the handler hear an event twice.
  Latest()->Deliver(ToastEvent::Dismissed, winrt_toast::ToastDismissalReason_UserCanceled);
  ASSERT_EQ(handler_.Events().size(), 1U);
  EXPECT_EQ(handler_.Events()[0].id, id);
}

// The latest initialization decides who hears the events, whichever function showed the toast. The
// test goes from the handler to the callback and back, and checks each time that the other side's
// count stands still.
TEST_F(ExtendedInterfaceTest, EachInitializationChoosesOneInterfaceForTheEvents) {
  ToastId first = kUntouched;
  // Shown through the first interface while the handler is the chosen receiver, so the event must
  // reach the handler.
  ASSERT_EQ(ShowToast(WIDE("T"), WIDE("B"), nullptr, 0, &first), S_OK);
  standin::LatestShown()->Deliver(ToastEvent::Activated);
  // A toast of ShowToast carries no details.
  EXPECT_EQ(handler_.Events(), (std::vector<RecordedEvent>{{first, ToastEventActivated, -1, 0, u""}}));

  // From here the callback is the receiver, even for a toast shown with ShowToastWithContent. Its
  // events hold an id and a kind only, so the failure code is not part of the comparison.
  ASSERT_EQ(InitializeToasts(&host_, WIDE("Extended Test")), S_OK);
  const ToastId second = Show(Content());
  Latest()->Deliver(ToastEvent::Failed, kRefused);
  EXPECT_EQ(handler_.Events().size(), 1U);
  EXPECT_EQ(host_.Events(), (std::vector<RecordingCallback::Event>{{second, ToastEventFailed}}));

  const BrevanoteOptions options = handler_.Options(WIDE("Extended Test"));
  ASSERT_EQ(InitializeToastsWithOptions(&options), S_OK);
  const ToastId third = Show(Content());
  Latest()->Deliver(ToastEvent::Dismissed, winrt_toast::ToastDismissalReason_TimedOut);
  EXPECT_EQ(host_.Events().size(), 1U);
  // The 2 is the timed-out reason. The handler's list still holds the first event, hence the look
  // at its last entry.
  EXPECT_EQ(handler_.Events().back(), (RecordedEvent{third, ToastEventDismissed, 2, 0, u""}));
  // One counter for both interfaces.
  EXPECT_EQ(second, first + 1);
  // Neither the switch of function nor the two new initializations restart the count: if first is
  // 5, second is 6 and third is 7.
  EXPECT_EQ(third, second + 1);
}

TEST_F(ExtendedInterfaceTest, EventsCarryTheirReasonCodeAndArguments) {
  // The toast keeps a pointer to this array, so it must live as long as the toast is being shown
  // from, here the whole loop.
  const BrevanoteButton buttons[] = {{WIDE("Reply"), WIDE("reply=7")}, {WIDE("Mute"), WIDE("mute")}};
  BrevanoteToast toast = Content();
  toast.launchArguments = WIDE("open=7");
  toast.buttons = buttons;
  toast.buttonCount = 2;
  struct Case {
    const char* label;
    std::function<void(ToastNotification&)> deliver;
    int32_t kind;
    // Stays -1 for an event that is no dismissal, and also for a dismissal whose reason lies
    // outside 0 to 2, such as the 3 below.
    int32_t reason;
    // Is 0 unless the kind is a failure. A failure reported with a value that is not negative,
    // such as S_OK, S_FALSE or 0x7FFFFFFF, must arrive as E_FAIL.
    HRESULT code;
    WideString arguments;
  } const cases[] = {
      {"a click on the toast", [](ToastNotification& t) { t.Deliver(ToastEvent::Activated); },
       ToastEventActivated, -1, 0, u"open=7"},
      {"a button", [](ToastNotification& t) { t.DeliverActivation(u"mute", {}); }, ToastEventActivated, -1, 0,
       u"mute"},
      {"closed by the user",
       [](ToastNotification& t) {
         t.Deliver(ToastEvent::Dismissed, winrt_toast::ToastDismissalReason_UserCanceled);
       },
       ToastEventDismissed, 0, 0, u""},
      {"hidden by the program",
       [](ToastNotification& t) {
         t.Deliver(ToastEvent::Dismissed, winrt_toast::ToastDismissalReason_ApplicationHidden);
       },
       ToastEventDismissed, 1, 0, u""},
      {"timed out",
       [](ToastNotification& t) {
         t.Deliver(ToastEvent::Dismissed, winrt_toast::ToastDismissalReason_TimedOut);
       },
       ToastEventDismissed, 2, 0, u""},
      {"a reason the platform does not name",
       [](ToastNotification& t) { t.Deliver(ToastEvent::Dismissed, 3); }, ToastEventDismissed, -1, 0, u""},
      {"failed", [](ToastNotification& t) { t.Deliver(ToastEvent::Failed, kRefused); }, ToastEventFailed, -1,
       kRefused, u""},
      // A failure always carries a failure's code.
      {"failed with no code", [](ToastNotification& t) { t.Deliver(ToastEvent::Failed, S_OK); },
       ToastEventFailed, -1, E_FAIL, u""},
      {"failed with a success code", [](ToastNotification& t) { t.Deliver(ToastEvent::Failed, S_FALSE); },
       ToastEventFailed, -1, E_FAIL, u""},
      {"failed with the largest success code",
       [](ToastNotification& t) { t.Deliver(ToastEvent::Failed, 0x7FFFFFFF); }, ToastEventFailed, -1, E_FAIL,
       u""},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.label);
    const ToastId id = Show(toast);
    // The temporary reference returned by Latest lives to the end of this statement, so the toast
    // cannot go away while it delivers.
    each.deliver(*Latest().Get());
    // Calling back() on an empty list is undefined, so the test stops here if no event came.
    ASSERT_FALSE(handler_.Events().empty());
    EXPECT_EQ(handler_.Events().back(),
              (RecordedEvent{id, each.kind, each.reason, each.code, each.arguments}));
  }
}

TEST_F(ExtendedInterfaceTest, AReasonOrArgumentsThePlatformCannotTellStillGiveTheEvent) {
  BrevanoteToast toast = Content();
  // With arguments on the toast, an empty string in the event can only come from the failed read,
  // not from a toast that had none.
  toast.launchArguments = WIDE("open");
  const ToastId id = Show(toast);
  // The number says which call from now on fails, counted from 1. The host still gets the
  // activation with its id; only the arguments are lost.
  standin::FailCall("get_Arguments", 1, kRefused);
  Latest()->Deliver(ToastEvent::Activated);
  EXPECT_EQ(handler_.Events(), (std::vector<RecordedEvent>{{id, ToastEventActivated, -1, 0, u""}}));
}

TEST_F(ExtendedInterfaceTest, EveryToastGetsATagAndGroupAndAskedForExpiration) {
  const ToastId plain = Show(Content());
  // "bn", a mark of this process (a later run's toast of the same id must
  // not replace this one), "-" and the id.
  const std::u16string tag = Latest()->Tag();
  const std::u16string suffix = u"-" + standin::Widen(std::to_string(plain));
  // Two letters, five characters of the process mark, then the suffix: for id 12 that is 2 + 5 + 3
  // = 10. The assertion also protects the fixed positions read below.
  ASSERT_EQ(tag.size(), 2 + 5 + suffix.size()) << standin::Narrow(tag);
  EXPECT_EQ(tag.substr(0, 2), u"bn");
  EXPECT_TRUE(std::all_of(tag.begin() + 2, tag.begin() + 7,
                          [](char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z'); }));
  EXPECT_EQ(tag.substr(7), suffix);
  const ToastId next = Show(Content());
  // Both tags come from one process, so the first seven characters agree and only the id differs.
  EXPECT_EQ(Latest()->Tag(), tag.substr(0, 7) + u"-" + standin::Widen(std::to_string(next)));
  EXPECT_EQ(Latest()->Group(), u"Brevanote");
  EXPECT_EQ(Latest()->ExpiresAt(), 0);
  // Without an expiry the setter must not be called at all, rather than called with a zero time.
  EXPECT_EQ(CountOf("put_ExpirationTime"), 0U);

  BrevanoteToast labelled = Content();
  labelled.tag = WIDE("download-3");
  labelled.group = WIDE("downloads");
  labelled.expiryMs = 90000;
  // The module reads the clock itself somewhere between these two readings, so the expected time
  // is a range and not one value.
  const INT64 before = NowTicks();
  Show(labelled);
  const INT64 after = NowTicks();
  EXPECT_EQ(Latest()->Tag(), u"download-3");
  EXPECT_EQ(Latest()->Group(), u"downloads");
  // A millisecond has 10000 ticks, so 90000 ms are 900,000,000 ticks, or 90 seconds, after the
  // moment of showing.
  EXPECT_GE(Latest()->ExpiresAt(), before + 90000 * 10000LL);
  EXPECT_LE(Latest()->ExpiresAt(), after + 90000 * 10000LL);
  EXPECT_EQ(Latest()->Content().texts, (std::vector<WideString>{u"Title", u"Body"}));
}

TEST_F(ExtendedInterfaceTest, RefusedArgumentsUseNoIdAndTouchNothing) {
  ToastId id = kUntouched;
  const BrevanoteToast fine = Content();
  BrevanoteToast small = Content();
  // The content is otherwise good, so the size alone, far below that of the first version, causes
  // the refusal.
  small.size = 8;
  EXPECT_EQ(ShowToastWithContent(nullptr, &id), E_INVALIDARG);
  EXPECT_EQ(ShowToastWithContent(&fine, nullptr), E_INVALIDARG);
  EXPECT_EQ(ShowToastWithContent(&small, &id), E_INVALIDARG);
  // Two of the refused calls were given this id, and neither may write to it.
  EXPECT_EQ(id, kUntouched);
  EXPECT_EQ(Calls(), std::vector<std::string>{});
  const ToastId before = Show(fine);
  EXPECT_EQ(Show(fine), before + 1);
}

TEST_F(ExtendedInterfaceTest, AHostOfTheFirstVersionIsReadToItsSizeOnly) {
  // The first version's struct, followed by what is no part of it.
  struct FirstVersionAndMore {
    // Raw bytes, so that the struct ends where the first version ended and the two members after
    // it lie where a newer host would have its newer fields.
    unsigned char toast[BREVANOTE_TOAST_SIZE_V1];
    const WCHAR* notCategory;
    std::int32_t notTransient;
  } old{};
  static_assert(BREVANOTE_TOAST_SIZE_V1 == (sizeof(void*) == 8 ? 96 : 56), "the first version's layout");
  // Without this match the bait below could lie where the module would not look, and the test
  // would pass without proving anything.
  static_assert(offsetof(FirstVersionAndMore, notCategory) == offsetof(BrevanoteToast, category));
  // A category of 65 characters is refused when it is read, as the next tests show. If the module
  // looked past the given size, the show would fail here or the toast would be marked transient.
  const std::u16string tooLong(65, u'c');
  old.notCategory = tooLong.c_str();
  old.notTransient = 1;
  BrevanoteToast first = Content();
  first.size = BREVANOTE_TOAST_SIZE_V1;
  // Copies just the first version's bytes; the full struct would overwrite the two members that
  // follow.
  std::memcpy(old.toast, &first, BREVANOTE_TOAST_SIZE_V1);
  ToastId id = kUntouched;
  ASSERT_EQ(ShowToastWithContent(reinterpret_cast<const BrevanoteToast*>(&old), &id), S_OK);
  EXPECT_FALSE(Latest()->ExpiresOnReboot());
  EXPECT_EQ(Latest()->Category(), u"");

  BrevanoteToast smaller = Content();
  // Four bytes short of the smallest accepted size: 92 where pointers have 8 bytes, 52 where they
  // have 4.
  smaller.size = BREVANOTE_TOAST_SIZE_V1 - 4;
  EXPECT_EQ(ShowToastWithContent(&smaller, &id), E_INVALIDARG);
}

TEST_F(ExtendedInterfaceTest, AFieldCutByTheSizeCountsAsAbsent) {
  // Copied as far as the size, a cut pointer would point anywhere.
  constexpr std::size_t kCategoryEnd = offsetof(BrevanoteToast, category) + sizeof(void*);
  // One past the last byte of the field, the smallest size at which it is whole.
  constexpr std::size_t kTransientEnd = offsetof(BrevanoteToast, transient) + sizeof(std::int32_t);
  struct Case {
    std::size_t size;
    const char16_t* category;
    bool transient;
  } const cases[] = {
      {offsetof(BrevanoteToast, category) + sizeof(void*) / 2, u"", false},
      {kCategoryEnd - 1, u"", false},
      {kCategoryEnd, u"email.arrived", false},
      {kTransientEnd - 1, u"email.arrived", false},
      {kTransientEnd, u"email.arrived", true},
  };
  // Both fields are filled in each case and only the size changes. With 8-byte pointers the
  // category lies at 96, so sizes 100 and 103 cut it and 104 is the first that includes it.
  for (const Case& each : cases) {
    SCOPED_TRACE(each.size);
    BrevanoteToast toast = Content();
    toast.size = static_cast<std::uint32_t>(each.size);
    toast.category = WIDE("email.arrived");
    toast.transient = 1;
    Show(toast);
    EXPECT_EQ(Latest()->Category(), each.category);
    EXPECT_EQ(Latest()->ExpiresOnReboot(), each.transient);
  }
}

TEST_F(ExtendedInterfaceTest, CategoryAndTransienceReachTheToast) {
  BrevanoteToast toast = Content();
  toast.category = WIDE("transfer.complete");
  toast.transient = 1;
  Show(toast);
  EXPECT_TRUE(Latest()->ExpiresOnReboot());
  EXPECT_EQ(Latest()->Content().category, u"transfer.complete");
  EXPECT_TRUE(Latest()->Content().expiresOnReboot);
  // Neither asked for: neither set.
  Show(Content());
  EXPECT_FALSE(Latest()->ExpiresOnReboot());
  EXPECT_EQ(Latest()->Category(), u"");
  // Longer than the limit on a category; such a toast is refused, not shown with a shortened one.
  const std::u16string tooLong(65, u'c');
  toast.category = tooLong.c_str();
  ToastId id = kUntouched;
  EXPECT_EQ(ShowToastWithContent(&toast, &id), E_INVALIDARG);
  // A platform without the interface of transience (before 1903) still
  // shows the toast: the query just before put_ExpiresOnReboot refuses.
  toast.category = nullptr;
  // A trial run: the log of one good show tells how many interface queries come before the setter,
  // so that the right one can be made to fail.
  ForgetCalls();
  Show(toast);
  const std::vector<std::string> calls = Calls();
  const auto put = std::find(calls.begin(), calls.end(), "put_ExpiresOnReboot");
  // If the setter was never called, the count below would cover the whole log and point to the
  // wrong query.
  ASSERT_NE(put, calls.end());
  const auto queries = static_cast<std::size_t>(std::count(calls.begin(), put, "QueryInterface"));
  // If three queries came before the setter, the third from now on fails. This relies on the
  // second show making the same calls as the trial, which is why the toast is not changed in
  // between.
  standin::FailCall("QueryInterface", queries, E_NOINTERFACE);
  Show(toast);
  EXPECT_FALSE(Latest()->ExpiresOnReboot());
  standin::ClearFaults();
}

// Expiry, category and transience are all set because a toast without them would skip their calls,
// and the injected fault would never be met.
TEST_F(ExtendedInterfaceTest, EachFailingStepIsReturnedWithTheIdUntouched) {
  BrevanoteToast toast = Content();
  toast.expiryMs = 1000;
  toast.category = WIDE("im.received");
  toast.transient = 1;
  for (const char* operation :
       {"RoGetActivationFactory", "RoActivateInstance", "CreateToastNotifierWithId",
        "CreateToastNotification", "put_Tag", "put_Group", "CreateDateTime", "put_ExpirationTime",
        "put_ExpiresOnReboot", "SetToastCategory", "add_Activated", "add_Failed", "Show"}) {
    SCOPED_TRACE(operation);
    // Removes the previous round's fault, so each round has exactly one failing operation.
    standin::ClearFaults();
    standin::FailCall(operation, 1, kRefused);
    ToastId id = kUntouched;
    EXPECT_EQ(ShowToastWithContent(&toast, &id), kRefused);
    EXPECT_EQ(id, kUntouched);
  }
  standin::ClearFaults();
  // However far a show had come before its failing step, nothing may be left behind on the screen
  // or in the history.
  EXPECT_EQ(standin::OnScreen().size(), 0U);
  EXPECT_EQ(History().size(), 0U);
}

// Tag and group together identify a toast. Three shows therefore leave two toasts: the second
// takes the place of the first, and the third, with the same tag in another group, stands beside
// it.
TEST_F(ExtendedInterfaceTest, TheSameTagAndGroupReplaceTheShownToastWithoutAnEvent) {
  BrevanoteToast progress = Content(WIDE("Download"), WIDE("10%"));
  progress.tag = WIDE("download");
  const ToastId first = Show(progress);
  progress.body = WIDE("60%");
  const ToastId second = Show(progress);
  BrevanoteToast otherGroup = progress;
  otherGroup.group = WIDE("elsewhere");
  const ToastId third = Show(otherGroup);

  const auto screen = standin::OnScreen();
  ASSERT_EQ(screen.size(), 2U);
  EXPECT_EQ(screen[0]->Content().texts[1], u"60%");
  EXPECT_EQ(History().size(), 2U);
  EXPECT_EQ(handler_.Events(), std::vector<RecordedEvent>{});
  // The module forgot the first: hiding it calls nothing.
  ForgetCalls();
  HideToast(first);
  EXPECT_EQ(CountOf("Hide"), 0U);
  // The later ones are still recorded.
  HideToast(second);
  HideToast(third);
  // One call each for the second and the third; the count was reset before the first was hidden.
  EXPECT_EQ(CountOf("Hide"), 2U);
}

// The platform may still raise events on a toast it replaced (one that
// kept it, or an event already on its way): the host hears none of them,
// and the replacement's own events as ever.
TEST_F(ExtendedInterfaceTest, AReplacedToastsEventsReachNoHost) {
  BrevanoteToast progress = Content(WIDE("Download"), WIDE("10%"));
  progress.tag = WIDE("download");
  struct Case {
    const char* label;
    std::function<void(ToastNotification&)> deliver;
  } const cases[] = {
      {"closed, then clicked",
       [](ToastNotification& t) {
         t.Deliver(ToastEvent::Dismissed, winrt_toast::ToastDismissalReason_UserCanceled);
         t.Deliver(ToastEvent::Activated);
       }},
      {"a button", [](ToastNotification& t) { t.DeliverActivation(u"pause", {}); }},
      {"failed", [](ToastNotification& t) { t.Deliver(ToastEvent::Failed, kRefused); }},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.label);
    Show(progress);
    // Holding a reference keeps the replaced toast alive, so that it can still raise events after
    // the module and the screen have let it go.
    const InterfaceRef<ToastNotification> older = Latest();
    const ToastId newer = Show(progress);
    // Taken after both shows, so what is counted from here comes from the deliveries alone.
    const std::size_t heard = handler_.Events().size();
    each.deliver(*older.Get());
    EXPECT_EQ(handler_.Events().size(), heard);
    // The same events on the replacement must be heard. This proves that the silence before came
    // from the replacement and not from a case that raises nothing.
    each.deliver(*Latest().Get());
    // Greater than, not one more, because the first case delivers two events.
    ASSERT_GT(handler_.Events().size(), heard);
    EXPECT_EQ(handler_.Events().back().id, newer);
  }
  // One whose timeout the host heard, replaced in the history, then
  // clicked there.
  const ToastId timedOut = Show(progress);
  const InterfaceRef<ToastNotification> older = Latest();
  // A timed-out toast stays in the history and could still be clicked there, so hearing its
  // timeout must not be the end of the module's care for it.
  older->Deliver(ToastEvent::Dismissed, winrt_toast::ToastDismissalReason_TimedOut);
  ASSERT_EQ(handler_.Events().back().id, timedOut);
  Show(progress);
  const std::size_t heard = handler_.Events().size();
  older->Deliver(ToastEvent::Activated);
  EXPECT_EQ(handler_.Events().size(), heard);
}

TEST_F(ExtendedInterfaceTest, RemovingAReplacedToastByIdLeavesItsReplacement) {
  BrevanoteToast chat = Content();
  chat.tag = WIDE("alice");
  // The tag is the host's and both toasts share it, so a removal that simply used the old toast's
  // tag and group would take the new toast away. The old id must succeed and change nothing.
  const ToastId older = Show(chat);
  Show(chat);
  ASSERT_EQ(History().size(), 1U);
  EXPECT_EQ(RemoveToast(older), S_OK);
  EXPECT_EQ(History().size(), 1U);
  EXPECT_EQ(standin::OnScreen().size(), 1U);
}

TEST_F(ExtendedInterfaceTest, RemovalTakesToastsOffTheScreenAndOutOfTheHistory) {
  BrevanoteToast chat = Content();
  chat.group = WIDE("chat");
  chat.tag = WIDE("alice");
  const ToastId alice = Show(chat);
  chat.tag = WIDE("bob");
  const ToastId bob = Show(chat);
  BrevanoteToast plain = Content();
  const ToastId timedOut = Show(plain);
  Latest()->Deliver(ToastEvent::Dismissed, winrt_toast::ToastDismissalReason_TimedOut);
  const ToastId shown = Show(plain);
  ToastId legacy = kUntouched;
  ASSERT_EQ(ShowToast(WIDE("T"), WIDE("B"), nullptr, 0, &legacy), S_OK);
  // A timed-out toast stays in the history, gone from the screen.
  ASSERT_EQ(History().size(), 4U);
  // On the screen are alice, bob, shown and legacy. The history holds alice, bob, timedOut and
  // shown; the toast of ShowToast is not counted there.
  ASSERT_EQ(standin::OnScreen().size(), 4U);

  // By id, after it left the screen: only the history.
  ForgetCalls();
  EXPECT_EQ(RemoveToast(timedOut), S_OK);
  EXPECT_EQ(CountOf("Hide"), 0U);
  // An id is turned into its tag and group, and the history is asked to remove that one pair.
  EXPECT_EQ(CountOf("RemoveGroupedTagWithId"), 1U);
  EXPECT_EQ(History().size(), 3U);
  // By id while shown: hidden first, so its Dismissed event follows.
  EXPECT_EQ(RemoveToast(shown), S_OK);
  EXPECT_EQ(CountOf("Hide"), 1U);
  EXPECT_EQ(History().size(), 2U);
  // A tag in a group; an unknown one is no error.
  EXPECT_EQ(RemoveToastsByTag(WIDE("nobody"), WIDE("chat")), S_OK);
  // A null group stands for the module's own group, not for any group, so alice in "chat" stays.
  EXPECT_EQ(RemoveToastsByTag(WIDE("alice"), nullptr), S_OK); // not in the module's group
  EXPECT_EQ(History().size(), 2U);
  EXPECT_EQ(RemoveToastsByTag(WIDE("alice"), WIDE("chat")), S_OK);
  EXPECT_EQ(History().size(), 1U);
  EXPECT_EQ(History()[0]->Tag(), u"bob");
  // A whole group.
  EXPECT_EQ(RemoveToastGroup(WIDE("chat")), S_OK);
  EXPECT_EQ(History().size(), 0U);
  // Counted since the last reset: shown, alice and bob. The timed-out toast had already left the
  // screen and needed no call.
  EXPECT_EQ(CountOf("Hide"), 3U);
  // Removed ids are forgotten, and nothing is left to remove; a ShowToast
  // toast leaves the screen by id.
  ForgetCalls();
  EXPECT_EQ(RemoveToast(alice), S_OK);
  EXPECT_EQ(RemoveToast(bob), S_OK);
  EXPECT_EQ(CountOf("Hide"), 0U);
  EXPECT_EQ(RemoveToast(legacy), S_OK);
  EXPECT_EQ(CountOf("Hide"), 1U);
  EXPECT_EQ(standin::OnScreen().size(), 0U);
  EXPECT_EQ(RemoveToastsByTag(nullptr, nullptr), E_INVALIDARG);
  // A tag is required and an empty one counts as none, even with a good group; a whole group has
  // its own function.
  EXPECT_EQ(RemoveToastsByTag(WIDE(""), WIDE("chat")), E_INVALIDARG);
}

TEST_F(ExtendedInterfaceTest, AToastWithTheModulesTagIsRemovedByIdAfterATeardown) {
  const ToastId plain = Show(Content());
  Latest()->Deliver(ToastEvent::Dismissed, winrt_toast::ToastDismissalReason_TimedOut);
  BrevanoteToast labelled = Content();
  labelled.tag = WIDE("host-tag");
  const ToastId ownTag = Show(labelled);
  Latest()->Deliver(ToastEvent::Dismissed, winrt_toast::ToastDismissalReason_TimedOut);
  // After this the module must work from the id alone: the tag it made contains the id and can be
  // built again, while "host-tag" cannot be derived from it.
  UnInitializeToasts();
  const BrevanoteOptions options = handler_.Options(WIDE("Extended Test"));
  ASSERT_EQ(InitializeToastsWithOptions(&options), S_OK);
  ASSERT_EQ(History().size(), 2U);
  // The module's own label is found from the id alone; the host's is not.
  EXPECT_EQ(RemoveToast(plain), S_OK);
  EXPECT_EQ(RemoveToast(ownTag), S_OK);
  ASSERT_EQ(History().size(), 1U);
  EXPECT_EQ(History()[0]->Tag(), u"host-tag");
  // The toast was shown without a group and so lies in the module's own, which the null group
  // names.
  EXPECT_EQ(RemoveToastsByTag(WIDE("host-tag"), nullptr), S_OK);
  EXPECT_EQ(History().size(), 0U);
}

TEST_F(ExtendedInterfaceTest, RemoveAllClearsBothInterfacesToasts) {
  ToastId legacy = kUntouched;
  ASSERT_EQ(ShowToast(WIDE("T"), WIDE("B"), nullptr, 0, &legacy), S_OK);
  Show(Content());
  Show(Content());
  Latest()->Deliver(ToastEvent::Dismissed, winrt_toast::ToastDismissalReason_TimedOut);
  ForgetCalls();
  EXPECT_EQ(RemoveAllToasts(), S_OK);
  // The ShowToast toast and the first of the other two are still on the screen; the last has timed
  // out and is not hidden again.
  EXPECT_EQ(CountOf("Hide"), 2U);
  EXPECT_EQ(CountOf("ClearWithId"), 1U);
  EXPECT_EQ(standin::OnScreen().size(), 0U);
  EXPECT_EQ(History().size(), 0U);
}

TEST_F(ExtendedInterfaceTest, AFailedHistoryRemovalIsReportedAndCanBeRepeated) {
  const ToastId id = Show(Content());
  // Off the screen already, so the removal consists of the history steps alone, which the loop
  // fails one after the other.
  Latest()->Deliver(ToastEvent::Dismissed, winrt_toast::ToastDismissalReason_TimedOut);
  for (const char* operation : {"get_History", "RemoveGroupedTagWithId"}) {
    SCOPED_TRACE(operation);
    standin::ClearFaults();
    standin::FailCall(operation, 1, kRefused);
    EXPECT_EQ(RemoveToast(id), kRefused);
    // A failed removal must keep what it knows of the id, or the repeated call at the end would
    // find nothing to remove.
    EXPECT_EQ(History().size(), 1U);
  }
  standin::ClearFaults();
  EXPECT_EQ(RemoveToast(id), S_OK);
  EXPECT_EQ(History().size(), 0U);
  // Lambdas differ in type, so std::function gives the three calls a common one. Each must hand on
  // the failure to reach the history.
  for (const auto& remove : std::vector<std::function<HRESULT()>>{
           [] { return RemoveToastGroup(nullptr); }, [] { return RemoveAllToasts(); },
           [] { return RemoveToastsByTag(WIDE("t"), nullptr); }}) {
    standin::FailCall("get_History", 1, kRefused);
    EXPECT_EQ(remove(), kRefused);
  }
}

TEST_F(ExtendedInterfaceTest, TheSettingIsThePlatformsAnswer) {
  for (const auto setting :
       {winrt_toast::NotificationSetting_Enabled, winrt_toast::NotificationSetting_DisabledForApplication,
        winrt_toast::NotificationSetting_DisabledForUser,
        winrt_toast::NotificationSetting_DisabledByGroupPolicy,
        winrt_toast::NotificationSetting_DisabledByManifest}) {
    standin::SetNotificationSetting(setting);
    // No setting has this value, so an answer that was never written cannot pass for a real one.
    int32_t answer = -7;
    EXPECT_EQ(GetNotificationSetting(&answer), S_OK);
    EXPECT_EQ(answer, setting);
  }
  EXPECT_EQ(GetNotificationSetting(nullptr), E_INVALIDARG);
  for (const char* operation : {"RoGetActivationFactory", "CreateToastNotifierWithId", "get_Setting"}) {
    SCOPED_TRACE(operation);
    standin::ClearFaults();
    standin::FailCall(operation, 1, kRefused);
    int32_t answer = -7;
    EXPECT_EQ(GetNotificationSetting(&answer), kRefused);
    // On failure the host's variable keeps its old value, so it must look at the result before
    // using the answer.
    EXPECT_EQ(answer, -7);
  }
  standin::ClearFaults();
}

TEST_F(ExtendedInterfaceTest, AHandlerMayRemoveItsToastFromInsideTheEvent) {
  BrevanoteToast toast = Content();
  toast.tag = WIDE("reminder");
  const ToastId id = Show(toast);
  HRESULT removed = E_FAIL;
  // Runs while the module is still delivering the event, so the removal must not wait for that
  // delivery to end. Starting from E_FAIL, the result also shows that the reaction ran at all.
  handler_.SetReaction([&removed](const RecordedEvent& event) { removed = RemoveToast(event.id); });
  Latest()->Deliver(ToastEvent::Dismissed, winrt_toast::ToastDismissalReason_TimedOut);
  EXPECT_EQ(removed, S_OK);
  EXPECT_EQ(History().size(), 0U);
  // The removal made inside the event must not bring a second event.
  EXPECT_EQ(handler_.Events().size(), 1U);
  EXPECT_EQ(handler_.Events()[0].id, id);
}

} // namespace
