// The second interface through the real DLL: on x86 each export is
// __stdcall (it pops exactly its arguments) and the C handler is called as
// one; events carry reasons, codes and arguments; rich content reaches the
// service as a ToastGeneric document; removal empties the history.
#include "c_host.h"
#include "calling_convention.h"
#include "host.h"
#include "service/service_control.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// This is E_ACCESSDENIED, injected as the platform's failure and then expected back unchanged, so
// a module that replaced it with a general code would be caught. The cast is needed because the
// literal is unsigned and HRESULT is signed.
constexpr HRESULT kRefused = static_cast<HRESULT>(0x80070005u);

#if defined(__i386__)
// The measure tells the conventions apart: the caller pops these.
int __cdecl TakesTwo(int first, int second) { return first + second; }
// Here the callee removes both four-byte words, so the measure must read 8 for it against 0 for
// the function above.
int __stdcall PopsTwo(int first, int second) { return first + second; }

// The `popped` checks on the exports below mean something only while this test holds. The result
// 5, from 2 and 3, shows that the pushed words also arrive as the arguments and that the return
// value is read.
TEST(CallingConvention, TheMeasureTellsStdcallFromCdecl) {
  const std::uint32_t words[] = {2, 3};
  EXPECT_EQ(CallPushing(reinterpret_cast<void*>(&TakesTwo), words, 2).popped, 0);
  const Called stdcall = CallPushing(reinterpret_cast<void*>(&PopsTwo), words, 2);
  EXPECT_EQ(stdcall.popped, 8);
  EXPECT_EQ(stdcall.result, 5u);
}
#endif

// Fields not set here stay zero or null, which stands for "not given". The struct only borrows the
// two strings, so they must outlive the show call. `size` announces the full current struct; tests
// that play an older host lower it afterwards.
BrevanoteToast Content(const wchar_t* title, const wchar_t* body) {
  BrevanoteToast toast{};
  toast.size = sizeof(toast);
  toast.title = title;
  toast.body = body;
  return toast;
}

class ExtendedTest : public HostTest {};

// On x86 each argument used here fills one four-byte slot, so the expected `popped` is four times
// the number of arguments: 4 for one, 8 for two, 12 for three and 0 for none. An export with
// another convention or parameter list would leave its caller's stack pointer off by the
// difference.
TEST_F(ExtendedTest, EveryExportPopsExactlyItsArguments) {
  EnsureSettingsRoot();
  int context = 0;
  const BrevanoteOptions options = CHandlerOptions(L"Brevanote Extended", &context);
  const Called initialized = Call(Module().InitializeToastsWithOptions, &options);
  EXPECT_EQ(initialized.result, 0u);
  EXPECT_EQ(initialized.popped, 4);

  const BrevanoteToast toast = Content(L"T", L"B");
  ToastId id = 0;
  const Called shown = Call(Module().ShowToastWithContent, &toast, &id);
  EXPECT_EQ(shown.result, 0u);
  EXPECT_EQ(shown.popped, 8);
  EXPECT_NE(id, 0u);

  int32_t setting = -1;
  const Called asked = Call(Module().GetNotificationSetting, &setting);
  EXPECT_EQ(asked.result, 0u);
  EXPECT_EQ(asked.popped, 4);
  EXPECT_EQ(setting, BrevanoteNotificationsEnabled);

  // The toast shown above has no tag or group, so this call and the group removal after it match
  // nothing. Both must still answer success: removing what is not there is no failure.
  const Called byTag = Call(Module().RemoveToastsByTag, L"t", L"g");
  EXPECT_EQ(byTag.result, 0u);
  EXPECT_EQ(byTag.popped, 8);
  const Called group = Call(Module().RemoveToastGroup, L"g");
  EXPECT_EQ(group.result, 0u);
  EXPECT_EQ(group.popped, 4);
  const Called one = Call(Module().RemoveToast, id);
  EXPECT_EQ(one.result, 0u);
  EXPECT_EQ(one.popped, 4);
  const Called all = Call(Module().RemoveAllToasts);
  EXPECT_EQ(all.result, 0u);
  EXPECT_EQ(all.popped, 0);
  wchar_t words[8] = {};
  // Starts at 1 so that the 0 expected below proves the export wrote it. The text is empty because
  // the calls before this one on the thread succeeded.
  std::uint32_t length = 1;
  const Called text = Call(Module().GetLastToastErrorText, &words[0], std::uint32_t{8}, &length);
  EXPECT_EQ(text.result, 0u);
  EXPECT_EQ(text.popped, 12);
  EXPECT_EQ(length, 0u);
  // A refusal comes back the same way.
  const Called refused =
      Call(Module().InitializeToastsWithOptions, static_cast<const BrevanoteOptions*>(nullptr));
  EXPECT_EQ(refused.result, static_cast<std::uint32_t>(E_INVALIDARG));
  EXPECT_EQ(refused.popped, 4);
}

