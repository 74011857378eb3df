// A click after the program has exited: the activator in the options (its
// rules and versions), the shortcut's ToastActivatorCLSID, the per-user
// class registration, the class object's registration across
// initializations, and each Activate matched to a toast of this
// initialization or told as a click after exit, once.
#include "manager/toast_manager.h"
#include "platform/standin/class_objects.h"
#include "platform/standin/environment.h"
#include "platform/standin/registry.h"
#include "support/activator_client.h"
#include "support/standin_fixture.h"
#include "support/test_screen.h"

#include <gmock/gmock.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

using standin::ToastEvent;
using testing::HasSubstr;
using testing::Not;
using toast_activation::INotificationActivationCallback;

namespace {

constexpr WCHAR kKettleId[] = WIDE("Tealeaf.Kettle");
// The same class in both cases, and another.
constexpr WCHAR kClsidText[] = WIDE("{0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D}");
constexpr WCHAR kClsidLower[] = WIDE("{0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c5d}");
// kClsidText as a struct: the first three groups are numbers, the last two are eight single bytes
// in the order of the text, so "8C9D-0E1F..." becomes 0x8C, 0x9D, 0x0E, 0x1F.
constexpr CLSID kClsid = {0x0A1B2C3D, 0x4E5F, 0x6A7B, {0x8C, 0x9D, 0x0E, 0x1F, 0x2A, 0x3B, 0x4C, 0x5D}};
constexpr WCHAR kOtherText[] = WIDE("{FFFFFFFF-0000-1111-2222-333344445555}");
constexpr CLSID kOther = {0xFFFFFFFF, 0x0000, 0x1111, {0x22, 0x22, 0x33, 0x33, 0x44, 0x44, 0x55, 0x55}};
// COM looks here for the command line that starts the program for this class; the command is the
// key's default value.
const WideString kServerKey =
    u"Software\\Classes\\CLSID\\{0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D}\\LocalServer32";
const WideString kIdentityKey = u"Software\\Classes\\AppUserModelId\\Tealeaf.Kettle";

// What a handler was given, copied during the call.
struct Click {
  // 0 for a click that matched no toast; flags then holds BrevanoteEventClickAfterExit.
  ToastId id = 0;
  int32_t kind = 0;
  uint32_t flags = 0;
  WideString arguments;
  InputPairs inputs;
  // Compares every field, so that a test comparing whole lists also fails on a stray flag or a
  // lost input.
  bool operator==(const Click& other) const {
    return id == other.id && kind == other.kind && flags == other.flags && arguments == other.arguments &&
           inputs == other.inputs;
  }
};
// GoogleTest calls this when a comparison fails. Arguments and inputs are told by their number
// only, so two clicks that print alike can still differ in their text.
void PrintTo(const Click& click, std::ostream* out) {
  *out << "{id " << click.id << ", kind " << click.kind << ", flags " << click.flags << ", "
       << click.arguments.size() << " units of arguments, " << click.inputs.size() << " inputs}";
}

// A host's handler together with its record. Handle is static, as the options take a plain
// function, and finds its recorder through the context; a recorder must therefore outlive the last
// event told to it. The mutex is there because clicks can come from several threads at once.
class ClickRecorder {
public:
  static void BREVANOTE_CALL Handle(void* context, const BrevanoteToastEvent* event) {
    auto* self = static_cast<ClickRecorder*>(context);
    Click click{event->id, event->kind, event->flags, WideString(event->arguments), {}};
    for (uint32_t at = 0; at < event->inputCount; ++at) {
      click.inputs.emplace_back(event->inputs[at].id, event->inputs[at].value);
    }
    // Taken only after the event is copied, so that threads wait for each other just for the
    // append.
    const std::lock_guard<std::mutex> hold(self->mutex_);
    self->clicks_.push_back(std::move(click));
  }
  // Hands out a copy made under the lock, so a test can walk through it while further clicks
  // arrive.
  std::vector<Click> Clicks() const {
    const std::lock_guard<std::mutex> hold(mutex_);
    return clicks_;
  }

private:
  mutable std::mutex mutex_;
  std::vector<Click> clicks_;
};

// The text of a registry string without its terminating null. A value that does not exist gives
// "<absent>", so that one comparison covers both presence and content. A wrong type or a missing
// terminator is recorded as a failure, and the text is still returned.
WideString StoredString(const WideString& key, const WideString& name, DWORD type = REG_SZ) {
  const auto value = standin::ReadRegistryValue(key, name);
  if (!value) {
    return u"<absent>";
  }
  EXPECT_EQ(value->type, type);
  // The size is in bytes and counts the terminator: six bytes make three units, of which the last
  // is the null taken off below.
  WideString text(value->data.size() / sizeof(WCHAR), 0);
  std::memcpy(text.data(), value->data.data(), text.size() * sizeof(WCHAR));
  EXPECT_TRUE(!text.empty() && text.back() == 0);
  // The expectation above does not stop the function, and pop_back on an empty string is
  // undefined.
  if (!text.empty()) {
    text.pop_back();
  }
  return text;
}

// Gives each test a complete set of options with an activator, and a recorder behind them. A test
// then changes just the fields it is about, so a different result can be put down to those.
class ActivatorTest : public StandinTest {
protected:
  // Null gives options without an activator. The struct holds the pointer and not a copy, so the
  // text passed in must live as long as the options are used.
  BrevanoteOptions Options(const WCHAR* clsid = kClsidText) {
    BrevanoteOptions options{};
    options.size = sizeof(options);
    options.shortcutName = WIDE("Kettle");
    options.shortcutPolicy = BrevanoteShortcutCreate;
    options.handler = &ClickRecorder::Handle;
    options.context = &recorder_;
    options.appUserModelId = kKettleId;
    options.activatorClsid = clsid;
    return options;
  }

