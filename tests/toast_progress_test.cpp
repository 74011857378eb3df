// A toast's progress bar: the rules of the progress and of the export that
// moves it, the bound <progress> element and the first data, updates by tag
// and group with rising sequence numbers, the toasts an update cannot find,
// and each platform step of both failing.
#include "support/recording_handler.h"
#include "support/standin_fixture.h"
#include "support/test_screen.h"
#include "toast/generic_toast_content.h"
#include "toast/toast_progress.h"

#include <gmock/gmock.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// A code that none of the paths below treats specially, unlike E_NOINTERFACE. Wherever a step
// fails with it, the export must return it unchanged.
constexpr HRESULT kRefused = static_cast<HRESULT>(0x80070005u);

// The struct keeps the pointers it is given, so the texts must outlive it; the callers pass
// literals. The size is that of the whole struct, and tests of a short size lower it afterwards.
BrevanoteProgress Progress(double value, const WCHAR* valueText = nullptr, const WCHAR* status = nullptr,
                           const WCHAR* title = nullptr) {
  return BrevanoteProgress{sizeof(BrevanoteProgress), value, valueText, status, title};
}

TEST(ToastProgressCheck, TheValueRuleTheSizeAndTheTag) {
  struct Case {
    const char* label;
    double value;
    HRESULT hr;
  };
  // Valid is 0 to 1 with both ends, or exactly the indeterminate value: -0.5 lies between the two
  // and is refused. The nextafter rows are the closest doubles outside, so there is no tolerance.
  // NaN compares false with everything, so a check that only refused values below 0 or above 1
  // would let it through.
  const std::vector<Case> cases = {
      {"0", 0.0, S_OK},
      {"1", 1.0, S_OK},
      {"a half", 0.5, S_OK},
      {"minus zero", -0.0, S_OK},
      {"indeterminate", BREVANOTE_PROGRESS_INDETERMINATE, S_OK},
      {"NaN", std::numeric_limits<double>::quiet_NaN(), E_INVALIDARG},
      {"-0.5", -0.5, E_INVALIDARG},
      {"1.5", 1.5, E_INVALIDARG},
      {"just beyond 1", std::nextafter(1.0, 2.0), E_INVALIDARG},
      {"just below indeterminate", std::nextafter(-1.0, -2.0), E_INVALIDARG},
      {"infinity", std::numeric_limits<double>::infinity(), E_INVALIDARG},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.label);
    const BrevanoteProgress progress = Progress(each.value);
    EXPECT_EQ(CheckProgress(progress), each.hr);
    BrevanoteToast toast = PlainToastContent();
    // A bar without a tag is refused as well, so the tag has to be set here or the toast's result
    // would say nothing about the value.
    toast.tag = WIDE("download");
    toast.progress = &progress;
    EXPECT_EQ(CheckToastContent(toast), each.hr);
  }
  BrevanoteProgress shorter = Progress(0.5);
  shorter.size = BREVANOTE_PROGRESS_SIZE_V1 - 1;
  EXPECT_EQ(CheckProgress(shorter), E_INVALIDARG);
  // The first version's size is the whole struct, so the size refused above is short by a single
  // byte.
  EXPECT_EQ(BREVANOTE_PROGRESS_SIZE_V1, sizeof(BrevanoteProgress));

  // An update finds its toast by tag: a bar needs one.
  const BrevanoteProgress half = Progress(0.5);
  BrevanoteToast untagged = PlainToastContent();
  untagged.progress = &half;
  EXPECT_EQ(CheckToastContent(untagged), E_INVALIDARG);
  // An empty tag counts as no tag, just like null.
  untagged.tag = WIDE("");
  EXPECT_EQ(CheckToastContent(untagged), E_INVALIDARG);
}