TEST_F(ExtendedTest, TheCHandlerReceivesEveryEventWithItsDetails) {
  EnsureSettingsRoot();
  // Only the address matters: the handler must be given back this very pointer, which ties the
  // event to the options it was registered with.
  int context = 0;
  const BrevanoteOptions options = CHandlerOptions(L"Brevanote Extended", &context);
  ASSERT_EQ(Module().InitializeToastsWithOptions(&options), S_OK);
  const BrevanoteButton button{L"Reply", L"reply=7"};
  BrevanoteToast toast = Content(L"T", L"B");
  // Differs from the button's `reply=7` so that the two activations can be told apart: pressing
  // the button must bring the button's arguments, and a plain click must bring these.
  toast.launchArguments = L"open=7";
  toast.buttons = &button;
  toast.buttonCount = 1;
  // One row for each way a toast can end here, with the event expected from it. `reason` is -1
  // unless the toast was dismissed, when it is the platform's own number (0 closed by the user, 2
  // timed out), and `code` is nonzero only for the failure. The lambdas capture nothing, which
  // lets them convert to plain function pointers.
  struct Case {
    const char* label;
    int (*deliver)();
    int32_t kind;
    int32_t reason;
    HRESULT code;
    std::wstring arguments;
  } const cases[] = {
      {"button", [] { return StandinActivateLatest(L"reply=7"); }, ToastEventActivated, -1, 0, L"reply=7"},
      {"click", [] { return StandinDeliverToLatest(StandinActivated, 0); }, ToastEventActivated, -1, 0,
       L"open=7"},
      {"timed out", [] { return StandinDeliverToLatest(StandinDismissed, 2); }, ToastEventDismissed, 2, 0,
       L""},
      {"closed", [] { return StandinDeliverToLatest(StandinDismissed, 0); }, ToastEventDismissed, 0, 0, L""},
      {"failed", [] { return StandinDeliverToLatest(StandinFailed, static_cast<long>(kRefused)); },
       ToastEventFailed, -1, kRefused, L""},
  };
  // Many rounds: a handler called with the wrong convention would leave
  // the delivering thread's stack off by its arguments each time.
  for (int round = 0; round < 40; ++round) {
    // Each delivery gets a toast of its own, so 40 rounds of five cases make 200 shows. Comparing
    // the event's id with the one just returned rules out a leftover event from the case before.
    for (const Case& each : cases) {
      SCOPED_TRACE(each.label);
      ToastId id = 0;
      ASSERT_EQ(Module().ShowToastWithContent(&toast, &id), S_OK);
      ASSERT_EQ(each.deliver(), 1);
      // Read without any waiting: the test relies on the handler having run by the time the
      // delivery returns.
      const CHandlerEvents heard = CHandlerHeard();
      EXPECT_EQ(heard.context, &context);
      EXPECT_EQ(heard.event.size, sizeof(BrevanoteToastEvent));
      EXPECT_EQ(heard.event.id, id);
      EXPECT_EQ(heard.event.kind, each.kind);
      EXPECT_EQ(heard.event.reason, each.reason);
      EXPECT_EQ(heard.event.errorCode, each.code);
      EXPECT_EQ(std::wstring(heard.arguments), each.arguments);
    }
  }
}

