// Every platform call of every export made to fail, once and from then on:
// the result each export owes for that failure, the id variable untouched,
// no partial state, and nothing outstanding afterwards.
#include "manager/toast_manager.h"
#include "platform/standin/apartment.h"
#include "platform/standin/app_visibility.h"
#include "platform/standin/class_objects.h"
#include "platform/standin/environment.h"
#include "platform/standin/native_files.h"
#include "platform/standin/registry.h"
#include "support/fault_sweep.h"
#include "support/recording_handler.h"
#include "support/standin_fixture.h"
#include "toast/toast_id_counter.h"

#include <filesystem>
#include <fstream>
#include <set>

using fault_sweep::Step;
using fault_sweep::SweepRun;
using standin::ScreenAction;
using standin::ToastEvent;
using standin::ToastNotification;

namespace {

// The line of all steps together, after the last test, for the docs.
class TotalPrinter final : public ::testing::Environment {
public:
  void TearDown() override { fault_sweep::PrintTotal(); }
};
::testing::Environment* const kTotalPrinter = ::testing::AddGlobalTestEnvironment(new TotalPrinter);

constexpr HRESULT kRefused = static_cast<HRESULT>(0x80070005u);
constexpr ToastId kUntouched = 0xDEADBEEFu;
const std::string kAppId = "Zalvorink Lab.QRN.Toasts";
const WideString kLnkNameKey = kSettingsRootKeyPath + u"\\Brevanote";

// What the settings store does with a failure: nothing the caller sees.
bool IsRegistryCall(const std::string& operation) { return operation.rfind("Reg", 0) == 0; }

class FaultSweepTest : public StandinTest {
protected:
  // A clean stand-in and a fresh profile folder for every run, so that one
  // run's shortcut and registry never meet the next run's.
  void FreshRun() {
    ++runNumber_;
    runFolder_ = TestFolder() + "/run-" + std::to_string(runNumber_);
    const standin::Profile profile = standin::ResetToCleanProfile(runFolder_);
    programsFolder_ = profile.programs;
    roamingWide_ = profile.roamingWide;
  }

  // The module forgets everything; the platform lets go of the toasts on
  // screen and with them of the module's handlers.
  // What is left is checked after the run's own check.
  static void TearDownRun() { static_cast<void>(standin::EndRun()); }

  WideString ShortcutPath(const WideString& name) const {
    return roamingWide_ + u"\\Microsoft\\Windows\\Start Menu\\Programs\\" + name + u".lnk";
  }
  std::string NativeShortcut(const std::string& name) const { return programsFolder_ + "/" + name + ".lnk"; }

  static WideString StoredLnkName() {
    const auto value = standin::ReadRegistryValue(kLnkNameKey, u"LnkName");
    if (!value || value->type != REG_SZ || value->data.size() < 2) {
      return {};
    }
    return {reinterpret_cast<const WCHAR*>(value->data.data()), value->data.size() / 2 - 1};
  }

  // Every file below the run's folder outside the registry, relative to it.
  std::set<std::string> FilesOutsideRegistry() const {
    std::set<std::string> files;
    const std::filesystem::path root(runFolder_);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      const std::string relative = entry.path().lexically_relative(root).string();
      if (entry.is_regular_file() && relative.rfind("registry", 0) != 0) {
        files.insert(relative);
      }
    }
    return files;
  }

  static void ExpectEventReaches(RecordingCallback& expected, RecordingCallback& other, ToastId id) {
    const std::size_t before = expected.Events().size();
    const std::size_t otherBefore = other.Events().size();
    TheToastManager().DispatchToastEvent(id, ToastEventFailed);
    EXPECT_EQ(expected.Events().size(), before + 1);
    EXPECT_EQ(other.Events().size(), otherBefore);
  }

  static bool HideMakesPlatformCalls(ToastId id) {
    standin::ResetForTest();
    HideToast(id);
    return standin::CallCount() > 0;
  }

  static std::size_t HiddenOnScreen() {
    std::size_t hidden = 0;
    for (const ScreenAction& action : standin::ScreenLog()) {
      hidden += action.kind == ScreenAction::Hidden ? 1 : 0;
    }
    return hidden;
  }

  void SweepAndPrint(const Step& step) {
    const fault_sweep::Summary summary = fault_sweep::Sweep(step, kRefused);
    fault_sweep::Print(step.name, summary);
    EXPECT_GT(summary.sites, 0u);
  }