TEST(ToastProgressCheck, ASizeThatDoesNotCoverTheProgressPointerLeavesItAbsent) {
  // A value of 7 breaks the value rule. If the pointer were taken from beyond the declared size,
  // the check below would answer E_INVALIDARG instead of S_OK.
  const BrevanoteProgress broken = Progress(7.0);
  BrevanoteToast host = PlainToastContent();
  host.progress = &broken;
  // The second size cuts off the pointer's last byte. A pointer covered in part must be dropped
  // whole, since its remaining bytes are no address.
  for (const std::size_t size :
       {BREVANOTE_TOAST_SIZE_V3, offsetof(BrevanoteToast, progress) + sizeof(host.progress) - 1}) {
    SCOPED_TRACE(size);
    host.size = static_cast<uint32_t>(size);
    const BrevanoteToast read = ToastOfThisVersion(host);
    EXPECT_EQ(read.progress, nullptr);
    EXPECT_EQ(CheckToastContent(read), S_OK);
  }
  host.size = sizeof(host);
  // The host's own pointer is handed on, not a copy of the progress, so the host's struct must
  // stay alive while the result is in use.
  EXPECT_EQ(ToastOfThisVersion(host).progress, &broken);
}

TEST(ToastProgressValues, AFractionInTheInvariantFormOrIndeterminate) {
  // At most four decimals are kept, rounded, and trailing zeros are dropped: 0.12345 gives 0.1235
  // and 0.99999 gives 1. Minus zero loses its sign.
  const std::vector<std::pair<double, std::u16string>> cases = {
      {0.0, u"0"},     {-0.0, u"0"},
      {1.0, u"1"},     {0.4, u"0.4"},
      {0.05, u"0.05"}, {0.12345, u"0.1235"},
      {0.99999, u"1"}, {BREVANOTE_PROGRESS_INDETERMINATE, u"indeterminate"}};
  for (const auto& [value, text] : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(ProgressValueText(value), text);
  }
  // A text from the host wins unless it is null or empty; then the fraction is shown as a
  // percentage, 0.4 as 40%. An indeterminate bar has no percentage, so its text is empty.
  EXPECT_EQ(ProgressValueString(Progress(0.4)), u"40%");
  EXPECT_EQ(ProgressValueString(Progress(0.4, WIDE(""))), u"40%");
  EXPECT_EQ(ProgressValueString(Progress(0.4, WIDE("4/10 files"))), u"4/10 files");
  EXPECT_EQ(ProgressValueString(Progress(BREVANOTE_PROGRESS_INDETERMINATE)), u"");
}

TEST(ToastProgressValues, SequenceNumbersFollowTheClockAndAlwaysRise) {
  const auto since2025 =
      std::chrono::system_clock::now().time_since_epoch() - std::chrono::seconds(1735689600);
  // Sequence numbers count tenths of a second since the start of 2025, so the milliseconds are
  // divided by 100.
  const auto tenths = std::chrono::duration_cast<std::chrono::milliseconds>(since2025).count() / 100;
  const UINT32 first = NextProgressSequence();
  // Another process of the program, started later, numbers from the clock.
  EXPECT_NEAR(static_cast<double>(first), static_cast<double>(tenths), 50.0);
  UINT32 previous = first;
  for (int index = 0; index < 1000; ++index) {
    // Many of these calls fall within the same tenth of a second, where the clock alone would
    // repeat a number. The last number given has to be remembered and passed.
    const UINT32 next = NextProgressSequence();
    EXPECT_GT(next, previous);
    previous = next;
  }
}

class ToastProgressTest : public StandinTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    const BrevanoteOptions options = handler_.Options(WIDE("Progress Test"));
    ASSERT_EQ(InitializeToastsWithOptions(&options), S_OK);
  }

  // Returns the code instead of expecting success, so that the failure tests can compare it. The
  // id is dropped, because an update finds its toast by tag and group.
  static HRESULT Show(const WCHAR* tag, const BrevanoteProgress* progress, const WCHAR* group = nullptr) {
    BrevanoteToast toast = PlainToastContent();
    toast.tag = tag;
    toast.group = group;
    toast.progress = progress;
    ToastId id = 0;
    return ShowToastWithContent(&toast, &id);
  }

  static standin::ContentView::Progress ShownProgress() { return standin::LatestShown()->Content().progress; }

  // The argument lines of one operation, without its name.
  static std::vector<std::string> Passed(const std::string& operation) {
    std::vector<std::string> lines;
    for (const std::string& line : standin::ArgumentLog()) {
      if (line.rfind(operation + " ", 0) == 0) {
        lines.push_back(line.substr(operation.size() + 1));
      }
    }
    return lines;
  }

  // A member, so that it is still alive when the base's TearDown runs; the options built in SetUp
  // end with that function.
  RecordingHandler handler_;
};