TEST_F(ExtendedTest, RichContentReplacementRemovalAndTheSetting) {
  EnsureSettingsRoot();
  const BrevanoteOptions options = CHandlerOptions(L"Brevanote Extended", nullptr);
  ASSERT_EQ(Module().InitializeToastsWithOptions(&options), S_OK);
  const BrevanoteButton button{L"Open", L"open"};
  BrevanoteToast toast = Content(L"Download", L"10%");
  // The tag is what makes the second show below a replacement; without it the two toasts would
  // stand side by side and the counts of 1 would fail.
  toast.tag = L"download";
  toast.attribution = L"via Wine";
  toast.buttons = &button;
  toast.buttonCount = 1;
  // The lifetime is not part of the document: the exact text expected below has no trace of it.
  toast.expiryMs = 60000;
  ToastId first = 0;
  ASSERT_EQ(Module().ShowToastWithContent(&toast, &first), S_OK);
  const std::vector<std::string> log = ScreenLog();
  ASSERT_EQ(log.size(), 1u);
  // The whole line is compared, so the order of elements counts as well: title, body, attribution,
  // then the actions. The number after `shown` counts toasts in the order in which the service got
  // them.
  EXPECT_EQ(log[0],
            "shown 1 Zalvorink Lab.QRN.Toasts <toast><visual><binding template=\"ToastGeneric\">"
            "<text>Download</text><text>10%</text><text placement=\"attribution\">via Wine</text>"
            "</binding></visual><actions><action content=\"Open\" arguments=\"open\"/></actions></toast>");
  toast.body = L"60%";
  // Must come before the second show. After it, "latest" means the replacement, and the first
  // toast could no longer be reached to raise an event on it.
  ASSERT_EQ(StandinHoldLatest(), 1);
  ToastId second = 0;
  ASSERT_EQ(Module().ShowToastWithContent(&toast, &second), S_OK);
  EXPECT_EQ(StandinOnScreen(), 1u) << "replaced in place";
  EXPECT_EQ(StandinInHistory(), 1u);
  // An event the platform still raises on the replaced toast is not heard.
  const int heard = CHandlerHeard().calls;
  ASSERT_EQ(StandinDeliverToHeld(StandinDismissed, 0), 1);
  EXPECT_EQ(CHandlerHeard().calls, heard);
  // Timed out: off the screen, still in the history, until removed by id.
  ASSERT_EQ(StandinDeliverToLatest(StandinDismissed, 2), 1);
  EXPECT_EQ(StandinInHistory(), 1u);
  // The id has to stay usable after the dismissal event. If the module forgot a toast as soon as
  // it timed out, this call would have nothing to remove and the history would keep its entry.
  EXPECT_EQ(Module().RemoveToast(second), S_OK);
  EXPECT_EQ(StandinInHistory(), 0u);

  StandinSetSetting(BrevanoteNotificationsDisabledByGroupPolicy);
  int32_t setting = -1;
  EXPECT_EQ(Module().GetNotificationSetting(&setting), S_OK);
  EXPECT_EQ(setting, BrevanoteNotificationsDisabledByGroupPolicy);
  // The platform's failure must become the export's own result instead of being reported as some
  // setting.
  StandinFailCall("get_Setting", 1, static_cast<long>(kRefused), 0);
  EXPECT_EQ(Module().GetNotificationSetting(&setting), kRefused);
  static_cast<void>(first);
}