  std::string Shortcut() const {
    std::ifstream file(AppDataFolder() + "/Microsoft/Windows/Start Menu/Programs/Kettle.lnk");
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  // A toast with launch arguments "open" and two buttons.
  static ToastId ShowWithButtons(const WCHAR* launch = WIDE("open")) {
    static const BrevanoteButton buttons[] = {{WIDE("Reply"), WIDE("reply")}, {WIDE("Mute"), WIDE("mute")}};
    BrevanoteToast toast = PlainToastContent();
    toast.launchArguments = launch;
    toast.buttons = buttons;
    toast.buttonCount = 2;
    ToastId id = 0;
    // An ASSERT needs a function that returns void; here a failed show marks the test as failed
    // and the id is returned all the same.
    EXPECT_EQ(ShowToastWithContent(&toast, &id), S_OK);
    return id;
  }

  // Shared by all initializations of one test, so its list grows across them.
  ClickRecorder recorder_;
};

// The class text must be the braced form of 38 units: 32 hex digits in either case, four dashes in
// their places and two braces. One digit less or more, or a space behind it, is refused. Each
// refusal must also leave the log of platform calls empty, which shows that all options are
// checked before the first of them takes effect.
TEST_F(ActivatorTest, AnActivatorThatBreaksTheRulesIsRefusedBeforeAnythingHappens) {
  // Both sides of the limit: 255 units are accepted, 256 are not.
  const WideString longestEntry(255, u'k');
  const WideString tooLongEntry(256, u'k');
  struct Case {
    const char* label;
    const WCHAR* clsid;
    // False leaves appUserModelId null. That is refused together with an activator and accepted
    // without one, as the desktop entry cases show.
    bool identity;
    // The value is checked even where it has nothing to apply to: -1 is refused although that case
    // gives no activator.
    int32_t registration;
    WideString desktopEntry;
    HRESULT expected;
  } const cases[] = {
      {"upper case", kClsidText, true, BrevanoteActivatorRegisterPerUser, u"", S_OK},
      {"lower case", kClsidLower, true, BrevanoteActivatorInstalled, u"", S_OK},
      {"mixed case", WIDE("{0a1B2c3D-4e5F-6a7B-8c9D-0e1F2a3B4c5D}"), true, 0, u"", S_OK},
      {"without braces", WIDE("0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D"), true, 0, u"", E_INVALIDARG},
      {"a digit short", WIDE("{0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5}"), true, 0, u"", E_INVALIDARG},
      {"a digit more", WIDE("{0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5DE}"), true, 0, u"", E_INVALIDARG},
      {"a dash moved", WIDE("{0A1B2C3D4-E5F-6A7B-8C9D-0E1F2A3B4C5D}"), true, 0, u"", E_INVALIDARG},
      {"not hex", WIDE("{0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5G}"), true, 0, u"", E_INVALIDARG},
      {"text after it", WIDE("{0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D} "), true, 0, u"", E_INVALIDARG},
      {"a struct's numbers", WIDE("{0x0A1B2C3D,0x4E5F,0x6A7B,{0x8C,0x9D}}"), true, 0, u"", E_INVALIDARG},
      {"without an identity", kClsidText, false, 0, u"", E_INVALIDARG},
      {"an unknown registration", kClsidText, true, 2, u"", E_INVALIDARG},
      {"an unknown registration, no activator", nullptr, false, -1, u"", E_INVALIDARG},
      {"a desktop entry of 255", nullptr, false, 0, longestEntry, S_OK},
      {"a desktop entry of 256", nullptr, false, 0, tooLongEntry, E_INVALIDARG},
      {"a desktop entry with a slash", nullptr, false, 0, u"apps/kettle", E_INVALIDARG},
      {"a desktop entry with a line feed", nullptr, false, 0, u"kettle\n", E_INVALIDARG},
      {"a desktop entry of a reverse domain", nullptr, false, 0, u"org.tealeaf.Kettle", S_OK},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.label);
    standin::EndThreadRuntime();
    // Cleared after the thread's runtime has ended, so that the log holds only what this case's
    // call does.
    ForgetCalls();
    BrevanoteOptions options = Options(each.clsid);
    options.appUserModelId = each.identity ? kKettleId : nullptr;
    options.activatorRegistration = each.registration;
    // Points into the case's own string, which lives as long as the table.
    options.desktopEntry = each.desktopEntry.c_str();
    EXPECT_EQ(InitializeToastsWithOptions(&options), each.expected);
    if (FAILED(each.expected)) {
      EXPECT_EQ(Calls(), std::vector<std::string>{});
    }
    UnInitializeToasts();
  }
}

// The host's size tells how much of the struct it filled. A field counts only when the size covers
// its last byte; one byte less, and it is taken as not given. The cases step through the class,
// the arguments and the registration, and read the outcome from the number of class objects and
// from the command in the registry.
TEST_F(ActivatorTest, AHostOfAnEarlierVersionIsReadToItsSizeOnly) {
  // Hosts built against the second version pass this very number, so it must stay as it is when
  // fields are added behind it.
  static_assert(BREVANOTE_OPTIONS_SIZE_V2 == (sizeof(void*) == 8 ? 64 : 32), "the second version's layout");
  // Each of these is the offset just past a field: that size covers the field whole, and one less
  // cuts off its last byte.
  constexpr std::size_t kClsidEnd = offsetof(BrevanoteOptions, activatorClsid) + sizeof(void*);
  constexpr std::size_t kArgumentsEnd = offsetof(BrevanoteOptions, activatorArguments) + sizeof(void*);
  constexpr std::size_t kRegistrationEnd =
      offsetof(BrevanoteOptions, activatorRegistration) + sizeof(int32_t);
  struct Case {
    std::size_t size;
    // Whether a class object is registered with COM, which depends on the class alone and not on
    // who writes the registry.
    bool registered;
    const char16_t* command; // after the executable's quoted path
  } const cases[] = {
      {BREVANOTE_OPTIONS_SIZE_V2, false, nullptr},
      {kClsidEnd - 1, false, nullptr},
      {kClsidEnd, true, u""},
      {kArgumentsEnd - 1, true, u""},
      {kArgumentsEnd, true, u" --from-toast"},
      // Installed, once the size covers it: nothing written.
      {kRegistrationEnd - 1, true, u" --from-toast"},
      {kRegistrationEnd, true, nullptr},
      {sizeof(BrevanoteOptions), true, nullptr},
  };
  standin::SetExecutablePath(WideString(u"C:\\Tealeaf\\Kettle.exe"));
  for (const Case& each : cases) {
    SCOPED_TRACE(each.size);
    // Without this, a command written by the case before could be read as this one's.
    standin::DeleteRegistryKey(u"Software\\Classes");
    // Past the size lies what no host of that version set: read, it would
    // refuse the call.
    struct {
      BrevanoteOptions options;
      unsigned char more[64];
    } given{};
    given.options = Options();
    given.options.activatorArguments = WIDE("--from-toast");
    given.options.activatorRegistration = BrevanoteActivatorInstalled;
    given.options.desktopEntry = WIDE("not/a/name");
    given.options.size = static_cast<uint32_t>(each.size);
    // A size that reaches into desktopEntry makes the name count, and the slashes in it would fail
    // the call; such a case gets a valid name instead.
    if (each.size > offsetof(BrevanoteOptions, desktopEntry)) {
      given.options.desktopEntry = WIDE("kettle");
    }
    ASSERT_EQ(InitializeToastsWithOptions(&given.options), S_OK);
    // Also 1 for an installed activator: the installer takes over the registry entries, but the
    // running process still has to offer its class object.
    EXPECT_EQ(standin::RegisteredClassObjectCount(), each.registered ? 1U : 0U);
    const WideString command = StoredString(kServerKey, u"");
    if (each.command == nullptr) {
      EXPECT_EQ(command, u"<absent>");
    } else {
      EXPECT_EQ(command, u"\"C:\\Tealeaf\\Kettle.exe\"" + WideString(each.command));
    }
    UnInitializeToasts();
  }
  standin::SetExecutablePath(std::nullopt);
}

// The command is the executable's path in quotes, then a space and the host's arguments exactly as
// given, their own quotes included. Null and empty arguments add nothing, not even the space. With
// an installed activator the arguments have no effect, as no command is written.
TEST_F(ActivatorTest, TheClassIsRegisteredPerUserUnlessTheInstallerDidAndTheShortcutDeclaresIt) {
  struct Case {
    const char* label;
    int32_t registration;
    const WCHAR* arguments;
    const char16_t* command; // null: nothing written
  } const cases[] = {
      {"per user, no arguments", BrevanoteActivatorRegisterPerUser, nullptr, u""},
      {"per user, empty arguments", BrevanoteActivatorRegisterPerUser, WIDE(""), u""},
      {"per user, with arguments", BrevanoteActivatorRegisterPerUser, WIDE("--toast \"x y\""),
       u" --toast \"x y\""},
      {"installed", BrevanoteActivatorInstalled, nullptr, nullptr},
      {"installed, with arguments", BrevanoteActivatorInstalled, WIDE("--toast"), nullptr},
  };
  // The path has a space in it: without the quotes, Windows could take "C:\Program" for the
  // executable and the rest for arguments.
  standin::SetExecutablePath(WideString(u"C:\\Program Files\\Tealeaf\\Kettle.exe"));
  for (const Case& each : cases) {
    SCOPED_TRACE(each.label);
    standin::DeleteRegistryKey(u"Software\\Classes");
    // Given in lower case, written in the one form everywhere.
    BrevanoteOptions options = Options(kClsidLower);
    options.activatorRegistration = each.registration;
    options.activatorArguments = each.arguments;
    ASSERT_EQ(InitializeToastsWithOptions(&options), S_OK);
    if (each.command == nullptr) {
      // The common parent is looked for, so this covers the class's key and the identity's key in
      // one.
      EXPECT_FALSE(standin::RegistryKeyExists(u"Software\\Classes"));
    } else {
      EXPECT_EQ(StoredString(kServerKey, u""),
                u"\"C:\\Program Files\\Tealeaf\\Kettle.exe\"" + WideString(each.command));
      EXPECT_EQ(StoredString(kIdentityKey, u"CustomActivator"), kClsidText);
    }
    // The shortcut declares the class under either.
    EXPECT_THAT(Shortcut(),
                HasSubstr("\nX-AppUserModel-ToastActivatorCLSID={0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D}\n"));
    EXPECT_THAT(Shortcut(), HasSubstr("\nX-AppUserModel-ID=Tealeaf.Kettle\n"));
    UnInitializeToasts();
  }
  standin::SetExecutablePath(std::nullopt);
}

// The steps build on each other: there is no teardown between them, and each one finds the
// shortcut that the step before left. A Save in the log means that the file was written. The same
// class in lower case is no change, so the second step writes nothing, while dropping the
// activator and taking it up again are changes.
TEST_F(ActivatorTest, AShortcutIsWrittenAnewWhenItsActivatorChanges) {
  struct Step {
    const char* label;
    const WCHAR* clsid;
    bool written;
    const char* declared; // null: no activator line
  } const steps[] = {
      {"first", kClsidText, true, "{0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D}"},
      {"the same again", kClsidLower, false, "{0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D}"},
      {"another class", kOtherText, true, "{FFFFFFFF-0000-1111-2222-333344445555}"},
      {"none", nullptr, true, nullptr},
      {"none again", nullptr, false, nullptr},
      {"one again", kClsidText, true, "{0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D}"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.label);
    // Each step counts only its own Save.
    ForgetCalls();
    const BrevanoteOptions options = Options(step.clsid);
    ASSERT_EQ(InitializeToastsWithOptions(&options), S_OK);
    EXPECT_EQ(CountOf("Save"), step.written ? 1U : 0U);
    if (step.declared != nullptr) {
      EXPECT_THAT(Shortcut(), HasSubstr(std::string("ToastActivatorCLSID=") + step.declared + "\n"));
    } else {
      // Without an activator the whole property is gone; it is not kept with an empty value.
      EXPECT_THAT(Shortcut(), Not(HasSubstr("ToastActivatorCLSID")));
    }
  }
}

// One process goes through several initializations in a row. After each one that is checked, the
// number of class objects is one with an activator and zero without, whatever the initialization
// before had registered.
TEST_F(ActivatorTest, TheClassObjectLivesFromOneInitializationToTheNext) {
  const BrevanoteOptions first = Options();
  ASSERT_EQ(InitializeToastsWithOptions(&first), S_OK);
  EXPECT_EQ(standin::RegisteredClassObjectCount(), 1U);
  EXPECT_TRUE(RegisteredFactory(kClsid));
  EXPECT_THAT(standin::ArgumentLog(), testing::Contains("CoRegisterClassObject context 4 flags 1"));

  // Another class: the first is revoked before the second is registered.
  const BrevanoteOptions other = Options(kOtherText);
  ASSERT_EQ(InitializeToastsWithOptions(&other), S_OK);
  EXPECT_EQ(standin::RegisteredClassObjectCount(), 1U);
  EXPECT_FALSE(RegisteredFactory(kClsid));
  EXPECT_TRUE(RegisteredFactory(kOther));

  // The same class again: one registration still.
  ASSERT_EQ(InitializeToastsWithOptions(&other), S_OK);
  EXPECT_EQ(standin::RegisteredClassObjectCount(), 1U);

  // Without an activator, and through the first interface: none.
  const BrevanoteOptions without = Options(nullptr);
  ASSERT_EQ(InitializeToastsWithOptions(&without), S_OK);
  EXPECT_EQ(standin::RegisteredClassObjectCount(), 0U);
  // Registers the class once more, so that the call through the first interface has a registration
  // to end.
  ASSERT_EQ(InitializeToastsWithOptions(&first), S_OK);
  ASSERT_EQ(InitializeToasts(&host_, WIDE("Kettle")), S_OK);
  EXPECT_EQ(standin::RegisteredClassObjectCount(), 0U);

  ASSERT_EQ(InitializeToastsWithOptions(&first), S_OK);
  // Drops the revocations of the steps above; the single one counted below then belongs to
  // UnInitializeToasts.
  ForgetCalls();
  UnInitializeToasts();
  EXPECT_EQ(standin::RegisteredClassObjectCount(), 0U);
  EXPECT_EQ(CountOf("CoRevokeClassObject"), 1U);
  // Revoked before the module's runtime initialization ends.
  const std::vector<std::string> calls = Calls();
  // The count above has shown that there is a revocation to find, so this compares its place with
  // that of the first RoUninitialize. The order matters because revoking is itself a COM call and
  // needs the runtime.
  EXPECT_LT(std::find(calls.begin(), calls.end(), "CoRevokeClassObject"),
            std::find(calls.begin(), calls.end(), "RoUninitialize"));
}

// The former class object is revoked before the new one is registered. When the registration then
// fails, none is left, and the host does not go on with the old class.
TEST_F(ActivatorTest, ARefusedRegistrationFailsTheInitializationAndLeavesNoActivator) {
  constexpr auto kRefused = static_cast<HRESULT>(0x80070005u);
  const BrevanoteOptions first = Options();
  ASSERT_EQ(InitializeToastsWithOptions(&first), S_OK);
  // Set only after the first initialization has registered its class, so the failure meets the
  // second one. The host must get this same code back.
  standin::FailCall("CoRegisterClassObject", 1, kRefused);
  const BrevanoteOptions other = Options(kOtherText);
  EXPECT_EQ(InitializeToastsWithOptions(&other), kRefused);
  EXPECT_EQ(standin::RegisteredClassObjectCount(), 0U);
  // The rest of the initialization is in force: its handler has the events.
  const ToastId id = ShowWithButtons();
  // Comes through the toast's own event and needs no class object.
  standin::LatestShown()->Deliver(ToastEvent::Activated);
  EXPECT_EQ(recorder_.Clicks(), (std::vector<Click>{{id, ToastEventActivated, 0, u"open", {}}}));
}

// Puts the questions of a COM client to the factory and to the activator it makes, and checks the
// refusals as closely as the answers.
TEST_F(ActivatorTest, TheClassObjectAnswersAsComExpects) {
  const BrevanoteOptions options = Options();
  ASSERT_EQ(InitializeToastsWithOptions(&options), S_OK);
  const InterfaceRef<IClassFactory> factory = RegisteredFactory(kClsid);
  ASSERT_TRUE(factory);
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  // Asked by COM before it marshals: refused, as the object is not one.
  constexpr IID kMarshal = {0x00000003, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  constexpr IID kExternalConnection = {
      0x00000019, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  // Starts as a non-null pointer, so that the null found after the refused query must have been
  // written by QueryInterface, as COM requires.
  void* refused = &refused;
  EXPECT_EQ(factory->QueryInterface(kMarshal, &refused), E_NOINTERFACE);
  EXPECT_EQ(refused, nullptr);

  // Any non-null object will do as the outer one, and the factory is at hand. Aggregation must be
  // refused without handing out an activator.
  InterfaceRef<IUnknown> outer(factory.Get());
  InterfaceRef<INotificationActivationCallback> activator;
  EXPECT_EQ(
      factory->CreateInstance(outer.Get(), IidOf<INotificationActivationCallback>(), activator.PutVoid()),
      CLASS_E_NOAGGREGATION);
  EXPECT_FALSE(activator);
  ASSERT_EQ(factory->CreateInstance(nullptr, IidOf<INotificationActivationCallback>(), activator.PutVoid()),
            S_OK);
  InterfaceRef<IUnknown> identity;
  EXPECT_EQ(activator->QueryInterface(IID_IUnknown, identity.PutVoid()), S_OK);
  // The activator and its factory are separate objects: neither answers for interfaces it does not
  // have, and the activator does not lead back to IClassFactory.
  EXPECT_EQ(activator->QueryInterface(kExternalConnection, &refused), E_NOINTERFACE);
  EXPECT_EQ(activator->QueryInterface(IidOf<IClassFactory>(), &refused), E_NOINTERFACE);
}

// One click can arrive by two ways, through Activate and through the toast's own event. The first
// to come is told to the handler and the second is dropped. Activate names no toast, so its
// arguments are compared with the launch and button arguments of the toasts still known, where
// null counts as empty. With launch "open" and buttons "reply" and "mute", "mute" finds the toast,
// while "open=2" finds none and is told with id 0 and the flag.
TEST_F(ActivatorTest, EachClickReachesTheHandlerOnce) {
  enum class Order { ActivatorOnly, ActivatorThenOwnEvent, OwnEventThenActivator };
  struct Case {
    const char* label;
    const WCHAR* launch;    // the toast's launch arguments
    const WCHAR* activated; // Activate's invokedArgs
    Order order;
    bool matches; // the toast's id, else 0 and the flag
  } const cases[] = {
      {"a click on the toast", WIDE("open"), WIDE("open"), Order::ActivatorOnly, true},
      {"a button", WIDE("open"), WIDE("mute"), Order::ActivatorOnly, true},
      {"the activator, then the toast's own event", WIDE("open"), WIDE("open"), Order::ActivatorThenOwnEvent,
       true},
      {"the toast's own event, then the activator", WIDE("open"), WIDE("open"), Order::OwnEventThenActivator,
       true},
      {"a toast without launch arguments", nullptr, WIDE(""), Order::ActivatorOnly, true},
      {"null arguments for one without", nullptr, nullptr, Order::ActivatorOnly, true},
      {"arguments no toast has", WIDE("open"), WIDE("open=2"), Order::ActivatorOnly, false},
      {"null arguments, no such toast", WIDE("open"), nullptr, Order::ActivatorOnly, false},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.label);
    // A recorder for each case, so that the list compared at the end holds this case's clicks
    // alone.
    ClickRecorder recorder;
    BrevanoteOptions options = Options();
    options.context = &recorder;
    ASSERT_EQ(InitializeToastsWithOptions(&options), S_OK);
    // Two toasts with the same arguments, so that the arguments alone cannot decide and the order
    // of the search shows.
    const ToastId older = ShowWithButtons(each.launch);
    const ToastId id = ShowWithButtons(each.launch);
    ASSERT_NE(older, id);
    const auto toast = standin::LatestShown();
    // The character past U+FFFF takes two UTF-16 units, so the input also shows that a surrogate
    // pair arrives whole.
    const InputPairs inputs = {{u"reply", u"tea \U0001F375"}};
    if (each.order == Order::OwnEventThenActivator) {
      toast->DeliverActivation(each.activated != nullptr ? each.activated : u"", {});
    }
    // S_OK also where the toast's own event has already told the click: to COM it is dealt with,
    // although the handler is not called again.
    EXPECT_EQ(ActivateThroughCom(kClsid, each.activated, inputs), S_OK);
    if (each.order == Order::ActivatorThenOwnEvent) {
      toast->DeliverActivation(each.activated, {});
    }
    const WideString arguments = each.activated != nullptr ? each.activated : u"";
    // Newest first: the later of two alike toasts.
    Click expected{each.matches ? id : 0, ToastEventActivated,
                   each.matches ? 0U : static_cast<uint32_t>(BrevanoteEventClickAfterExit), arguments,
                   inputs};
    if (each.order == Order::OwnEventThenActivator) {
      expected.inputs.clear(); // the toast's own event brought none
    }
    // A list of exactly one: a click told twice fails here just as a lost one does.
    EXPECT_EQ(recorder.Clicks(), std::vector<Click>{expected});
    UnInitializeToasts();
  }
}

// ShowToast takes no launch arguments, so an Activate with empty ones must find its toast. Both
// orders of arrival run within one initialization, and in each the two reports have to become a
// single click with the toast's id and no flag.
TEST_F(ActivatorTest, AToastOfTheFirstInterfaceIsMatchedByItsEmptyArguments) {
  const BrevanoteOptions options = Options();
  ASSERT_EQ(InitializeToastsWithOptions(&options), S_OK);
  for (const bool ownEventFirst : {true, false}) {
    SCOPED_TRACE(ownEventFirst ? "its own event first" : "the activator first");
    // The recorder still holds the click of the round before, so the count is taken relative to
    // this.
    const std::size_t before = recorder_.Clicks().size();
    ToastId id = 0;
    ASSERT_EQ(ShowToast(WIDE("T"), WIDE("B"), nullptr, 0, &id), S_OK);
    const auto toast = standin::LatestShown();
    if (ownEventFirst) {
      toast->Deliver(ToastEvent::Activated);
    }
    EXPECT_EQ(ActivateThroughCom(kClsid, WIDE("")), S_OK);
    if (!ownEventFirst) {
      toast->Deliver(ToastEvent::Activated);
    }
    const auto clicks = recorder_.Clicks();
    // Fatal, as back() needs a list that is not empty.
    ASSERT_EQ(clicks.size(), before + 1);
    EXPECT_EQ(clicks.back().id, id);
    EXPECT_EQ(clicks.back().flags, 0U);
  }
}

// A toast can be matched only while it is in the table. A matched click takes it out, and so do
// hiding, removing and replacing it. The test clicks a toast for each of these ways and reads the
// order of the recorded clicks.
TEST_F(ActivatorTest, AMatchedToastIsOutOfTheTableAndForgottenToastsMatchNothing) {
  const BrevanoteOptions options = Options();
  ASSERT_EQ(InitializeToastsWithOptions(&options), S_OK);
  const ToastId clicked = ShowWithButtons(WIDE("clicked"));
  ASSERT_EQ(ActivateThroughCom(kClsid, WIDE("clicked")), S_OK);
  // Out of the table: hiding it touches the platform no more.
  ForgetCalls();
  HideToast(clicked);
  // Without the toast's entry there is nothing to hide, so the call must not reach the platform.
  EXPECT_EQ(CountOf("Hide"), 0U);

  // A toast that left the table (hidden, removed, replaced) matches no
  // later click: that one came after exit, as far as this run knows.
  const ToastId hidden = ShowWithButtons(WIDE("hidden"));
  HideToast(hidden);
  const ToastId removed = ShowWithButtons(WIDE("removed"));
  ASSERT_EQ(RemoveToast(removed), S_OK);
  BrevanoteToast labelled = PlainToastContent();
  // Both of the next two toasts carry this tag, so the second takes the first one's place. Their
  // launch arguments differ, which tells a click on one from a click on the other.
  labelled.tag = WIDE("kettle");
  labelled.launchArguments = WIDE("replaced");
  ToastId replaced = 0;
  ASSERT_EQ(ShowToastWithContent(&labelled, &replaced), S_OK);
  labelled.launchArguments = WIDE("replacement");
  ToastId replacement = 0;
  ASSERT_EQ(ShowToastWithContent(&labelled, &replacement), S_OK);
  for (const WCHAR* arguments : {WIDE("hidden"), WIDE("removed"), WIDE("replaced")}) {
    ASSERT_EQ(ActivateThroughCom(kClsid, arguments), S_OK);
  }
  ASSERT_EQ(ActivateThroughCom(kClsid, WIDE("replacement")), S_OK);
  const auto clicks = recorder_.Clicks();
  // The clicked toast, the three that had left the table, and the replacement.
  ASSERT_EQ(clicks.size(), 5U);
  EXPECT_EQ(clicks[0].id, clicked);
  for (std::size_t at = 1; at < 4; ++at) {
    EXPECT_EQ(clicks[at].id, 0U);
    EXPECT_EQ(clicks[at].flags, static_cast<uint32_t>(BrevanoteEventClickAfterExit));
  }
  // Replacing takes out only the earlier toast; the later one under the same tag is still matched.
  EXPECT_EQ(clicks[4].id, replacement);
}

// An activator can be called when there is nobody to tell: the host gave no handler, or it has
// shut the module down. Activate must then answer with an error and not S_OK, which would report
// the click as handled although no one heard of it.
TEST_F(ActivatorTest, WithoutAHandlerAClickIsRefusedSoThatItCanComeAgain) {
  struct Case {
    const char* label;
    bool nullHandler;
  } const cases[] = {{"a null handler", true}, {"after UnInitializeToasts", false}};
  for (const Case& each : cases) {
    SCOPED_TRACE(each.label);
    BrevanoteOptions options = Options();
    if (each.nullHandler) {
      options.handler = nullptr;
    }
    ASSERT_EQ(InitializeToastsWithOptions(&options), S_OK);
    // COM may still hold the factory when the registration ends.
    const InterfaceRef<IClassFactory> factory = RegisteredFactory(kClsid);
    ASSERT_TRUE(factory);
    // Made before the teardown, so it outlives the registration of its class. Its Activate has to
    // find out at the time of the call that there is no handler any more.
    InterfaceRef<INotificationActivationCallback> activator;
    ASSERT_EQ(factory->CreateInstance(nullptr, IidOf<INotificationActivationCallback>(), activator.PutVoid()),
              S_OK);
    if (!each.nullHandler) {
      UnInitializeToasts();
    }
    EXPECT_EQ(activator->Activate(kKettleId, WIDE("open"), nullptr, 0), CO_E_SERVER_STOPPING);
    EXPECT_EQ(recorder_.Clicks(), std::vector<Click>{});
    UnInitializeToasts();
  }
}

// Three threads click without pause while this one shows toasts, shuts down and initializes again.
// A click may fall on either side of a teardown, so S_OK and CO_E_SERVER_STOPPING are both right,
// but nothing else is. Ids and flags are not compared, since it depends on timing whether a click
// still finds a toast.
TEST_F(ActivatorTest, ClicksWhileTheHostTearsDownAndStartsAgainAreToldOrRefused) {
  constexpr int kRounds = 200;
  const BrevanoteOptions options = Options();
  ASSERT_EQ(InitializeToastsWithOptions(&options), S_OK);
  // Held through all the rounds, as a COM client might, even after its registration has been
  // revoked.
  const InterfaceRef<IClassFactory> factory = RegisteredFactory(kClsid);
  ASSERT_TRUE(factory);
  std::atomic<bool> done{false};
  std::atomic<long> told{0};
  std::atomic<long> refused{0};
  std::atomic<long> other{0};
  constexpr int kClickers = 3;
  std::vector<std::thread> clickers;
  clickers.reserve(kClickers);
  for (int thread = 0; thread < kClickers; ++thread) {
    clickers.emplace_back([&] {
      // One activator for each thread, made once and used across all teardowns: it is not bound to
      // the initialization under which it was made.
      InterfaceRef<INotificationActivationCallback> activator;
      if (FAILED(factory->CreateInstance(nullptr, IidOf<INotificationActivationCallback>(),
                                         activator.PutVoid()))) {
        other.fetch_add(1);
        return;
      }
      const toast_activation::NOTIFICATION_USER_INPUT_DATA input{WIDE("reply"), WIDE("tea")};
      while (!done.load()) {
        const HRESULT result = activator->Activate(kKettleId, WIDE("open"), &input, 1);
        (result == S_OK ? told : result == CO_E_SERVER_STOPPING ? refused : other).fetch_add(1);
      }
    });
  }
  for (int round = 0; round < kRounds; ++round) {
    ShowWithButtons();
    // Even rounds shut down first; odd ones initialize over a running initialization. Clicks have
    // to get through both kinds of change.
    if (round % 2 == 0) {
      UnInitializeToasts();
    }
    ASSERT_EQ(InitializeToastsWithOptions(&options), S_OK);
  }
  done.store(true);
  // Joined before the last teardown and before the counters are read, so that no click is under
  // way when the numbers are compared.
  for (std::thread& clicker : clickers) {
    clicker.join();
  }
  UnInitializeToasts();
  EXPECT_EQ(other.load(), 0);
  // Every click told reached the handler once, with its input.
  const auto clicks = recorder_.Clicks();
  // Equal only if each S_OK stands for one call of the handler and no refused click reached it.
  EXPECT_EQ(static_cast<long>(clicks.size()), told.load());
  for (const Click& click : clicks) {
    EXPECT_EQ(click.arguments, u"open");
    // The input must arrive whole in every click, also in one that ran alongside a teardown.
    EXPECT_EQ(click.inputs, (InputPairs{{u"reply", u"tea"}}));
  }
}

} // namespace