TEST_F(ToastProgressTest, TheBarIsBoundToTheToastsFirstData) {
  const BrevanoteProgress progress = Progress(0.4, nullptr, WIDE("Downloading"), WIDE("<Big> & file"));
  ASSERT_EQ(Show(WIDE("download"), &progress), S_OK);
  // The title is written into the document itself, escaped, while value, text and status are
  // placeholders that the data fills. That is why an update can move those three and never the
  // title.
  EXPECT_EQ(standin::LatestShown()->ContentXml(),
            R"(<toast><visual><binding template="ToastGeneric"><text>Title</text><text>Body</text>)"
            R"(<progress title="&lt;Big&gt; &amp; file" value="{progressValue}" )"
            R"(valueStringOverride="{progressValueString}" status="{progressStatus}"/>)"
            R"(</binding></visual></toast>)");
  const std::vector<std::string> data = Passed("put_Data");
  ASSERT_EQ(data.size(), 1U);
  // The line starts with the sequence number, which depends on the clock, so only the values after
  // it are compared.
  EXPECT_THAT(data[0],
              testing::EndsWith(" progressStatus=Downloading progressValue=0.4 progressValueString=40%"));
  // The conversion stops at the first space and so reads just the number. It must not be 0,
  // because data numbered 0 is shown whatever came before it.
  EXPECT_GT(std::stoul(data[0]), 0UL);
  // What the presenter is shown: the values resolved.
  const standin::ContentView::Progress shown = ShownProgress();
  EXPECT_TRUE(shown.present);
  EXPECT_EQ(shown.value, u"0.4");
  EXPECT_EQ(shown.valueText, u"40%");
  EXPECT_EQ(shown.status, u"Downloading");
  EXPECT_EQ(shown.title, u"<Big> & file");

  // No title: no attribute; indeterminate and a null status.
  const BrevanoteProgress spinning = Progress(BREVANOTE_PROGRESS_INDETERMINATE);
  ASSERT_EQ(Show(WIDE("spin"), &spinning), S_OK);
  EXPECT_THAT(standin::LatestShown()->ContentXml(),
              testing::HasSubstr(R"(<progress value="{progressValue}" valueStringOverride=)"));
  EXPECT_EQ(ShownProgress().value, u"indeterminate");
  EXPECT_EQ(ShownProgress().valueText, u"");
  EXPECT_EQ(ShownProgress().status, u"");

  // A toast without one has neither element nor data.
  ForgetCalls();
  ASSERT_EQ(Show(WIDE("plain"), nullptr), S_OK);
  EXPECT_FALSE(ShownProgress().present);
  EXPECT_EQ(CountOf("IToastNotification4::put_Data"), 0U);
}

TEST_F(ToastProgressTest, AnUpdateMovesTheBarInPlaceWithARisingNumber) {
  const BrevanoteProgress first = Progress(0.1, nullptr, WIDE("Starting"), WIDE("report.pdf"));
  ASSERT_EQ(Show(WIDE("download"), &first), S_OK);
  // Held so that the toast on screen after the updates can be compared with it: the bar must move
  // in this very toast, not in a new one.
  const auto toast = standin::LatestShown();
  const BrevanoteProgress later = Progress(0.75, WIDE("3/4 MB"), WIDE("Downloading"));
  EXPECT_EQ(UpdateToastProgress(WIDE("download"), nullptr, &later), S_OK);
  // An empty group means the same as null: the module's own group, in which the toast was shown.
  EXPECT_EQ(UpdateToastProgress(WIDE("download"), WIDE(""), &later), S_OK);
  EXPECT_EQ(standin::LatestShown().Get(), toast.Get());
  const standin::ContentView::Progress moved = ShownProgress();
  EXPECT_EQ(moved.value, u"0.75");
  EXPECT_EQ(moved.valueText, u"3/4 MB");
  EXPECT_EQ(moved.status, u"Downloading");
  // The later progress has no title, yet the first one's stays.
  EXPECT_EQ(moved.title, u"report.pdf");
  const auto log = standin::ScreenLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().kind, standin::ScreenAction::Updated);
  EXPECT_EQ(log.back().xml, "0.75|3/4 MB|Downloading|report.pdf");

  // In the module's group, each later update numbered above the last.
  const std::vector<std::string> updates = Passed("UpdateWithTagAndGroup");
  ASSERT_EQ(updates.size(), 2U);
  EXPECT_THAT(updates[0], testing::StartsWith("download Brevanote "));
  // The tag "download" and its space take positions 0 to 8, so a search from 9 skips them and
  // finds the space after the group. The number follows it. The 9 holds for this tag only.
  const auto numberOf = [](const std::string& line) {
    return std::stoul(line.substr(line.find(' ', 9) + 1));
  };
  EXPECT_GT(std::stoul(Passed("put_Data").at(0)), 0UL);
  // The first data and the updates draw from the same sequence. If the first data had the higher
  // number, the update after it would be ignored.
  EXPECT_LT(std::stoul(Passed("put_Data").at(0)), numberOf(updates[0]));
  EXPECT_LT(numberOf(updates[0]), numberOf(updates[1]));
}