// A host of the first version passes its smaller struct, whose end the DLL
// must not read past; the second version's transience reaches the
// platform, and its category, which Windows toasts lack, changes nothing
// of the content.
TEST_F(ExtendedTest, TheFirstVersionsSizeAndTheSecondVersionsFields) {
  EnsureSettingsRoot();
  const BrevanoteOptions options = CHandlerOptions(L"Brevanote Extended", nullptr);
  ASSERT_EQ(Module().InitializeToastsWithOptions(&options), S_OK);
  // The sizes are written out as numbers because hosts already built pass them. A field inserted
  // among the older ones, or a changed type, then breaks the build here and not those hosts.
  static_assert(BREVANOTE_TOAST_SIZE_V1 == (sizeof(void*) == 8 ? 96 : 56), "the first version's layout");
  // An old host's memory with traps behind it: the raw bytes of the first version, then values
  // lying exactly where the current struct has `category` and `transient`. The pointer member also
  // gives the byte array the alignment it needs to be read as a toast.
  struct FirstVersionAndMore {
    unsigned char toast[BREVANOTE_TOAST_SIZE_V1];
    const wchar_t* notCategory;
    int32_t notTransient;
  } old{};
  static_assert(offsetof(FirstVersionAndMore, notCategory) == offsetof(BrevanoteToast, category));
  // One character more than a category may have, as the last check of this test shows. If the DLL
  // read past the first version's end, the show would be refused, and the transient flag of 1
  // would show up as expiring on reboot.
  const std::wstring tooLong(65, L'c');
  old.notCategory = tooLong.c_str();
  old.notTransient = 1;
  BrevanoteToast first = Content(L"Old", L"host");
  first.size = BREVANOTE_TOAST_SIZE_V1;
  // Copies only the first version's bytes; copying the whole struct would overwrite the traps with
  // zeros and the test would prove nothing.
  std::memcpy(old.toast, &first, BREVANOTE_TOAST_SIZE_V1);
  ToastId id = 0;
  ASSERT_EQ(Module().ShowToastWithContent(reinterpret_cast<const BrevanoteToast*>(&old), &id), S_OK);
  EXPECT_EQ(StandinLatestExpiresOnReboot(), 0);
  // Four bytes short of the smallest version, so 92 or 52. The memory behind it is a complete
  // struct, so the refusal can only come from the stated size.
  first.size = BREVANOTE_TOAST_SIZE_V1 - 4;
  EXPECT_EQ(Module().ShowToastWithContent(&first, &id), E_INVALIDARG);

  BrevanoteToast toast = Content(L"New", L"host");
  toast.category = L"transfer.complete";
  toast.transient = 1;
  ASSERT_EQ(Module().ShowToastWithContent(&toast, &id), S_OK);
  EXPECT_EQ(StandinLatestExpiresOnReboot(), 1);
  const std::vector<std::string> log = ScreenLog();
  // Two entries for three calls since the first show: the refused size left no toast behind, which
  // is also why the next one is numbered 2.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1], "shown 2 Zalvorink Lab.QRN.Toasts <toast><visual><binding template=\"ToastGeneric\">"
                    "<text>New</text><text>host</text></binding></visual></toast>");
  toast.category = tooLong.c_str();
  EXPECT_EQ(Module().ShowToastWithContent(&toast, &id), E_INVALIDARG);
}

// A host's own identity through the real DLL: the first version's size on
// each arch, the refused identity, every notifier of the service made for
// the host's id, and the display name registered for it per user.
TEST_F(ExtendedTest, TheHostsOwnIdentityReachesEveryNotifierAndTheRegistry) {
  EnsureSettingsRoot();
  static_assert(BREVANOTE_OPTIONS_SIZE_V1 == (sizeof(void*) == 8 ? 40 : 20), "the first version's layout");
  const wchar_t* const key = L"Software\\Classes\\AppUserModelId\\Tealeaf.WineKettle";
  // A key left by an earlier run would let the registry check below pass even if this run wrote
  // nothing.
  RegDeleteTreeW(HKEY_CURRENT_USER, key);
  BrevanoteOptions options = CHandlerOptions(L"Brevanote Wine Kettle", nullptr);
  // The spaces make this identity invalid. It is left in place for the next call, which succeeds
  // only because the smaller size puts this field outside what is read.
  options.appUserModelId = L"Tealeaf Wine Kettle";
  EXPECT_EQ(Module().InitializeToastsWithOptions(&options), E_INVALIDARG);
  // The first version's size: what follows is not read.
  options.size = BREVANOTE_OPTIONS_SIZE_V1;
  ASSERT_EQ(Module().InitializeToastsWithOptions(&options), S_OK);

  // Initializes again with no UnInitializeToasts in between. The later options must take effect,
  // as the identity in the log lines below shows.
  options.size = sizeof(options);
  options.appUserModelId = L"Tealeaf.WineKettle";
  options.displayName = L"Wine Kettle";
  ASSERT_EQ(Module().InitializeToastsWithOptions(&options), S_OK);
  wchar_t name[32] = {};
  // RegGetValueW counts in bytes, so this is 64 for the 32 characters. The flag that keeps the
  // string unexpanded is required when REG_EXPAND_SZ is asked for; without it the call fails.
  DWORD bytes = sizeof(name);
  DWORD type = 0;
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, key, L"DisplayName", RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, &type,
                         name, &bytes),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_EXPAND_SZ));
  EXPECT_EQ(std::wstring(name), L"Wine Kettle");

  const BrevanoteToast toast = Content(L"Kettle", L"boiled");
  ToastId id = 0;
  ASSERT_EQ(Module().ShowToastWithContent(&toast, &id), S_OK);
  // Overwrites `id`, so HideToast takes away this second toast and the first is left for
  // RemoveAllToasts. That gives the order in the log: hidden 2, then hidden 1. Both ways of
  // showing and both ways of removing are thereby checked for the host's identity.
  ASSERT_EQ(Module().ShowToast(L"Plain", L"toast", nullptr, 0, &id), S_OK);
  Module().HideToast(id);
  EXPECT_EQ(StandinInHistory(), 0u) << "nothing under the shared identity";
  EXPECT_EQ(Module().RemoveAllToasts(), S_OK);
  const std::vector<std::string> log = ScreenLog();
  ASSERT_EQ(log.size(), 4u);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test; the document after the identity is not compared.
  EXPECT_EQ(log[0].rfind("shown 1 Tealeaf.WineKettle <toast>", 0), 0u) << log[0];
  EXPECT_EQ(log[1].rfind("shown 2 Tealeaf.WineKettle <toast>", 0), 0u) << log[1];
  EXPECT_EQ(log[2], "hidden 2 Tealeaf.WineKettle");
  EXPECT_EQ(log[3], "hidden 1 Tealeaf.WineKettle");
  Module().UnInitializeToasts();
  RegDeleteTreeW(HKEY_CURRENT_USER, key);
}

} // namespace