  RecordingCallback earlier_;
  std::string programsFolder_;

private:
  int runNumber_ = 0;
  std::string runFolder_;
  WideString roamingWide_;
};

// What InitializeToasts owes when some of its calls failed: the first failure
// that is not swallowed on the way decides.
HRESULT InitializeResult(const SweepRun& run) {
  bool environmentRead = false;
  bool wantedPathChecked = false;
  for (std::size_t index = 0; index < run.calls.size(); ++index) {
    const std::string& call = run.calls[index];
    const bool firstEnvironmentRead = call == "GetEnvironmentVariableW" && !environmentRead;
    environmentRead = environmentRead || call == "GetEnvironmentVariableW";
    // The wanted path has one segment below the Programs folder; the stale
    // deletion's own look at the remembered path comes later, and is quiet.
    const bool wantedPathCheck = call == "GetFileAttributesW" && !wantedPathChecked;
    wantedPathChecked = wantedPathChecked || call == "GetFileAttributesW";
    if (!run.failed[index]) {
      continue;
    }
    if (firstEnvironmentRead) {
      return E_INVALIDARG; // no Programs folder: nothing read, deleted or written
    }
    if (wantedPathCheck) {
      return run.injectedResult; // cannot tell where the shortcut would go
    }
    if (call == "K32GetModuleFileNameExW") {
      return E_FAIL;
    }
    // Quiet by design: the store, the stale deletion (with its own folder
    // lookup), and the calls whose results are not looked at.
    if (IsRegistryCall(call) || call == "GetEnvironmentVariableW" || call == "GetFileAttributesW" ||
        call == "DeleteFileW" || call == "GetCurrentProcess" || call == "PropVariantClear") {
      continue;
    }
    return run.injectedResult;
  }
  return S_OK;
}

TEST_F(FaultSweepTest, InitializeToastsReplacingAStaleShortcut) {
  WideString oldPath;
  WideString newPath;
  HRESULT result = S_OK;
  Step step;
  step.name = "InitializeToasts";
  step.arrange = [&] {
    FreshRun();
    oldPath = ShortcutPath(u"Old Name");
    newPath = ShortcutPath(u"New Name");
    // Serving with an earlier callback and an earlier shortcut name.
    ASSERT_EQ(InitializeToasts(&earlier_, WIDE("Old Name")), S_OK);
    ASSERT_EQ(StoredLnkName(), oldPath);
  };
  step.act = [&] { result = InitializeToasts(&host_, WIDE("New Name")); };
  step.check = [&](const SweepRun& run) {
    EXPECT_EQ(result, InitializeResult(run));
    const bool oldThere = std::filesystem::exists(NativeShortcut("Old Name"));
    const bool newThere = std::filesystem::exists(NativeShortcut("New Name"));
    const WideString stored = StoredLnkName();

    // The stale file goes exactly when its deletion was made and succeeded.
    EXPECT_EQ(oldThere, !run.Succeeded("DeleteFileW"));
    if (result == S_OK) {
      ExpectEventReaches(host_, earlier_, 11);
      EXPECT_TRUE(newThere);
      // Remembered, unless the store could not open its keys or store the
      // value (a failed close loses nothing).
      const bool writeFailed = [&] {
        const auto saved = std::find(run.calls.begin(), run.calls.end(), "Save");
        for (auto call = saved; call != run.calls.end(); ++call) {
          if (IsRegistryCall(*call) && *call != "RegCloseKey" &&
              run.failed[static_cast<std::size_t>(call - run.calls.begin())]) {
            return true;
          }
        }
        return false;
      }();
      EXPECT_EQ(stored, writeFailed ? oldPath : newPath);
    } else {
      ExpectEventReaches(earlier_, host_, 12);
      EXPECT_FALSE(newThere) << "no shortcut without success";
      EXPECT_EQ(stored, oldPath) << "\"LnkName\" unchanged";
    }
    // Nothing but the two shortcuts, and nothing outside the Programs folder.
    std::set<std::string> expected;
    const std::string programs = "AppData/Roaming/Microsoft/Windows/Start Menu/Programs/";
    if (oldThere) {
      expected.insert(programs + "Old Name.lnk");
    }
    if (newThere) {
      expected.insert(programs + "New Name.lnk");
    }
    EXPECT_EQ(FilesOutsideRegistry(), expected);
  };
  step.teardown = [] { TearDownRun(); };
  SweepAndPrint(step);
}

