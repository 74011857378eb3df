// A toast's progress bar on the desktop, through the desktop's presenter as
// the toast service drives it: the "value" hint and the body's lines at
// the show, each update replacing the toast in place, updates merged while
// one is in flight, a closed toast never brought back, and a toast of
// another process moved through the file of shown labels. On our test
// server for the exact calls, and on dunst for what it draws.
#include "desktop/polling.h"
#include "desktop/test_server.h"
#include "platform/interface_ref.h"
#include "platform/standin/desktop/progress_call.h"
#include "platform/standin/desktop/session_bus.h"
#include "platform/standin/desktop/shown_labels.h"
#include "platform/standin/notifications/presenter.h"
#include "platform/standin/utf8.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <unistd.h>

namespace {

using desktop_test::Eventually;
using desktop_test::Output;
using desktop_test::TestServer;
using namespace std::chrono_literals;

constexpr char kApp[] = "Tealeaf.Downloads";
constexpr INT32 kSucceeded = 0;
constexpr INT32 kNotFound = 2;

// A shown toast as the presenter holds it, counting its events.
class Presented final : public standin::PresentedToast {
public:
  ULONG STDMETHODCALLTYPE AddRef() noexcept override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() noexcept override {
    const ULONG left = --references_;
    if (left == 0) {
      delete this;
    }
    return left;
  }
  void Deliver(standin::ToastEvent /*event*/, INT32 /*detail*/) override { ++events_; }
  void DeliverActivation(const WideString& /*arguments*/, const standin::InputValues& /*inputs*/) override {
    ++events_;
  }
  int Events() const { return events_; }

private:
  ~Presented() = default;
  std::atomic<ULONG> references_{1};
  std::atomic<int> events_{0};
};

using Toast = InterfaceRef<Presented>;

standin::ContentView::Progress Bar(const char16_t* value, const char16_t* valueText = u"",
                                   const char16_t* status = u"", const char16_t* title = u"") {
  return {true, title, value, valueText, status};
}

standin::ContentView Download(const standin::ContentView::Progress& progress) {
  standin::ContentView content;
  content.texts = {u"report.pdf", u"From the office"};
  content.launch = u"open";
  content.tag = u"download";
  content.group = u"files";
  content.progress = progress;
  return content;
}

class ProgressTest : public ::testing::Test {
protected:
  void SetUp() override {
    const char* rig = std::getenv("BREVANOTE_DESKTOP_RIG");
    if (rig == nullptr || std::string(rig) != Rig()) {
      GTEST_SKIP() << "needs the desktop rig with " << Rig() << " (tests/desktop/run_with_bus.sh)";
    }
    profile_ = std::filesystem::temp_directory_path() / ("brevanote-progress-" + std::to_string(::getpid()));
    const std::filesystem::path runtime = profile_ / "runtime";
    std::filesystem::create_directories(runtime / "brevanote");
    for (const auto& folder : {profile_, runtime, runtime / "brevanote"}) {
      std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::replace);
    }
    ::setenv("BREVANOTE_REGISTRY_DIR", (profile_ / "registry").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(profile_, ignored);
  }
  virtual const char* Rig() const = 0;

  static Toast Present(const standin::ContentView& content) {
    Toast toast = Toast::TakeOver(new Presented);
    EXPECT_EQ(standin::CurrentPresenter()->Show(*toast.Get(), content, kApp), S_OK);
    return toast;
  }
  static INT32 Update(Presented* toast, const standin::ContentView::Progress& progress,
                      const char16_t* tag = u"download") {
    INT32 result = -1;
    EXPECT_EQ(standin::CurrentPresenter()->UpdateProgress(toast, kApp, tag, u"files", progress, &result),
              S_OK);
    return result;
  }