// What the user entered reaches the C handler through the real DLL: the
// <input> elements go into the service's document, and the DLL reads each
// input id's string from the activated arguments' UserInput, in the toast's
// order; arguments without it (before 1903) give the event without inputs.
TEST_F(ExtendedTest, TheInputsOfAToastAndWhatTheUserEnteredInThem) {
  static_assert(BREVANOTE_TOAST_SIZE_V2 == (sizeof(void*) == 8 ? 112 : 64), "the second version's layout");
  // On 64 bits 52 is not a multiple of the pointer's alignment, so this size ends at the version's
  // last field and is not what `sizeof` would give for such a struct.
  static_assert(BREVANOTE_TOAST_EVENT_SIZE_V2 == (sizeof(void*) == 8 ? 52 : 36),
                "the event's second version");
  EnsureSettingsRoot();
  const BrevanoteOptions options = CHandlerOptions(L"Brevanote Extended", nullptr);
  ASSERT_EQ(Module().InitializeToastsWithOptions(&options), S_OK);
  const BrevanoteChoice choices[] = {{L"5", L"5 minutes"}, {L"15", L"15 minutes"}};
  // The null members must leave no attribute in the document: `reply` gets no default and `snooze`
  // no placeholder. The preselected `15` names a choice by its id, not by its text.
  const BrevanoteInput inputs[] = {
      {L"reply", BrevanoteInputText, nullptr, L"Type a reply", nullptr, nullptr, 0},
      {L"snooze", BrevanoteInputSelection, nullptr, nullptr, L"15", choices, 2}};
  const BrevanoteButton button{L"Send", L"send"};
  // Runs parallel to `buttons`, one entry for each button. This entry ties Send to the `reply`
  // field and becomes the action's `hint-inputId`.
  const wchar_t* const besides[] = {L"reply"};
  BrevanoteToast toast = Content(L"Chat", L"Tea?");
  toast.inputs = inputs;
  toast.inputCount = 2;
  toast.buttons = &button;
  toast.buttonCount = 1;
  toast.buttonInputIds = besides;
  ToastId id = 0;
  ASSERT_EQ(Module().ShowToastWithContent(&toast, &id), S_OK);
  const std::vector<std::string> log = ScreenLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(
      log[0].find("<actions><input id=\"reply\" type=\"text\" placeHolderContent=\"Type a reply\"/>"
                  "<input id=\"snooze\" type=\"selection\" defaultInput=\"15\">"
                  "<selection id=\"5\" content=\"5 minutes\"/><selection id=\"15\" content=\"15 minutes\"/>"
                  "</input><action content=\"Send\" arguments=\"send\" hint-inputId=\"reply\"/></actions>"),
      std::string::npos)
      << log[0];

  // Handed over in the opposite order to the toast's inputs. The event must list `reply` first all
  // the same, so a module that merely passed on the platform's order would fail. The emoji takes
  // two UTF-16 units, which must arrive together.
  const wchar_t* const ids[] = {L"snooze", L"reply"};
  const wchar_t* const values[] = {L"5", L"on my way \U0001F6B2"};
  ASSERT_EQ(StandinActivateLatestWithInputs(L"send", ids, values, 2), 1);
  CHandlerEvents heard = CHandlerHeard();
  EXPECT_EQ(heard.event.id, id);
  EXPECT_GE(heard.event.size, BREVANOTE_TOAST_EVENT_SIZE_V2);
  EXPECT_EQ(std::wstring(heard.arguments), L"send");
  ASSERT_EQ(heard.event.inputCount, 2u);
  EXPECT_EQ(std::wstring(heard.inputIds[0]), L"reply");
  EXPECT_EQ(std::wstring(heard.inputValues[0]), L"on my way \U0001F6B2");
  EXPECT_EQ(std::wstring(heard.inputIds[1]), L"snooze");
  EXPECT_EQ(std::wstring(heard.inputValues[1]), L"5");

  ASSERT_EQ(Module().ShowToastWithContent(&toast, &id), S_OK);
  // The toast does have two inputs, but these arguments bring no values. The count must be 0 and
  // not two empty entries, and the event itself must still arrive.
  ASSERT_EQ(StandinActivateLatestWithInputs(L"send", nullptr, nullptr, 0), 1);
  heard = CHandlerHeard();
  EXPECT_EQ(heard.event.id, id);
  EXPECT_EQ(heard.event.inputCount, 0u);

  // What the user entered is looked up by input id, so two inputs with the same id could not be
  // told apart; such a toast is refused.
  const BrevanoteInput twin[] = {inputs[0], inputs[0]};
  toast.inputs = twin;
  EXPECT_EQ(Module().ShowToastWithContent(&toast, &id), E_INVALIDARG);
}