class ShowToastSweep : public FaultSweepTest {
protected:
  void SweepShow(const std::string& name, const WCHAR* imagePath) {
    HRESULT result = S_OK;
    ToastId id = kUntouched;
    ToastId lastBefore = 0;
    Step step;
    step.name = name;
    step.arrange = [&] {
      FreshRun();
      ASSERT_EQ(InitializeToasts(&host_, WIDE("Sweep")), S_OK);
      id = kUntouched;
      lastBefore = toast_id_counter::last.load();
    };
    step.act = [&] { result = ShowToast(WIDE("Title <&>"), WIDE("Body"), imagePath, 0, &id); };
    step.check = [&](const SweepRun& run) {
      // Every failure inside ShowToast is raised and returned as it came.
      EXPECT_EQ(result, run.AnyFailed() ? run.injectedResult : S_OK);
      // The handler, and with it an id, exists once the toast was created.
      const ToastId used = toast_id_counter::last.load() - lastBefore;
      EXPECT_EQ(used, run.Succeeded("CreateToastNotification") ? 1u : 0u);
      const ToastId drawn = toast_id_counter::last.load();
      if (result == S_OK) {
        EXPECT_EQ(id, drawn);
        ASSERT_EQ(standin::OnScreen().size(), 1u);
        EXPECT_EQ(standin::LatestShown()->Content().texts, (std::vector<WideString>{u"Title <&>", u"Body"}));
        EXPECT_TRUE(HideMakesPlatformCalls(id)) << "recorded";
        EXPECT_TRUE(standin::OnScreen().empty());
      } else {
        EXPECT_EQ(id, kUntouched);
        EXPECT_TRUE(standin::ScreenLog().empty()) << "nothing shown";
        EXPECT_FALSE(HideMakesPlatformCalls(drawn)) << "nothing recorded";
      }
    };
    step.teardown = [] { TearDownRun(); };
    SweepAndPrint(step);
  }
};

TEST_F(ShowToastSweep, TextOnly) { SweepShow("ShowToast (text only)", nullptr); }

TEST_F(ShowToastSweep, WithImage) { SweepShow("ShowToast (with image)", WIDE("C:\\Pictures\\cat.png")); }

TEST_F(FaultSweepTest, HideToast) {
  ToastId id = 0;
  InterfaceRef<ToastNotification> toast;
  Step step;
  step.name = "HideToast";
  step.arrange = [&] {
    FreshRun();
    ASSERT_EQ(InitializeToasts(&host_, WIDE("Sweep")), S_OK);
    ASSERT_EQ(ShowToast(WIDE("T"), WIDE("B"), nullptr, 0, &id), S_OK);
    toast = standin::LatestShown();
  };
  step.act = [&] { HideToast(id); };
  step.check = [&](const SweepRun& run) {
    // A failed hide is swallowed, and the toast is forgotten all the same.
    EXPECT_EQ(standin::OnScreen().empty(), run.Succeeded("Hide"));
    EXPECT_FALSE(HideMakesPlatformCalls(id)) << "no longer recorded";
    // Its later events still reach the host.
    const std::size_t before = host_.Events().size();
    toast->Deliver(ToastEvent::Activated);
    EXPECT_EQ(host_.Events().size(), before + 1);
    toast.Reset();
  };
  step.teardown = [] { TearDownRun(); };
  SweepAndPrint(step);
}