  std::filesystem::path profile_;
};

class ProgressServerTest : public ProgressTest {
protected:
  const char* Rig() const override { return "server"; }
  void SetUp() override {
    ProgressTest::SetUp();
    if (IsSkipped()) {
      return;
    }
    std::string why;
    ASSERT_TRUE(Eventually([&] { return server_.Start(why, {"actions", "body"}); }, 5s)) << why;
  }
  std::vector<desktop_test::Notified> CallsOnceSettled() {
    std::size_t seen = 0;
    // Settled: nothing more for 400 ms.
    for (;;) {
      std::this_thread::sleep_for(400ms);
      const std::size_t now = server_.NotifyCalls().size();
      if (now == seen) {
        return server_.NotifyCalls();
      }
      seen = now;
    }
  }
  TestServer server_;
};

TEST_F(ProgressServerTest, TheShowCarriesTheValueHintAndTheProgressLinesInTheBody) {
  struct Case {
    standin::ContentView::Progress progress;
    std::optional<std::int32_t> hint;
    std::string body;
  };
  const Case cases[] = {
      {Bar(u"0.4", u"", u"Downloading", u"report.pdf"), 40, "From the office\nreport.pdf\n40%\nDownloading"},
      {Bar(u"0.996", u"3/10 files"), 100, "From the office\n3/10 files"},
      {Bar(u"0.004", u"", u"Starting"), 0, "From the office\n0%\nStarting"},
      // No bar, and no percentage: dunst would draw none for -1 either.
      {Bar(u"indeterminate", u"", u"Waiting"), std::nullopt, "From the office\nWaiting"},
      {Bar(u"indeterminate", u"2 MB", u"Waiting"), std::nullopt, "From the office\n2 MB\nWaiting"},
  };
  for (const Case& each : cases) {
    const Toast toast = Present(Download(each.progress));
    const standin::NotifyCall call = server_.NotifyCalls().back().call;
    EXPECT_EQ(call.body, each.body);
    EXPECT_EQ(call.summary, "report.pdf");
    if (each.hint) {
      EXPECT_EQ(call.int32Hints, (std::map<std::string, std::int32_t>{{"value", *each.hint}})) << each.body;
    } else {
      EXPECT_TRUE(call.int32Hints.empty()) << each.body;
    }
  }
}

TEST_F(ProgressServerTest, AnUpdateReplacesTheToastInPlaceWithTheNewValues) {
  const Toast toast = Present(Download(Bar(u"0.1", u"", u"Downloading", u"report.pdf")));
  const desktop_test::Notified shown = server_.NotifyCalls().back();
  EXPECT_EQ(Update(toast.Get(), Bar(u"0.75", u"3 of 4 MB", u"Almost there")), kSucceeded);
  ASSERT_TRUE(Eventually([&] { return server_.NotifyCalls().size() == 2; }));
  const desktop_test::Notified updated = server_.NotifyCalls().back();
  EXPECT_EQ(updated.call.replacesId, shown.id);
  EXPECT_EQ(updated.id, shown.id);
  EXPECT_EQ(updated.call.int32Hints.at("value"), 75);
  // The title stays as the show set it.
  EXPECT_EQ(updated.call.body, "From the office\nreport.pdf\n3 of 4 MB\nAlmost there");
  EXPECT_EQ(updated.call.summary, shown.call.summary);
  EXPECT_EQ(updated.call.appName, shown.call.appName);
  EXPECT_EQ(updated.call.actions, shown.call.actions);
  EXPECT_EQ(updated.call.hints, shown.call.hints);
  EXPECT_EQ(updated.call.expireTimeout, shown.call.expireTimeout);
  EXPECT_EQ(server_.Showing(), 1u);
  EXPECT_EQ(toast->Events(), 0);

  // A toast without a bar is not one an update moves.
  standin::ContentView plain = Download({});
  plain.tag = u"plain";
  const Toast other = Present(plain);
  EXPECT_EQ(Update(other.Get(), Bar(u"0.5"), u"plain"), kNotFound);
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(server_.NotifyCalls().size(), 3u);
}

// A server that answers slowly: the updates that come meanwhile are
// merged, and the last one is the one on the screen.
TEST_F(ProgressServerTest, UpdatesWhileOneIsInFlightAreMergedAndTheLastArrives) {
  const Toast toast = Present(Download(Bar(u"0")));
  server_.AnswerLate(300ms);
  constexpr int kUpdates = 50;
  for (int step = 1; step <= kUpdates; ++step) {
    const WideString value = standin::Widen(step == kUpdates ? "1" : "0." + std::to_string(step % 10));
    const WideString text = standin::Widen((step < 10 ? "step 0" : "step ") + std::to_string(step));
    ASSERT_EQ(Update(toast.Get(), Bar(value.c_str(), text.c_str())), kSucceeded);
  }
  const std::vector<desktop_test::Notified> calls = CallsOnceSettled();
  // The show, the first update (in flight at once) and the last.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].call.body, "From the office\nstep 01");
  EXPECT_EQ(calls[2].call.body, "From the office\nstep 50");
  EXPECT_EQ(calls[2].call.int32Hints.at("value"), 100);
  EXPECT_EQ(calls[2].call.replacesId, calls[0].id);
}

TEST_F(ProgressServerTest, AToastTheUserClosedIsNotBroughtBack) {
  const Toast toast = Present(Download(Bar(u"0.2")));
  server_.Close(server_.LastId(), 2);
  ASSERT_TRUE(Eventually([&] { return toast->Events() == 1; }));
  EXPECT_EQ(Update(toast.Get(), Bar(u"0.3")), kNotFound);
  // Nor through the labels: its own process heard it close.
  EXPECT_EQ(Update(nullptr, Bar(u"0.3")), kNotFound);

  // Closed while an update is in flight, which the server (one that does
  // not replace in place here) shows as a new toast: that one goes again.
  const Toast later = Present(Download(Bar(u"0.2")));
  const std::uint32_t id = server_.LastId();
  server_.ReplaceInPlace(false);
  server_.AnswerLate(300ms);
  EXPECT_EQ(Update(later.Get(), Bar(u"0.4")), kSucceeded);
  ASSERT_TRUE(Eventually([&] { return server_.NotifyCalls().size() == 3; }));
  server_.Close(id, 2);
  ASSERT_TRUE(Eventually([&] { return later->Events() == 1; }));
  EXPECT_TRUE(Eventually([&] { return server_.Showing() == 0; })) << "the revived toast is closed";
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(server_.NotifyCalls().size(), 3u);
  EXPECT_EQ(later->Events(), 1);
}

// The toast of another process: shown on this test's own connection, with
// its labels and stored call in the file as that process's Show leaves
// them.
TEST_F(ProgressServerTest, AnotherProcesssToastMovesThroughTheFileOfShownLabels) {
  standin::CurrentPresenter(); // the presenter's bus is open
  std::string why;
  std::unique_ptr<standin::SessionBus> other = standin::SessionBus::Open(why);
  ASSERT_TRUE(other) << why;
  standin::ProgressCall base;
  base.call.appName = "Downloads";
  base.call.summary = "backup.tar";
  base.call.body = "To the disk";
  base.call.actions = {"default", "Open"};
  base.call.byteHints["urgency"] = 2;
  base.title = "Backup";
  std::promise<std::uint32_t> answered;
  other->Notify(standin::WithProgress(base, Bar(u"0.1")),
                [&answered](const standin::BusReply& reply) { answered.set_value(reply.id); });
  const std::uint32_t id = answered.get_future().get();
  const std::string server = other->BusId() + " " + other->NameOwner(standin::kNotificationsName);
  ASSERT_TRUE(standin::RecordShownLabel(
      server, standin::ShownLabel{kApp, "backup", "files", id, standin::StoreProgressCall(base)}));

  EXPECT_EQ(Update(nullptr, Bar(u"0.6", u"", u"Copying"), u"backup"), kSucceeded);
  ASSERT_EQ(server_.NotifyCalls().size(), 2u);
  const standin::NotifyCall moved = server_.NotifyCalls().back().call;
  EXPECT_EQ(moved.replacesId, id);
  EXPECT_EQ(moved.int32Hints.at("value"), 60);
  EXPECT_EQ(moved.body, "To the disk\nBackup\n60%\nCopying");
  EXPECT_EQ(moved.summary, "backup.tar");
  EXPECT_EQ(moved.appName, "Downloads");
  EXPECT_EQ(moved.actions, base.call.actions);
  EXPECT_EQ(moved.byteHints, base.call.byteHints);

  // Closed while its process was away: the server shows the update as a
  // new toast, which is closed again, and the label goes.
  server_.Close(id, 2);
  EXPECT_EQ(Update(nullptr, Bar(u"0.7"), u"backup"), kNotFound);
  EXPECT_TRUE(Eventually([&] { return server_.Showing() == 0; }));
  EXPECT_EQ(standin::FindShownLabel(kApp, "backup", "files").id, 0u);
  EXPECT_EQ(Update(nullptr, Bar(u"0.8"), u"backup"), kNotFound);
  EXPECT_EQ(Update(nullptr, Bar(u"0.8"), u"never-shown"), kNotFound);
  EXPECT_EQ(server_.NotifyCalls().size(), 3u);
}

class ProgressDunstTest : public ProgressTest {
protected:
  const char* Rig() const override { return "dunst"; }
  void SetUp() override {
    ProgressTest::SetUp();
    if (!IsSkipped()) {
      ASSERT_EQ(std::system("dunstctl close-all"), 0);
    }
  }
};

// dunst draws the hint as its bar: its history keeps the last value.
TEST_F(ProgressDunstTest, DunstShowsTheUpdatedBarInPlace) {
  const Toast toast = Present(Download(Bar(u"0.4", u"", u"Downloading")));
  ASSERT_TRUE(Eventually([] { return desktop_test::DunstDisplayed() == 1; }));
  EXPECT_EQ(Update(toast.Get(), Bar(u"0.8", u"", u"Nearly done")), kSucceeded);
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(desktop_test::DunstDisplayed(), 1) << "replaced in place";
  ASSERT_EQ(std::system("dunstctl close"), 0);
  ASSERT_TRUE(Eventually([&] { return toast->Events() == 1; }));
  const std::string history = Output("dunstctl history");
  const std::size_t progress = history.find("\"progress\"");
  ASSERT_NE(progress, std::string::npos) << history;
  EXPECT_NE(history.substr(progress, 80).find("80"), std::string::npos) << history;
  EXPECT_NE(history.find("From the office\\n80%\\nNearly done"), std::string::npos) << history;
}

} // namespace