// The fourth version's pictures go into the service's document as the
// binding's images, High sets the toast's IToastNotification4 priority, and
// a toast that never expires with a button is a reminder without an
// expiration; a third-version host's struct reads none of it.
TEST_F(ExtendedTest, PicturesPriorityAndAToastThatStays) {
  static_assert(BREVANOTE_TOAST_SIZE_V3 == (sizeof(void*) == 8 ? 136 : 76), "the third version's layout");
  EnsureSettingsRoot();
  const BrevanoteOptions options = CHandlerOptions(L"Brevanote Extended", nullptr);
  ASSERT_EQ(Module().InitializeToastsWithOptions(&options), S_OK);
  const BrevanoteButton button{L"Snooze", L"snooze"};
  BrevanoteToast toast = Content(L"Tea", L"is ready");
  toast.imagePath = L"C:\\pics\\cup.png";
  toast.heroImagePath = L"C:\\pics\\hero.png";
  toast.appLogoPath = L"C:\\pics\\logo.png";
  toast.appLogoCircle = 1;
  toast.priority = BrevanotePriorityHigh;
  toast.neverExpire = 1;
  toast.buttons = &button;
  toast.buttonCount = 1;
  ToastId id = 0;
  ASSERT_EQ(Module().ShowToastWithContent(&toast, &id), S_OK);
  std::vector<std::string> log = ScreenLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("<toast scenario=\"reminder\"><visual><binding template=\"ToastGeneric\">"
                        "<image src=\"file:///C:\\pics\\cup.png\"/>"
                        "<image placement=\"appLogoOverride\" src=\"file:///C:\\pics\\logo.png\" "
                        "hint-crop=\"circle\"/>"
                        "<image placement=\"hero\" src=\"file:///C:\\pics\\hero.png\"/><text>Tea</text>"),
            std::string::npos)
      << log[0];
  EXPECT_EQ(StandinLatestPriority(), 1);

  // All the newer fields stay set and only the stated size shrinks. The second document must
  // therefore lack both the reminder and the hero image, and the priority must fall back to 0.
  toast.size = static_cast<uint32_t>(BREVANOTE_TOAST_SIZE_V3);
  ASSERT_EQ(Module().ShowToastWithContent(&toast, &id), S_OK);
  log = ScreenLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].find("reminder"), std::string::npos) << log[1];
  EXPECT_EQ(log[1].find("hero"), std::string::npos) << log[1];
  EXPECT_EQ(StandinLatestPriority(), 0);

  toast.size = sizeof(toast);
  // `neverExpire` is still 1 from above and is read again now that the size is full. Together with
  // a lifetime of one second it contradicts itself, so the toast is refused.
  toast.expiryMs = 1000;
  EXPECT_EQ(Module().ShowToastWithContent(&toast, &id), E_INVALIDARG);
}