TEST_F(FaultSweepTest, UnInitializeToasts) {
  std::vector<ToastId> ids;
  std::vector<InterfaceRef<ToastNotification>> toasts;
  Step step;
  step.name = "UnInitializeToasts";
  step.arrange = [&] {
    FreshRun();
    ids.clear();
    toasts.clear();
    ASSERT_EQ(InitializeToasts(&host_, WIDE("Sweep")), S_OK);
    for (int shown = 0; shown < 3; ++shown) {
      ToastId id = 0;
      ASSERT_EQ(ShowToast(WIDE("T"), WIDE("B"), nullptr, 0, &id), S_OK);
      ids.push_back(id);
      toasts.push_back(standin::LatestShown());
    }
  };
  step.act = [] { UnInitializeToasts(); };
  step.check = [&](const SweepRun& run) {
    // The walk goes on past a failed hide: every toast whose Hide was made
    // and succeeded is off the screen, the others stay.
    std::size_t hidden = 0;
    for (std::size_t index = 0; index < run.calls.size(); ++index) {
      hidden += run.calls[index] == "Hide" && !run.failed[index] ? 1u : 0u;
    }
    EXPECT_EQ(HiddenOnScreen(), hidden);
    EXPECT_EQ(standin::OnScreen().size(), 3u - hidden);
    EXPECT_FALSE(standin::ThreadHasRuntime()) << "the thread's runtime initialization ended";
    // Everything forgotten and the callback dropped, whatever failed.
    const std::size_t before = host_.Events().size();
    for (std::size_t index = 0; index < ids.size(); ++index) {
      EXPECT_FALSE(HideMakesPlatformCalls(ids[index]));
      toasts[index]->Deliver(ToastEvent::Dismissed);
    }
    EXPECT_EQ(host_.Events().size(), before) << "no event reaches a host after UnInitializeToasts";
    toasts.clear();
  };
  step.teardown = [] { TearDownRun(); };
  SweepAndPrint(step);
}

// The second interface.
class ExtendedSweep : public FaultSweepTest {
protected:
  void InitializeExtended() {
    const BrevanoteOptions options = handler_.Options(WIDE("Sweep"));
    ASSERT_EQ(InitializeToastsWithOptions(&options), S_OK);
  }
  static std::vector<InterfaceRef<ToastNotification>> History() { return standin::History(kAppId); }

  RecordingHandler handler_;
};

TEST_F(ExtendedSweep, ShowToastWithContent) {
  const BrevanoteButton buttons[] = {{WIDE("Reply"), WIDE("reply")}, {WIDE("Mute"), WIDE("mute")}};
  BrevanoteToast content{};
  content.size = sizeof(content);
  content.title = WIDE("Title <&>");
  content.body = WIDE("Body");
  content.imagePath = WIDE("C:\\Pictures\\cat.png");
  content.attribution = WIDE("via Sweep");
  content.launchArguments = WIDE("open");
  content.group = WIDE("sweep");
  content.buttons = buttons;
  content.buttonCount = 2;
  content.expiryMs = 60000;
  content.scenario = BrevanoteScenarioReminder;
  content.silent = 1;
  HRESULT result = S_OK;
  ToastId id = kUntouched;
  ToastId lastBefore = 0;
  Step step;
  step.name = "ShowToastWithContent";
  step.arrange = [&] {
    FreshRun();
    InitializeExtended();
    id = kUntouched;
    lastBefore = toast_id_counter::last.load();
  };
  step.act = [&] { result = ShowToastWithContent(&content, &id); };
  step.check = [&](const SweepRun& run) {
    EXPECT_EQ(result, run.AnyFailed() ? run.injectedResult : S_OK);
    const ToastId used = toast_id_counter::last.load() - lastBefore;
    EXPECT_EQ(used, run.Succeeded("CreateToastNotification") ? 1u : 0u);
    if (result == S_OK) {
      EXPECT_EQ(id, toast_id_counter::last.load());
      ASSERT_EQ(standin::OnScreen().size(), 1u);
      const standin::ContentView view = standin::LatestShown()->Content();
      EXPECT_EQ(view.texts, (std::vector<WideString>{u"Title <&>", u"Body"}));
      EXPECT_EQ(view.actions.size(), 2u);
      EXPECT_EQ(view.group, u"sweep");
      EXPECT_NE(view.expiresAt, 0);
      ASSERT_EQ(History().size(), 1u);
      EXPECT_EQ(RemoveToast(id), S_OK);
      EXPECT_TRUE(History().empty()) << "recorded under its label";
    } else {
      EXPECT_EQ(id, kUntouched);
      EXPECT_TRUE(standin::ScreenLog().empty()) << "nothing shown";
      EXPECT_TRUE(History().empty());
    }
  };
  step.teardown = [] { TearDownRun(); };
  SweepAndPrint(step);
}