TEST_F(ToastProgressTest, ALateUpdateNeverOverwritesANewerOne) {
  const BrevanoteProgress first = Progress(0.2);
  ASSERT_EQ(Show(WIDE("download"), &first, WIDE("files")), S_OK);
  // Another process of the program moved it with a number from the future.
  standin::NotificationValues newer;
  newer.values[u"progressValue"] = u"0.9";
  // Far above what the clock yields now, so the module's next number is certain to be lower.
  newer.sequence = 0xFFFFFFF0u;
  ASSERT_TRUE(standin::LatestShown()->MergeData(newer));
  const BrevanoteProgress late = Progress(0.5);
  // The update still succeeds: being overtaken by newer data is no failure for the caller, and
  // only the value on screen shows that it was ignored.
  EXPECT_EQ(UpdateToastProgress(WIDE("download"), WIDE("files"), &late), S_OK);
  EXPECT_EQ(ShownProgress().value, u"0.9");
  // Number 0 always shows.
  standin::NotificationValues always;
  always.values[u"progressValue"] = u"0.3";
  EXPECT_TRUE(standin::LatestShown()->MergeData(always));
  EXPECT_EQ(ShownProgress().value, u"0.3");
}

TEST_F(ToastProgressTest, AnUpdateOfNoBarIsNotFoundAndShowsNothing) {
  const BrevanoteProgress progress = Progress(0.5);
  ASSERT_EQ(Show(WIDE("download"), &progress, WIDE("files")), S_OK);
  ASSERT_EQ(Show(WIDE("plain"), nullptr), S_OK);
  // The baseline for the comparison below: an update that finds nothing must not put up a toast of
  // its own.
  const std::size_t shown = standin::OnScreen().size();

  EXPECT_EQ(UpdateToastProgress(WIDE("unknown"), nullptr, &progress), BREVANOTE_ERROR_NOT_FOUND);
  // The tag in another group.
  EXPECT_EQ(UpdateToastProgress(WIDE("download"), nullptr, &progress), BREVANOTE_ERROR_NOT_FOUND);
  // A toast of this process without a bar is not asked for.
  ForgetCalls();
  EXPECT_EQ(UpdateToastProgress(WIDE("plain"), nullptr, &progress), BREVANOTE_ERROR_NOT_FOUND);
  // The answer comes from what the module recorded when it showed the toast, before the platform
  // is asked.
  EXPECT_EQ(CountOf("IToastNotifier2::UpdateWithTagAndGroup"), 0U);
  EXPECT_EQ(standin::OnScreen().size(), shown);

  // Closed by the user, or removed by the program: gone.
  ASSERT_EQ(Show(WIDE("closed"), &progress), S_OK);
  // The dismissal arrives as a platform event and has to end the toast's record, so the update
  // after it no longer finds a bar.
  standin::LatestShown()->Deliver(standin::ToastEvent::Dismissed,
                                  winrt_toast::ToastDismissalReason_UserCanceled);
  EXPECT_EQ(UpdateToastProgress(WIDE("closed"), nullptr, &progress), BREVANOTE_ERROR_NOT_FOUND);
  ASSERT_EQ(RemoveToastsByTag(WIDE("download"), WIDE("files")), S_OK);
  EXPECT_EQ(UpdateToastProgress(WIDE("download"), WIDE("files"), &progress), BREVANOTE_ERROR_NOT_FOUND);
  ToastId removed = 0;
  BrevanoteToast toast = PlainToastContent();
  toast.tag = WIDE("by-id");
  toast.progress = &progress;
  // Shown through the export directly, because removal by id needs the id that Show drops.
  ASSERT_EQ(ShowToastWithContent(&toast, &removed), S_OK);
  ASSERT_EQ(RemoveToast(removed), S_OK);
  EXPECT_EQ(UpdateToastProgress(WIDE("by-id"), nullptr, &progress), BREVANOTE_ERROR_NOT_FOUND);
  // The log is searched from the start of the test, so none of the updates above may have reached
  // the screen.
  for (const auto& action : standin::ScreenLog()) {
    EXPECT_NE(action.kind, standin::ScreenAction::Updated);
  }
}