namespace {

// The lines of `log` that start with `prefix`, without it.
std::vector<std::string> After(const std::vector<std::string>& log, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : log) {
    // Matches only at the start of a line, so a prefix that turns up later in a document does not
    // count. With `shown `, the line `shown 1 X` gives `1 X`; the order of the log is kept.
    if (line.rfind(prefix, 0) == 0) {
      found.push_back(line.substr(prefix.size()));
    }
  }
  return found;
}

} // namespace

// The document holds only placeholders for value, value text and status, and their contents travel
// separately as data. An update can then change the bar without showing the toast again. Each set
// of data carries a number, and the platform ignores one that is lower than what it already has.
TEST_F(ExtendedTest, AProgressBarIsBoundToItsDataAndMovedInPlaceWithRisingNumbers) {
  EnsureSettingsRoot();
  const BrevanoteOptions options = CHandlerOptions(L"Brevanote Extended", nullptr);
  ASSERT_EQ(Module().InitializeToastsWithOptions(&options), S_OK);
  // No value text is given, so the module makes one from the value: 0.25 becomes `25%`. The title,
  // unlike the other texts, is written straight into the document.
  const BrevanoteProgress first{sizeof(BrevanoteProgress), 0.25, nullptr, L"Downloading", L"report.pdf"};
  BrevanoteToast toast = Content(L"Download", L"From the server");
  toast.tag = L"download";
  toast.group = L"files";
  toast.progress = &first;
  ToastId id = 0;
  ASSERT_EQ(Module().ShowToastWithContent(&toast, &id), S_OK);
  const std::vector<std::string> shown = After(ScreenLog(), "shown ");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(
      shown[0].find(R"(<text>From the server</text><progress title="report.pdf" value="{progressValue}" )"
                    R"(valueStringOverride="{progressValueString}" status="{progressStatus}"/></binding>)"),
      std::string::npos)
      << shown[0];
  const std::vector<std::string> data = After(ArgumentLog(), "put_Data ");
  ASSERT_EQ(data.size(), 1u);
  const std::string firstValues = " progressStatus=Downloading progressValue=0.25 progressValueString=25%";
  // The number in front of the values is not fixed, so only the tail of the line is compared.
  // Without this check a shorter line would make the subtraction wrap around and `substr` throw.
  ASSERT_GT(data[0].size(), firstValues.size());
  EXPECT_EQ(data[0].substr(data[0].size() - firstValues.size()), firstValues);

  const BrevanoteProgress half{sizeof(BrevanoteProgress), 0.5, L"1/2 MB", L"Halfway", nullptr};
  const Called moved = Call(Module().UpdateToastProgress, L"download", L"files", &half);
  EXPECT_EQ(moved.result, 0u);
  EXPECT_EQ(moved.popped, 12);
  // With no known value there is no percentage to derive, so the value text stays empty, as does
  // the status.
  const BrevanoteProgress spinning{sizeof(BrevanoteProgress), BREVANOTE_PROGRESS_INDETERMINATE, nullptr, L"",
                                   nullptr};
  EXPECT_EQ(Module().UpdateToastProgress(L"download", L"files", &spinning), S_OK);
  const std::vector<std::string> updated = After(ScreenLog(), "updated 1 ");
  ASSERT_EQ(updated.size(), 2u);
  // The fields are value, value text, status and title. `report.pdf` remains although the update
  // gave no title, because an update does not touch the title.
  EXPECT_NE(updated[0].find(" 0.5|1/2 MB|Halfway|report.pdf"), std::string::npos) << updated[0];
  EXPECT_NE(updated[1].find(" indeterminate|||report.pdf"), std::string::npos) << updated[1];
  const std::vector<std::string> updates = After(ArgumentLog(), "UpdateWithTagAndGroup download files ");
  ASSERT_EQ(updates.size(), 2u);
  EXPECT_NE(updates[0].find(" progressStatus=Halfway progressValue=0.5 progressValueString=1/2 MB"),
            std::string::npos)
      << updates[0];
  // Each line begins with its number, and `stoul` stops at the space after it. The order must be
  // strictly rising from the show to the first update to the second, or the platform would take a
  // newer state for an old one.
  EXPECT_LT(std::stoul(data[0]), std::stoul(updates[0]));
  EXPECT_LT(std::stoul(updates[0]), std::stoul(updates[1]));

  // One numbered above anything this process sends: the late update is
  // dropped, and still no failure.
  ASSERT_EQ(StandinRenumberLatest(0xFFFFFFF0u), 1);
  EXPECT_EQ(Module().UpdateToastProgress(L"download", L"files", &half), S_OK);
  EXPECT_EQ(After(ScreenLog(), "updated ").size(), 2u);
}