TEST_F(ExtendedSweep, RemoveToastWhileShown) {
  ToastId id = 0;
  HRESULT result = S_OK;
  Step step;
  step.name = "RemoveToast";
  step.arrange = [&] {
    FreshRun();
    InitializeExtended();
    BrevanoteToast content{};
    content.size = sizeof(content);
    content.title = WIDE("T");
    content.body = WIDE("B");
    ASSERT_EQ(ShowToastWithContent(&content, &id), S_OK);
  };
  step.act = [&] { result = RemoveToast(id); };
  step.check = [&](const SweepRun& run) {
    // A failed hide is swallowed; a failure of the history is returned. A
    // hidden toast has left the history as well.
    EXPECT_TRUE(result == S_OK || result == run.injectedResult);
    EXPECT_EQ(result == S_OK || run.Succeeded("Hide"), History().empty());
    EXPECT_EQ(standin::OnScreen().empty(), run.Succeeded("Hide") || run.Succeeded("RemoveGroupedTagWithId"));
    EXPECT_FALSE(HideMakesPlatformCalls(id)) << "no longer recorded";
    // The label is kept for a failure, so that a retry removes it.
    standin::ResetForTest();
    EXPECT_EQ(RemoveToast(id), S_OK);
    EXPECT_TRUE(History().empty());
  };
  step.teardown = [] { TearDownRun(); };
  SweepAndPrint(step);
}

// Removals by label: toasts "alice" and "bob" in group "chat" and "alice"
// in group "other", the matching ones hidden in ascending id order.
class LabelRemovalSweep : public ExtendedSweep {
protected:
  struct Shown {
    ToastId id;
    InterfaceRef<ToastNotification> toast;
  };

  void ShowLabelled() {
    shown_.clear();
    for (const auto& [tag, group] :
         {std::pair{WIDE("alice"), WIDE("chat")}, std::pair{WIDE("bob"), WIDE("chat")},
          std::pair{WIDE("alice"), WIDE("other")}}) {
      BrevanoteToast content{};
      content.size = sizeof(content);
      content.title = WIDE("T");
      content.body = WIDE("B");
      content.tag = tag;
      content.group = group;
      ToastId id = 0;
      ASSERT_EQ(ShowToastWithContent(&content, &id), S_OK);
      shown_.push_back({id, standin::LatestShown()});
    }
  }
  bool InHistory(std::size_t index) const {
    const auto history = History();
    return std::any_of(history.begin(), history.end(),
                       [&](const auto& toast) { return toast.Get() == shown_[index].toast.Get(); });
  }
  // Whether the module's hide reached the screen.
  bool Hidden(std::size_t index) const {
    const auto log = standin::ScreenLog();
    return std::any_of(log.begin(), log.end(), [&](const ScreenAction& action) {
      return action.kind == ScreenAction::Hidden && action.toast == shown_[index].toast.Get();
    });
  }
  bool OnScreen(std::size_t index) const {
    const auto screen = standin::OnScreen();
    return std::any_of(screen.begin(), screen.end(),
                       [&](const auto& toast) { return toast.Get() == shown_[index].toast.Get(); });
  }

  // `removal` takes the toasts at `matching` through the history's
  // `historyCall`, and takes them again, unfaulted, after the check.
  void SweepRemoval(const std::string& name, const std::function<HRESULT()>& removal,
                    const std::string& historyCall, const std::vector<std::size_t>& matching) {
    HRESULT result = S_OK;
    Step step;
    step.name = name;
    step.arrange = [&] {
      FreshRun();
      InitializeExtended();
      ShowLabelled();
    };
    step.act = [&] { result = removal(); };
    step.check = [&](const SweepRun& run) {
      // A failed hide is swallowed; a failure of the history is returned.
      EXPECT_TRUE(result == S_OK || result == run.injectedResult);
      EXPECT_EQ(result == S_OK, run.Succeeded(historyCall));
      for (std::size_t index = 0; index < shown_.size(); ++index) {
        SCOPED_TRACE("toast " + std::to_string(index));
        if (std::find(matching.begin(), matching.end(), index) == matching.end()) {
          EXPECT_FALSE(Hidden(index));
          EXPECT_TRUE(InHistory(index) && OnScreen(index)) << "another label's toast stays";
          continue;
        }
        // A hidden toast has left the history as well.
        EXPECT_EQ(InHistory(index), !Hidden(index) && result != S_OK);
        EXPECT_FALSE(HideMakesPlatformCalls(shown_[index].id)) << "no longer recorded";
      }
      // The labels are kept for a failure, so that a retry removes them.
      standin::ResetForTest();
      EXPECT_EQ(removal(), S_OK);
      for (const std::size_t index : matching) {
        EXPECT_FALSE(InHistory(index));
      }
      shown_.clear();
    };
    step.teardown = [] { TearDownRun(); };
    SweepAndPrint(step);
  }