TEST_F(ToastProgressTest, TheExportsArgumentsAreChecked) {
  const BrevanoteProgress progress = Progress(0.5);
  const std::u16string tooLong(BREVANOTE_MAX_LABEL_LENGTH + 1, u'x');
  const BrevanoteProgress nan = Progress(std::nan(""));
  BrevanoteProgress shorter = Progress(0.5);
  shorter.size = 8;
  ForgetCalls();
  EXPECT_EQ(UpdateToastProgress(nullptr, nullptr, &progress), E_INVALIDARG);
  EXPECT_EQ(UpdateToastProgress(WIDE(""), nullptr, &progress), E_INVALIDARG);
  EXPECT_EQ(UpdateToastProgress(tooLong.c_str(), nullptr, &progress), E_INVALIDARG);
  EXPECT_EQ(UpdateToastProgress(WIDE("t"), tooLong.c_str(), &progress), E_INVALIDARG);
  EXPECT_EQ(UpdateToastProgress(WIDE("t"), nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(UpdateToastProgress(WIDE("t"), nullptr, &nan), E_INVALIDARG);
  EXPECT_EQ(UpdateToastProgress(WIDE("t"), nullptr, &shorter), E_INVALIDARG);
  // Every refusal above has to come before a notifier is created for the update.
  EXPECT_EQ(CountOf("CreateToastNotifierWithId"), 0U);
  const std::u16string longest(BREVANOTE_MAX_LABEL_LENGTH, u'x');
  // Labels of exactly the greatest length pass the checks, so the answer changes from E_INVALIDARG
  // to not found.
  EXPECT_EQ(UpdateToastProgress(longest.c_str(), longest.c_str(), &progress), BREVANOTE_ERROR_NOT_FOUND);
}

TEST_F(ToastProgressTest, EachNewStepOfAShowFailsItWithItsCode) {
  const BrevanoteProgress progress = Progress(0.5);
  for (const char* operation : {"RoActivateInstance", "NotificationData::ActivateInstance",
                                "INotificationData::get_Values", "IMap<String, String>::Insert",
                                "INotificationData::put_SequenceNumber", "IToastNotification4::put_Data"}) {
    SCOPED_TRACE(operation);
    const std::size_t shown = standin::OnScreen().size();
    // The document's activation comes first.
    standin::FailCall(operation, std::string(operation) == "RoActivateInstance" ? 2 : 1, kRefused);
    EXPECT_EQ(Show(WIDE("download"), &progress), kRefused);
    standin::ClearFaults();
    // A show that fails at its data must not leave a toast on screen without it.
    EXPECT_EQ(standin::OnScreen().size(), shown);
  }
}

TEST_F(ToastProgressTest, BeforeDataBindingTheToastShowsWithoutItsData) {
  const BrevanoteProgress progress = Progress(0.5);
  // The last query before the data is made is the toast's for its fourth
  // interface.
  std::size_t query = 0;
  {
    ForgetCalls();
    ASSERT_EQ(Show(WIDE("download"), &progress), S_OK);
    const auto calls = Calls();
    std::size_t queries = 0;
    // Each activation notes how many queries came before it, and the loop ends once the data is
    // made. For query, activation, query, query, activation, data the note goes from 1 to 3, and
    // the third query is the one to fail.
    for (const std::string& call : calls) {
      if (call == "NotificationData::ActivateInstance") {
        break;
      }
      if (call == "QueryInterface") {
        ++queries;
      }
      if (call == "RoActivateInstance") {
        query = queries;
      }
    }
  }
  // A 0 would mean that no query was found, and the faults below would have no position to strike.
  ASSERT_GT(query, 0U);
  ForgetCalls();
  standin::FailCall("QueryInterface", query, E_NOINTERFACE);
  EXPECT_EQ(Show(WIDE("download"), &progress), S_OK);
  EXPECT_EQ(CountOf("NotificationData::ActivateInstance"), 0U);
  // The progress element is in the document already, so the bar counts as present even though no
  // data was attached.
  EXPECT_TRUE(ShownProgress().present);
  ForgetCalls();
  standin::FailCall("QueryInterface", query, kRefused);
  EXPECT_EQ(Show(WIDE("download"), &progress), kRefused);
}

TEST_F(ToastProgressTest, EachStepOfAnUpdateFailsItWithItsCodeAndTheResultsAreCodes) {
  const BrevanoteProgress progress = Progress(0.5);
  ASSERT_EQ(Show(WIDE("download"), &progress), S_OK);
  // An update makes no document, so here the first RoActivateInstance is already the data's, where
  // a show needs the second.
  for (const char* operation :
       {"RoGetActivationFactory", "CreateToastNotifierWithId", "RoActivateInstance",
        "NotificationData::ActivateInstance", "INotificationData::get_Values", "IMap<String, String>::Insert",
        "INotificationData::put_SequenceNumber", "IToastNotifier2::UpdateWithTagAndGroup"}) {
    SCOPED_TRACE(operation);
    standin::FailCall(operation, 1, kRefused);
    EXPECT_EQ(UpdateToastProgress(WIDE("download"), nullptr, &progress), kRefused);
    standin::ClearFaults();
  }
  // The notifier's query for its second interface: before 1703 there is no
  // bar to move.
  std::size_t query = 0;
  {
    ForgetCalls();
    ASSERT_EQ(UpdateToastProgress(WIDE("download"), nullptr, &progress), S_OK);
    std::size_t queries = 0;
    for (const std::string& call : Calls()) {
      if (call == "QueryInterface") {
        ++queries;
      }
      if (call == "CreateToastNotifierWithId") {
        // One more than the queries made so far, which is the first query after the notifier is
        // created. With one query before it, the second is failed.
        query = queries + 1;
      }
    }
  }
  ForgetCalls();
  standin::FailCall("QueryInterface", query, E_NOINTERFACE);
  // Where a show goes on without the interface, an update has nothing to fall back on and answers
  // as if the toast had no bar.
  EXPECT_EQ(UpdateToastProgress(WIDE("download"), nullptr, &progress), BREVANOTE_ERROR_NOT_FOUND);
  ForgetCalls();
  standin::FailCall("QueryInterface", query, kRefused);
  EXPECT_EQ(UpdateToastProgress(WIDE("download"), nullptr, &progress), kRefused);
  ForgetCalls();

  // The platform call itself succeeds here and reports its outcome as a result value, which the
  // export has to turn into an error code of its own.
  standin::SetUpdateResult(winrt_toast::NotificationUpdateResult_Failed);
  EXPECT_EQ(UpdateToastProgress(WIDE("download"), nullptr, &progress), BREVANOTE_E_FAIL);
  standin::SetUpdateResult(winrt_toast::NotificationUpdateResult_NotificationNotFound);
  EXPECT_EQ(UpdateToastProgress(WIDE("download"), nullptr, &progress), BREVANOTE_ERROR_NOT_FOUND);
  standin::SetUpdateResult(winrt_toast::NotificationUpdateResult_Succeeded);
  // Success straight after a not-found answer shows that such an answer does not make the module
  // forget the toast's bar.
  EXPECT_EQ(UpdateToastProgress(WIDE("download"), nullptr, &progress), S_OK);
}

} // namespace
