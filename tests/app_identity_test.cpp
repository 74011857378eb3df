// A host's own application identity through InitializeToastsWithOptions:
// the rules an identity must keep, the options' versions, the shortcut and
// its memory per identity, the registration of a display name and icon,
// and every notifier, history call and setting query under it.
#include "platform/standin/registry.h"
#include "platform/standin/utf8.h"
#include "support/recording_handler.h"
#include "support/standin_fixture.h"
#include "support/test_screen.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

using standin::ScreenAction;
using testing::HasSubstr;

namespace {

const std::string kSharedId = "Zalvorink Lab.QRN.Toasts";
constexpr WCHAR kKettleId[] = WIDE("Tealeaf.Kettle");
const WideString kKettleKey = u"Software\\Classes\\AppUserModelId\\Tealeaf.Kettle";

class AppIdentityTest : public StandinTest {
protected:
  BrevanoteOptions Kettle(const WCHAR* shortcutName = WIDE("Kettle")) {
    BrevanoteOptions options = handler_.Options(shortcutName);
    options.appUserModelId = kKettleId;
    return options;
  }

  std::string Shortcut(const std::string& name) const {
    std::ifstream file(AppDataFolder() + "/Microsoft/Windows/Start Menu/Programs/" + name + ".lnk");
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  // The identities of the notifiers made since the last ForgetCalls.
  static std::vector<std::string> Notifiers() {
    std::vector<std::string> ids;
    for (const std::string& line : standin::ArgumentLog()) {
      const std::string prefix = "CreateToastNotifierWithId ";
      if (line.compare(0, prefix.size(), prefix) == 0) {
        ids.push_back(line.substr(prefix.size()));
      }
    }
    return ids;
  }

  static std::optional<WideString> Registered(const WCHAR* valueName) {
    const auto value = standin::ReadRegistryValue(kKettleKey, valueName);
    if (!value) {
      return {};
    }
    EXPECT_EQ(value->type, static_cast<DWORD>(REG_EXPAND_SZ));
    WideString text(value->data.size() / sizeof(WCHAR), 0);
    std::memcpy(text.data(), value->data.data(), text.size() * sizeof(WCHAR));
    // Stored with its terminating zero, as the platform reads a string.
    EXPECT_TRUE(!text.empty() && text.back() == 0);
    text.pop_back();
    return text;
  }

  RecordingHandler handler_;
};

TEST_F(AppIdentityTest, AnIdentityThatBreaksTheRulesIsRefusedBeforeAnythingHappens) {
  const WideString longest(128, u'a');
  const WideString tooLong(129, u'a');
  struct Case {
    const char* label;
    WideString appId;
    HRESULT expected;
  } const cases[] = {
      {"128 characters", longest, S_OK},
      {"129 characters", tooLong, E_INVALIDARG},
      {"a space", u"Tealeaf.Green Kettle", E_INVALIDARG},
      {"a tab", u"Tealeaf.\tKettle", E_INVALIDARG},
      {"a line feed at the end", u"Tealeaf.Kettle\n", E_INVALIDARG},
      {"DEL", u"Tealeaf.\x7F", E_INVALIDARG},
      {"a C1 control", u"Tealeaf.\x85Kettle", E_INVALIDARG},
      {"a backslash, which would make the key a path", u"Tealeaf\\..\\Kettle", E_INVALIDARG},
      {"letters beyond ASCII and punctuation", u"Théière-Co.Kettle_2!", S_OK},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.label);
    standin::EndThreadRuntime();
    ForgetCalls();
    BrevanoteOptions options = Kettle();
    options.appUserModelId = each.appId.c_str();
    options.displayName = WIDE("Kettle");
    EXPECT_EQ(InitializeToastsWithOptions(&options), each.expected);
    if (FAILED(each.expected)) {
      EXPECT_EQ(Calls(), std::vector<std::string>{});
    }
    UnInitializeToasts();
  }
  // A name or an icon belongs to an identity of the host's own: the shared
  // one is no single host's to rename.
  for (const bool icon : {false, true}) {
    SCOPED_TRACE(icon ? "an icon alone" : "a display name alone");
    ForgetCalls();
    BrevanoteOptions options = handler_.Options(WIDE("Kettle"));
    (icon ? options.iconPath : options.displayName) = WIDE("/icons/kettle.png");
    EXPECT_EQ(InitializeToastsWithOptions(&options), E_INVALIDARG);
    EXPECT_EQ(Calls(), std::vector<std::string>{});
  }
}

TEST_F(AppIdentityTest, EveryNotifierHistoryCallAndSettingQueryUsesTheHostsIdentity) {
  const BrevanoteOptions options = Kettle();
  ASSERT_EQ(InitializeToastsWithOptions(&options), S_OK);
  EXPECT_THAT(Shortcut("Kettle"), HasSubstr("\nX-AppUserModel-ID=Tealeaf.Kettle\n"));

  ForgetCalls();
  ToastId rich = 0;
  ToastId plain = 0;
  BrevanoteToast toast = PlainToastContent();
  ASSERT_EQ(ShowToastWithContent(&toast, &rich), S_OK);
  ASSERT_EQ(ShowToast(WIDE("T"), WIDE("B"), nullptr, 0, &plain), S_OK);
  EXPECT_FALSE(standin::History("Tealeaf.Kettle").empty());
  EXPECT_EQ(standin::History(kSharedId).size(), 0U);
  HideToast(plain);
  int32_t setting = -1;
  EXPECT_EQ(GetNotificationSetting(&setting), S_OK);
  EXPECT_EQ(RemoveToastGroup(nullptr), S_OK);
  EXPECT_EQ(RemoveAllToasts(), S_OK);
  EXPECT_EQ(standin::History("Tealeaf.Kettle").size(), 0U);
  // Shown twice, hidden, asked, and the group's toast hidden on removal.
  EXPECT_EQ(Notifiers(), std::vector<std::string>(5, "Tealeaf.Kettle"));
  for (const ScreenAction& action : standin::ScreenLog()) {
    EXPECT_EQ(action.appId, "Tealeaf.Kettle");
  }

  // The teardown hides what is left under the identity it was shown with,
  // then goes back to the shared one.
  ASSERT_EQ(ShowToastWithContent(&toast, &rich), S_OK);
  ForgetCalls();
  UnInitializeToasts();
  EXPECT_EQ(Notifiers(), std::vector<std::string>{"Tealeaf.Kettle"});
  // The host's own runtime initialization, as a host may show without one
  // of the module's.
  ASSERT_EQ(RoInitialize(RO_INIT_SINGLETHREADED), S_OK);
  ForgetCalls();
  ASSERT_EQ(ShowToast(WIDE("T"), WIDE("B"), nullptr, 0, &plain), S_OK);
  EXPECT_EQ(Notifiers(), std::vector<std::string>{kSharedId});
  RoUninitialize();

  // So does an initialization without one, of either interface.
  for (const bool first : {true, false}) {
    ASSERT_EQ(InitializeToastsWithOptions(&options), S_OK);
    // Written back also when its own memory names the file: the shared
    // identity wrote over it since.
    EXPECT_THAT(Shortcut("Kettle"), HasSubstr("\nX-AppUserModel-ID=Tealeaf.Kettle\n"));
    const BrevanoteOptions shared = handler_.Options(WIDE("Kettle"));
    ASSERT_EQ(first ? InitializeToasts(&host_, WIDE("Kettle")) : InitializeToastsWithOptions(&shared), S_OK);
    EXPECT_THAT(Shortcut("Kettle"), HasSubstr("\nX-AppUserModel-ID=Zalvorink Lab.QRN.Toasts\n"));
    ForgetCalls();
    ASSERT_EQ(ShowToast(WIDE("T"), WIDE("B"), nullptr, 0, &plain), S_OK);
    EXPECT_EQ(Notifiers(), std::vector<std::string>{kSharedId});
  }
}

TEST_F(AppIdentityTest, EachIdentityRemembersItsOwnShortcut) {
  const std::string programs = AppDataFolder() + "/Microsoft/Windows/Start Menu/Programs/";
  ASSERT_EQ(InitializeToasts(&host_, WIDE("Shared")), S_OK);
  BrevanoteOptions kettle = Kettle();
  ASSERT_EQ(InitializeToastsWithOptions(&kettle), S_OK);
  BrevanoteOptions teapot = handler_.Options(WIDE("Teapot"));
  teapot.appUserModelId = WIDE("Tealeaf.Teapot");
  ASSERT_EQ(InitializeToastsWithOptions(&teapot), S_OK);
  // No program evicts another's shortcut.
  EXPECT_TRUE(std::filesystem::exists(programs + "Shared.lnk"));
  EXPECT_THAT(Shortcut("Kettle"), HasSubstr("\nX-AppUserModel-ID=Tealeaf.Kettle\n"));
  EXPECT_THAT(Shortcut("Teapot"), HasSubstr("\nX-AppUserModel-ID=Tealeaf.Teapot\n"));

  // Each finds its own in place: nothing is written again.
  for (const BrevanoteOptions* options : {&kettle, &teapot}) {
    ForgetCalls();
    ASSERT_EQ(InitializeToastsWithOptions(options), S_OK);
    EXPECT_EQ(CountOf("Save") + CountOf("DeleteFileW"), 0U);
  }
  ForgetCalls();
  ASSERT_EQ(InitializeToasts(&host_, WIDE("Shared")), S_OK);
  EXPECT_EQ(CountOf("Save") + CountOf("DeleteFileW"), 0U);

  // A new name replaces only the identity's own older shortcut.
  BrevanoteOptions renamed = Kettle(WIDE("Kettle Two"));
  ASSERT_EQ(InitializeToastsWithOptions(&renamed), S_OK);
  EXPECT_FALSE(std::filesystem::exists(programs + "Kettle.lnk"));
  EXPECT_TRUE(std::filesystem::exists(programs + "Teapot.lnk"));
  EXPECT_TRUE(std::filesystem::exists(programs + "Shared.lnk"));

  // The shared shortcut written over with an identity of a host's own is
  // written back at the shared one's next initialization.
  BrevanoteOptions overShared = Kettle(WIDE("Shared"));
  ASSERT_EQ(InitializeToastsWithOptions(&overShared), S_OK);
  EXPECT_THAT(Shortcut("Shared"), HasSubstr("\nX-AppUserModel-ID=Tealeaf.Kettle\n"));
  ASSERT_EQ(InitializeToasts(&host_, WIDE("Shared")), S_OK);
  EXPECT_THAT(Shortcut("Shared"), HasSubstr("\nX-AppUserModel-ID=Zalvorink Lab.QRN.Toasts\n"));
}

TEST_F(AppIdentityTest, TheDisplayNameAndIconAreRegisteredForTheIdentityUnderEveryPolicy) {
  BrevanoteOptions options = Kettle();
  ASSERT_EQ(InitializeToastsWithOptions(&options), S_OK);
  EXPECT_FALSE(standin::RegistryKeyExists(kKettleKey));

  for (const int32_t policy :
       {BrevanoteShortcutCreate, BrevanoteShortcutRequireExisting, BrevanoteShortcutNone}) {
    SCOPED_TRACE(policy);
    standin::DeleteRegistryKey(kKettleKey);
    options.shortcutPolicy = policy;
    options.displayName = WIDE("Kettle & Co");
    options.iconPath = WIDE("/opt/kettle/kettle.png");
    ASSERT_EQ(InitializeToastsWithOptions(&options), S_OK);
    EXPECT_EQ(Registered(WIDE("DisplayName")), u"Kettle & Co");
    EXPECT_EQ(Registered(WIDE("IconUri")), u"/opt/kettle/kettle.png");
  }

  // One without the other leaves the other as it was.
  options.displayName = nullptr;
  options.iconPath = WIDE("/opt/kettle/new.png");
  ASSERT_EQ(InitializeToastsWithOptions(&options), S_OK);
  EXPECT_EQ(Registered(WIDE("DisplayName")), u"Kettle & Co");
  EXPECT_EQ(Registered(WIDE("IconUri")), u"/opt/kettle/new.png");

  // A registration that fails fails the initialization with its code.
  for (const char* operation : {"RegCreateKeyExW", "RegSetValueExW"}) {
    SCOPED_TRACE(operation);
    standin::ClearFaults();
    standin::FailCall(operation, 1, HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
    EXPECT_EQ(InitializeToastsWithOptions(&options), HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
  }
  standin::ClearFaults();
}

TEST_F(AppIdentityTest, AHostOfTheFirstVersionIsReadToItsSizeOnly) {
  static_assert(BREVANOTE_OPTIONS_SIZE_V1 == (sizeof(void*) == 8 ? 40 : 20), "the first version's layout");
  constexpr std::size_t kIdEnd = offsetof(BrevanoteOptions, appUserModelId) + sizeof(void*);
  constexpr std::size_t kNameEnd = offsetof(BrevanoteOptions, displayName) + sizeof(void*);
  constexpr std::size_t kIconEnd = offsetof(BrevanoteOptions, iconPath) + sizeof(void*);
  struct Case {
    std::size_t size;
    const char* notifier;
    bool named;
    bool icon;
  } const cases[] = {
      {BREVANOTE_OPTIONS_SIZE_V1, "Zalvorink Lab.QRN.Toasts", false, false},
      {kIdEnd - 1, "Zalvorink Lab.QRN.Toasts", false, false},
      {kIdEnd, "Tealeaf.Kettle", false, false},
      {kNameEnd - 1, "Tealeaf.Kettle", false, false},
      {kNameEnd, "Tealeaf.Kettle", true, false},
      {kIconEnd - 1, "Tealeaf.Kettle", true, false},
      {kIconEnd, "Tealeaf.Kettle", true, true},
      {sizeof(BrevanoteOptions) + 64, "Tealeaf.Kettle", true, true},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.size);
    standin::DeleteRegistryKey(kKettleKey);
    // What lies past the size is no part of the host's options: were it
    // read, an invalid identity would refuse the call.
    struct {
      BrevanoteOptions options;
      unsigned char more[64];
    } given{};
    given.options = Kettle();
    given.options.displayName = WIDE("Kettle");
    given.options.iconPath = WIDE("/kettle.png");
    given.options.size = static_cast<uint32_t>(each.size);
    ASSERT_EQ(InitializeToastsWithOptions(&given.options), S_OK);
    EXPECT_EQ(standin::ReadRegistryValue(kKettleKey, u"DisplayName").has_value(), each.named);
    EXPECT_EQ(standin::ReadRegistryValue(kKettleKey, u"IconUri").has_value(), each.icon);
    ForgetCalls();
    ToastId id = 0;
    ASSERT_EQ(ShowToast(WIDE("T"), WIDE("B"), nullptr, 0, &id), S_OK);
    EXPECT_EQ(Notifiers(), std::vector<std::string>{each.notifier});
  }
}

TEST_F(AppIdentityTest, AFailedInitializationKeepsTheIdentityInForce) {
  const BrevanoteOptions options = Kettle();
  ASSERT_EQ(InitializeToastsWithOptions(&options), S_OK);
  BrevanoteOptions missing = handler_.Options(WIDE("Not Installed"), BrevanoteShortcutRequireExisting);
  missing.appUserModelId = WIDE("Tealeaf.Other");
  ASSERT_EQ(InitializeToastsWithOptions(&missing), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  ForgetCalls();
  int32_t setting = -1;
  EXPECT_EQ(GetNotificationSetting(&setting), S_OK);
  EXPECT_EQ(Notifiers(), std::vector<std::string>{"Tealeaf.Kettle"});
}

} // namespace