  std::vector<Shown> shown_;
};

TEST_F(LabelRemovalSweep, RemoveToastsByTag) {
  SweepRemoval("RemoveToastsByTag", [] { return RemoveToastsByTag(WIDE("alice"), WIDE("chat")); },
               "RemoveGroupedTagWithId", {0});
}

TEST_F(LabelRemovalSweep, RemoveToastGroup) {
  SweepRemoval("RemoveToastGroup", [] { return RemoveToastGroup(WIDE("chat")); }, "RemoveGroupWithId",
               {0, 1});
}

TEST_F(ExtendedSweep, RemoveAllToasts) {
  HRESULT result = S_OK;
  Step step;
  step.name = "RemoveAllToasts";
  step.arrange = [&] {
    FreshRun();
    InitializeExtended();
    ToastId id = 0;
    ASSERT_EQ(ShowToast(WIDE("T"), WIDE("B"), nullptr, 0, &id), S_OK);
    BrevanoteToast content{};
    content.size = sizeof(content);
    content.title = WIDE("T");
    content.body = WIDE("B");
    ASSERT_EQ(ShowToastWithContent(&content, &id), S_OK);
  };
  step.act = [&] { result = RemoveAllToasts(); };
  step.check = [&](const SweepRun& run) {
    EXPECT_TRUE(result == S_OK || result == run.injectedResult);
    EXPECT_EQ(result == S_OK, run.Succeeded("ClearWithId"));
    // Hidden in ascending id order: the second toast is the one with a tag,
    // and a hidden toast has left the history.
    std::vector<bool> hides;
    for (std::size_t index = 0; index < run.calls.size(); ++index) {
      if (run.calls[index] == "Hide") {
        hides.push_back(!run.failed[index]);
      }
    }
    const bool labelledHidden = hides.size() == 2 && hides[1];
    EXPECT_EQ(result == S_OK || labelledHidden, History().empty());
  };
  step.teardown = [] { TearDownRun(); };
  SweepAndPrint(step);
}

TEST_F(ExtendedSweep, GetNotificationSetting) {
  HRESULT result = S_OK;
  int32_t setting = -7;
  Step step;
  step.name = "GetNotificationSetting";
  step.arrange = [&] {
    FreshRun();
    InitializeExtended();
    standin::SetNotificationSetting(winrt_toast::NotificationSetting_DisabledForUser);
    setting = -7;
  };
  step.act = [&] { result = GetNotificationSetting(&setting); };
  step.check = [&](const SweepRun& run) {
    EXPECT_EQ(result, run.AnyFailed() ? run.injectedResult : S_OK);
    EXPECT_EQ(setting, result == S_OK ? winrt_toast::NotificationSetting_DisabledForUser : -7);
  };
  step.teardown = [] { TearDownRun(); };
  SweepAndPrint(step);
}

TEST_F(ExtendedSweep, InitializeRequiringAnExistingShortcut) {
  HRESULT result = S_OK;
  Step step;
  step.name = "InitializeToastsWithOptions (existing shortcut)";
  step.arrange = [&] {
    FreshRun();
    // The host's own shortcut.
    std::ofstream(NativeShortcut("Host Made")) << "shortcut";
  };
  step.act = [&] {
    const BrevanoteOptions options = handler_.Options(WIDE("Host Made"), BrevanoteShortcutRequireExisting);
    result = InitializeToastsWithOptions(&options);
  };
  step.check = [&](const SweepRun& run) {
    HRESULT expected = S_OK;
    for (std::size_t index = 0; index < run.calls.size() && expected == S_OK; ++index) {
      if (!run.failed[index]) {
        continue;
      }
      const std::string& call = run.calls[index];
      expected = call == "GetEnvironmentVariableW" ? E_INVALIDARG
                 : call == "GetFileAttributesW"    ? static_cast<HRESULT>(0x80070002u)
                                                   : run.injectedResult;
    }
    EXPECT_EQ(result, expected);
    EXPECT_FALSE(run.Made("CoCreateInstance")) << "no shortcut written";
    EXPECT_FALSE(run.Made("RegSetValueExW")) << "nothing remembered";
    const std::size_t before = handler_.Events().size();
    if (!standin::ThreadHasRuntime()) {
      ASSERT_EQ(RoInitialize(RO_INIT_SINGLETHREADED), S_OK);
    }
    ToastId id = 0;
    ASSERT_EQ(ShowToast(WIDE("T"), WIDE("B"), nullptr, 0, &id), S_OK);
    standin::LatestShown()->Deliver(ToastEvent::Activated);
    EXPECT_EQ(handler_.Events().size(), before + (result == S_OK ? 1u : 0u));
  };
  step.teardown = [] { TearDownRun(); };
  SweepAndPrint(step);
}