TEST_F(ExtendedTest, AnUpdatesResultAndFailuresAreCodes) {
  EnsureSettingsRoot();
  const BrevanoteOptions options = CHandlerOptions(L"Brevanote Extended", nullptr);
  ASSERT_EQ(Module().InitializeToastsWithOptions(&options), S_OK);
  const BrevanoteProgress progress{sizeof(BrevanoteProgress), 0.5, nullptr, nullptr, nullptr};
  BrevanoteToast toast = Content(L"Backup", L"Copying");
  toast.tag = L"backup";
  toast.progress = &progress;
  ToastId id = 0;
  // Fails a single call. A progress toast whose data cannot be attached must not be shown with
  // empty placeholders, so the whole show returns the code, and the same toast succeeds on the
  // next try.
  StandinFailCall("IToastNotification4::put_Data", 1, kRefused, 0);
  EXPECT_EQ(Module().ShowToastWithContent(&toast, &id), kRefused);
  ASSERT_EQ(Module().ShowToastWithContent(&toast, &id), S_OK);

  EXPECT_EQ(Module().UpdateToastProgress(L"backup", nullptr, &progress), S_OK);
  EXPECT_EQ(Module().UpdateToastProgress(L"other", nullptr, &progress), BREVANOTE_ERROR_NOT_FOUND);
  // The platform can answer an update with success and still report a result: 1 is failed, 2 is
  // not found. Both have to reach the host as failure codes.
  StandinSetUpdateResult(1);
  EXPECT_EQ(Module().UpdateToastProgress(L"backup", nullptr, &progress), BREVANOTE_E_FAIL);
  StandinSetUpdateResult(2);
  EXPECT_EQ(Module().UpdateToastProgress(L"backup", nullptr, &progress), BREVANOTE_ERROR_NOT_FOUND);
  // Back to success, so that the next failure can only come from the injected error of the call
  // itself.
  StandinSetUpdateResult(0);
  StandinFailCall("IToastNotifier2::UpdateWithTagAndGroup", 1, kRefused, 0);
  EXPECT_EQ(Module().UpdateToastProgress(L"backup", nullptr, &progress), kRefused);
  // A value runs from 0 to 1, apart from the special one for an indeterminate bar, so 1.5 is
  // refused and not cut to a full bar.
  const BrevanoteProgress beyond{sizeof(BrevanoteProgress), 1.5, nullptr, nullptr, nullptr};
  EXPECT_EQ(Module().UpdateToastProgress(L"backup", nullptr, &beyond), E_INVALIDARG);
  // Closed by the user: not brought back.
  ASSERT_EQ(StandinDeliverToLatest(StandinDismissed, 0), 1);
  EXPECT_EQ(Module().UpdateToastProgress(L"backup", nullptr, &progress), BREVANOTE_ERROR_NOT_FOUND);
  EXPECT_EQ(StandinOnScreen(), 0u);
}