TEST_F(ExtendedSweep, InitializeWithAnActivator) {
  HRESULT result = S_OK;
  Step step;
  step.name = "InitializeToastsWithOptions (activator)";
  step.arrange = [&] { FreshRun(); };
  step.act = [&] {
    BrevanoteOptions options = handler_.Options(nullptr, BrevanoteShortcutNone);
    options.appUserModelId = WIDE("Tealeaf.Kettle");
    options.activatorClsid = WIDE("{0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D}");
    options.activatorArguments = WIDE("--toast");
    result = InitializeToastsWithOptions(&options);
  };
  step.check = [&](const SweepRun& run) {
    // Every failure is the result, but a key's closing, which nothing
    // looks at.
    HRESULT expected = S_OK;
    for (std::size_t index = 0; index < run.calls.size() && expected == S_OK; ++index) {
      if (run.failed[index] && run.calls[index] != "RegCloseKey") {
        expected = run.injectedResult;
      }
    }
    EXPECT_EQ(result, expected);
    EXPECT_TRUE((run.Made("GetModuleFileNameW") && run.Made("CoRegisterClassObject")) || run.AnyFailed());
    // Registered only by an initialization that succeeded.
    EXPECT_EQ(standin::RegisteredClassObjectCount(), result == S_OK ? 1u : 0u);
  };
  step.teardown = [] { TearDownRun(); };
  SweepAndPrint(step);
}

class IsMetroModeSweep : public FaultSweepTest {
protected:
  // `answer` gives the answer owed for a run, from what failed in it.
  void SweepQuery(const std::string& name, const std::function<void()>& scene,
                  const std::function<int(const SweepRun&)>& answer) {
    unsigned char result = 0;
    Step step;
    step.name = name;
    step.arrange = [&] {
      FreshRun();
      scene();
      // The query relies on the thread's COM initialization and makes none.
      ASSERT_EQ(RoInitialize(RO_INIT_SINGLETHREADED), S_OK);
    };
    step.act = [&] { result = IsMetroMode(); };
    step.check = [&](const SweepRun& run) {
      EXPECT_EQ(static_cast<int>(result), answer(run)) << "exactly 1 or 0";
      EXPECT_TRUE(standin::ThreadHasRuntime()) << "the query ends no initialization";
    };
    step.teardown = [] { standin::EndThreadRuntime(); };
    SweepAndPrint(step);
  }
};

TEST_F(IsMetroModeSweep, StartScreenVisible) {
  SweepQuery(
      "IsMetroMode (Start screen)", [] { standin::SetLauncherVisible(true); },
      // Any failure is false: no Store app on the monitor check either.
      [](const SweepRun& run) { return run.AnyFailed() ? 0 : 1; });
}

TEST_F(IsMetroModeSweep, StoreAppUnderTheCursor) {
  SweepQuery(
      "IsMetroMode (Store app under the cursor)",
      [] {
        standin::SetMonitors({{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}});
        standin::SetAppVisibilityOnMonitor(1, MAV_APP_VISIBLE);
        standin::SetCursorPosition(POINT{2000, 500});
      },
      [](const SweepRun& run) {
        // A failed launcher query leaves the decision to the monitor check;
        // a failed cursor query leaves the point at the origin, on the
        // primary monitor, which shows no Store app.
        for (std::size_t index = 0; index < run.calls.size(); ++index) {
          if (run.failed[index] && run.calls[index] != "IsLauncherVisible") {
            return 0;
          }
        }
        return 1;
      });
}

} // namespace
