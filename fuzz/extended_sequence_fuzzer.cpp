// Any interleaving of the second interface's exports and the platform's
// events, with faults armed anywhere: InitializeToastsWithOptions with any
// policy, name, size, handler and context; tagged and grouped toasts that
// replace each other; the four removals; GetNotificationSetting;
// GetLastToastErrorText with any buffer; events with their details, on
// shown toasts and for any id. Checked after every step: an argument the
// call cannot take is refused with E_INVALIDARG and nothing else is; every
// event reaches exactly the handler and context stored last, once, with
// its details; a successful removal leaves none of its toasts on screen or
// in the history; a failed call leaves its out-parameter alone; the error
// text is empty after a success and its copy keeps the buffer's rules; ids
// are never handed out twice, and nothing is outstanding at the end.
#include "manager/toast_manager.h"
#include "platform/standin/apartment.h"
#include "platform/standin/notifications/toast_service.h"
#include "support/fuzz_sandbox.h"
#include "support/standin_control.h"
#include "support/test_screen.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using fuzz::Check;
using standin::ToastEvent;
using standin::ToastNotification;

namespace {

constexpr ToastId kUntouched = 0xDEADBEEFu;
constexpr std::int32_t kSettingUntouched = -7;
constexpr std::size_t kMostSteps = 256;
constexpr std::size_t kMostToasts = 32;
// Fewer than the module keeps labels of, so that every label is still known.
constexpr std::size_t kMostShows = 90;
constexpr HRESULT kInsufficientBuffer = static_cast<HRESULT>(0x8007007Au);
constexpr HRESULT kInjected[] = {E_FAIL, static_cast<HRESULT>(0x80070005u), E_OUTOFMEMORY,
                                 static_cast<HRESULT>(0x80070490u)};
// A Failed event's code as the platform gives it: 0 is a platform that
// gave none.
constexpr HRESULT kFailures[] = {E_FAIL, static_cast<HRESULT>(0x80070490u), static_cast<HRESULT>(0x803E0100u),
                                 0};
const std::string kAppId = "Zalvorink Lab.QRN.Toasts";
const WideString kModuleGroup = u"Brevanote";

struct Heard {
  void* context;
  BrevanoteToastEvent event;
  WideString arguments;
};

std::vector<Heard>& HeardEvents() {
  static std::vector<Heard> heard;
  return heard;
}

void BREVANOTE_CALL Handler(void* context, const BrevanoteToastEvent* event) {
  Check(event != nullptr && event->size == sizeof(BrevanoteToastEvent), "an event of the struct's size");
  Check(event->arguments != nullptr, "an event's arguments are never null");
  HeardEvents().push_back({context, *event, WideString(event->arguments)});
}

// What an event must look like when it arrives.
struct Wanted {
  ToastId id;
  std::int32_t kind;
  std::int32_t reason; // for Dismissed: what the platform gave, -1 when it gave no known one
  HRESULT errorCode;   // for Failed: the platform's code, 0 when it gave none
  WideString arguments;
};

// A toast that ShowToastWithContent put up, with what its events carry.
struct Shown {
  InterfaceRef<ToastNotification> toast;
  ToastId id;
  WideString tag;   // empty: the module's own
  WideString group; // as the module stores it
  WideString launch;
  std::vector<WideString> buttonArguments;
  bool replaced = false;
  // Replaced while the module still held its label: none of its events may
  // reach the host any more. (The module does not know a label it let go at
  // UnInitializeToasts or a removal, and cannot silence such a toast.)
  bool silenced = false;
  bool labelKnown = true;
  // The module knows its tag and group: until UnInitializeToasts. Without
  // them RemoveToast looks for it under the module's own.
  bool labelled = true;
  // In the module's table, which hides it at a removal: until an event,
  // a replacement, UnInitializeToasts or a removal that matched it.
  bool recorded = true;
};

class Sequence {
public:
  explicit Sequence(fuzz::Input& input) : input_(input) {}

  void Run() {
    standin::SetShowHook(
        [this](ToastNotification& toast) { hookToast_ = InterfaceRef<ToastNotification>(&toast); });
    for (std::size_t step = 0; step < kMostSteps && !input_.Empty(); ++step) {
      Step(input_.Byte() % 12);
    }
    standin::SetShowHook(nullptr);
    hookToast_.Reset();
    shown_.clear();
    HeardEvents().clear();
    HeardEvents().shrink_to_fit();
  }

private:
  void Step(unsigned operation) {
    switch (operation) {
    case 0:
      Initialize();
      break;
    case 1:
      UnInitializeToasts();
      CheckErrorText(S_OK);
      handlerStored_ = false;
      historyId_ = kAppId;
      for (Shown& each : shown_) {
        each.labelled = false;
        each.labelKnown = false;
        each.recorded = false;
      }
      break;
    case 2:
    case 3:
      Show();
      break;
    case 4:
      Remove();
      break;
    case 5:
      Setting();
      break;
    case 6:
      DeliverOnShown();
      break;
    case 7:
      DispatchAny();
      break;
    case 8:
      fuzz::ArmFault(input_, kInjected);
      break;
    case 9:
      standin::ClearFaults();
      break;
    case 10:
      CopyErrorText();
      break;
    default:
      if (input_.Byte() % 2 == 0) {
        static_cast<void>(RoInitialize(RO_INIT_SINGLETHREADED));
      } else {
        RoUninitialize();
      }
      break;
    }
  }

  void Initialize() {
    const WCHAR* const names[] = {WIDE("Fuzz"), WIDE("Fuzz"), WIDE("Fuzz"), WIDE("Other"), WIDE(""), nullptr};
    const unsigned choice = input_.Byte();
    BrevanoteOptions options{};
    // Below the first version (refused), or the whole struct.
    options.size = choice % 8 == 0
                       ? static_cast<std::uint32_t>(BREVANOTE_OPTIONS_SIZE_V1 - 1 - input_.Byte() % 8)
                       : static_cast<std::uint32_t>(sizeof(options));
    options.shortcutName = names[input_.Byte() % 6];
    options.shortcutPolicy = static_cast<int32_t>(input_.Byte() % 5) - 1; // -1 and 3 are unknown
    options.handler = input_.Byte() % 4 == 0 ? nullptr : Handler;
    void* const contexts[] = {&contextA_, &contextB_, nullptr};
    options.context = contexts[input_.Byte() % 3];
    // One identity for the whole sequence, so that every toast the table
    // holds went by the identity the module goes by now: none, the host's
    // own, one with a space (refused), or an empty one with a display name
    // (refused: a name belongs to an identity).
    if (identityChoice_ < 0) {
      identityChoice_ = input_.Byte() % 4;
    }
    const WCHAR* const identities[] = {nullptr, WIDE("Fuzz.Host"), WIDE("Fuzz Host"), WIDE("")};
    options.appUserModelId = identities[identityChoice_];
    options.displayName = identityChoice_ == 1 || identityChoice_ == 3 ? WIDE("Fuzz host") : nullptr;
    const bool nullOptions = choice % 16 == 15;
    const bool named = options.shortcutName != nullptr && options.shortcutName[0] != 0;
    const bool badIdentity = identityChoice_ >= 2;
    const bool invalid = nullOptions || options.size < BREVANOTE_OPTIONS_SIZE_V1 ||
                         options.shortcutPolicy < 0 || options.shortcutPolicy > 2 ||
                         (options.shortcutPolicy != BrevanoteShortcutNone && !named) || badIdentity;
    const std::size_t injectedBefore = standin::InjectedFailures();
    const HRESULT hr = InitializeToastsWithOptions(nullOptions ? nullptr : &options);
    // Without "APPDATA" (a failed read of it) the Programs folder is
    // unknown, which the shortcut's steps answer with E_INVALIDARG too.
    const bool noAppData =
        standin::InjectedFailures() != injectedBefore && options.shortcutPolicy != BrevanoteShortcutNone;
    Check(invalid ? hr == E_INVALIDARG : hr != E_INVALIDARG || noAppData,
          "InitializeToastsWithOptions refuses exactly the options it cannot take");
    CheckErrorText(hr);
    if (hr == S_OK) {
      historyId_ = identityChoice_ == 1 ? "Fuzz.Host" : kAppId;
      handlerStored_ = options.handler != nullptr;
      storedContext_ = options.context;
    } else {
      Check(hr < 0, "InitializeToastsWithOptions answers S_OK or a failure");
    }
  }

  void Show() {
    if (issued_.size() == kMostShows) {
      return;
    }
    const WCHAR* const tags[] = {nullptr, WIDE(""), WIDE("t1"), WIDE("t2")};
    const WCHAR* const groups[] = {nullptr, WIDE(""), WIDE("g1"), WIDE("Brevanote")};
    const WCHAR* const launches[] = {nullptr, WIDE(""), WIDE("launch=1")};
    const WCHAR* tag = tags[input_.Byte() % 4];
    const WCHAR* group = groups[input_.Byte() % 4];
    const WCHAR* launch = launches[input_.Byte() % 3];
    const unsigned buttonCount = input_.Byte() % 3;
    const BrevanoteButton buttons[] = {{WIDE("Yes"), WIDE("answer=yes")}, {WIDE("No"), WIDE("")}};
    BrevanoteToast content{};
    content.size = sizeof(content);
    content.title = WIDE("Title");
    content.body = WIDE("Body");
    content.launchArguments = launch;
    content.tag = tag;
    content.group = group;
    content.buttons = buttonCount == 0 ? nullptr : buttons;
    content.buttonCount = buttonCount;
    const bool withoutId = input_.Byte() % 16 == 0;
    ToastId id = kUntouched;
    hookToast_.Reset();
    const HRESULT hr = ShowToastWithContent(&content, withoutId ? nullptr : &id);
    CheckErrorText(hr);
    if (withoutId) {
      Check(hr == E_INVALIDARG, "ShowToastWithContent without outId answers E_INVALIDARG");
      return;
    }
    if (hr != S_OK) {
      Check(hr < 0 && hr != E_INVALIDARG, "ShowToastWithContent answers S_OK or a platform failure");
      Check(id == kUntouched, "a failed ShowToastWithContent leaves the id variable alone");
      return;
    }
    Check(issued_.insert(id).second, "an id handed out twice");
    Check(static_cast<bool>(hookToast_), "a shown toast passed through Show");
    Shown entry{hookToast_,
                id,
                tag == nullptr ? WideString() : WideString(tag),
                group == nullptr || group[0] == 0 ? kModuleGroup : WideString(group),
                launch == nullptr ? WideString() : WideString(launch),
                {}};
    for (unsigned index = 0; index < buttonCount; ++index) {
      entry.buttonArguments.emplace_back(buttons[index].arguments);
    }
    for (Shown& older : shown_) {
      if (!entry.tag.empty() && older.tag == entry.tag && older.group == entry.group) {
        // The platform put the new one in its place.
        older.replaced = true;
        older.silenced = older.silenced || older.labelKnown;
        older.labelKnown = false;
        older.recorded = false;
      }
    }
    if (shown_.size() == kMostToasts) {
      shown_.erase(shown_.begin());
    }
    shown_.push_back(std::move(entry));
  }

  void Remove() {
    const WCHAR* const tags[] = {nullptr, WIDE(""), WIDE("t1"), WIDE("t2")};
    const WCHAR* const groups[] = {nullptr, WIDE(""), WIDE("g1"), WIDE("Brevanote")};
    const unsigned kind = input_.Byte() % 4;
    const WCHAR* tag = tags[input_.Byte() % 4];
    const WCHAR* group = groups[input_.Byte() % 4];
    const WideString groupName = group == nullptr || group[0] == 0 ? kModuleGroup : WideString(group);
    // What the history holds: only the newest toasts.
    std::set<const ToastNotification*> inHistory;
    for (const auto& kept : standin::History(historyId_)) {
      inHistory.insert(kept.Get());
    }
    const std::size_t injectedBefore = standin::InjectedFailures();
    HRESULT hr = S_OK;
    // Which shown toasts a successful removal must have taken away.
    std::function<bool(const Shown&)> taken;
    switch (kind) {
    case 0: {
      ToastId id = input_.Word();
      if (input_.Byte() % 4 != 0 && !shown_.empty()) {
        id = shown_[id % shown_.size()].id;
      }
      hr = RemoveToast(id);
      taken = [id](const Shown& each) { return each.id == id; };
      break;
    }
    case 1: {
      hr = RemoveToastsByTag(tag, group);
      const bool noTag = tag == nullptr || tag[0] == 0;
      if (noTag) {
        Check(hr == E_INVALIDARG, "RemoveToastsByTag without a tag answers E_INVALIDARG");
        CheckErrorText(hr);
        return;
      }
      const WideString tagName(tag);
      taken = [tagName, groupName](const Shown& each) {
        return each.tag == tagName && each.group == groupName;
      };
      break;
    }
    case 2:
      hr = RemoveToastGroup(group);
      taken = [groupName](const Shown& each) { return each.group == groupName; };
      break;
    default:
      hr = RemoveAllToasts();
      taken = [](const Shown& /*each*/) { return true; };
      break;
    }
    CheckErrorText(hr);
    Check(hr == S_OK || (hr < 0 && hr != E_INVALIDARG), "a removal answers S_OK or a platform failure");
    // The module hides what its table holds (a failed hide is swallowed),
    // and the history takes off what it holds; RemoveToast finds a toast
    // there only under its label.
    const bool hidesFailed = standin::InjectedFailures() != injectedBefore;
    std::vector<bool> reachable;
    for (Shown& each : shown_) {
      const bool held = inHistory.count(each.toast.Get()) != 0 && (kind != 0 || each.labelled);
      reachable.push_back(taken(each) && (held || (each.recorded && !hidesFailed)));
      if (taken(each)) {
        each.recorded = false;
        each.labelKnown = false;
      }
    }
    if (hr != S_OK) {
      return;
    }
    const auto onScreen = standin::OnScreen();
    for (std::size_t index = 0; index < shown_.size(); ++index) {
      const Shown& each = shown_[index];
      if (!reachable[index]) {
        continue;
      }
      const bool stillShown = std::any_of(onScreen.begin(), onScreen.end(), [&each](const auto& toast) {
        return toast.Get() == each.toast.Get();
      });
      Check(!stillShown, "a successful removal takes its toasts off the screen");
    }
    for (const auto& kept : standin::History(historyId_)) {
      const standin::ContentView view = kept->Content();
      const bool matches = kind == 3 || (kind == 2 && view.group == groupName) ||
                           (kind == 1 && view.tag == WideString(tag) && view.group == groupName) ||
                           (kind == 0 && std::any_of(shown_.begin(), shown_.end(), [&](const Shown& each) {
                              return taken(each) && each.labelled && each.toast.Get() == kept.Get();
                            }));
      Check(!matches, "a successful removal leaves none of its toasts in the history");
    }
  }

  void Setting() {
    const auto value = static_cast<winrt_toast::NotificationSetting>(input_.Byte() % 5);
    standin::SetNotificationSetting(value);
    const bool nullSetting = input_.Byte() % 8 == 0;
    std::int32_t setting = kSettingUntouched;
    const HRESULT hr = GetNotificationSetting(nullSetting ? nullptr : &setting);
    CheckErrorText(hr);
    if (nullSetting) {
      Check(hr == E_INVALIDARG, "GetNotificationSetting without setting answers E_INVALIDARG");
    } else if (hr == S_OK) {
      Check(setting == static_cast<std::int32_t>(value),
            "GetNotificationSetting answers the platform's setting");
    } else {
      Check(hr < 0 && hr != E_INVALIDARG, "GetNotificationSetting answers S_OK or a platform failure");
      Check(setting == kSettingUntouched, "a failed GetNotificationSetting leaves the setting alone");
    }
  }

  void DeliverOnShown() {
    if (shown_.empty()) {
      return;
    }
    Shown& target = shown_[input_.Byte() % shown_.size()];
    const unsigned kind = input_.Byte() % 5;
    const auto detail = static_cast<INT32>(input_.Byte() % 5) - 1; // reasons -1 to 3
    const HRESULT failure = kFailures[input_.Byte() % 4];
    const bool elsewhere = input_.Byte() % 2 == 0;
    Wanted wanted{target.id, ToastEventActivated, BrevanoteDismissalUnknown, S_OK, target.launch};
    const InterfaceRef<ToastNotification> toast = target.toast;
    std::function<void()> deliver;
    switch (kind) {
    case 0:
      deliver = [toast] { toast->Deliver(ToastEvent::Activated); };
      break;
    case 1: {
      if (target.buttonArguments.empty()) {
        return;
      }
      const WideString arguments =
          target.buttonArguments[static_cast<std::size_t>(detail + 1) % target.buttonArguments.size()];
      wanted.arguments = arguments;
      deliver = [toast, arguments] { toast->DeliverActivation(arguments, {}); };
      break;
    }
    case 2:
    case 3:
      wanted.kind = ToastEventDismissed;
      wanted.reason = detail >= 0 && detail <= 2 ? detail : BrevanoteDismissalUnknown;
      wanted.arguments.clear();
      deliver = [toast, detail] { toast->Deliver(ToastEvent::Dismissed, detail); };
      break;
    default:
      wanted.kind = ToastEventFailed;
      wanted.errorCode = failure;
      wanted.arguments.clear();
      deliver = [toast, failure] { toast->Deliver(ToastEvent::Failed, failure); };
      break;
    }
    const bool optional = target.replaced;
    target.recorded = false;
    if (target.silenced) {
      HeardEvents().clear();
      deliver();
      Check(HeardEvents().empty(), "a replaced toast's event reaches no host");
      return;
    }
    Expect(wanted, optional, [&] {
      if (elsewhere) {
        std::thread platform = standin::StartPlatformThread(deliver);
        platform.join();
      } else {
        deliver();
      }
    });
  }

  // The platform layer's handler calls this for any id at all, recorded or
  // long forgotten, with any reason and code.
  void DispatchAny() {
    ToastEventDetails details;
    const ToastId id = input_.Word();
    const auto kind = static_cast<std::int32_t>(input_.Byte() % 3);
    details.reason = static_cast<std::int32_t>(input_.Byte() % 4) - 1;
    details.errorCode = kFailures[input_.Byte() % 3];
    // As the platform layer gives them: arguments with an activation only.
    if (kind == ToastEventActivated) {
      details.arguments = fuzz::UpToZero(input_.Text(16));
    }
    Wanted wanted{id, kind, kind == ToastEventDismissed ? details.reason : BrevanoteDismissalUnknown,
                  kind == ToastEventFailed ? details.errorCode : S_OK, details.arguments};
    // As from a handler whose toast no later one replaced.
    const ReplacementMark notReplaced;
    Expect(wanted, false, [&] { TheToastManager().DispatchToastEvent(id, kind, details, notReplaced); });
    for (Shown& each : shown_) {
      each.recorded = each.recorded && each.id != id;
    }
  }

  // Runs `deliver` and checks what the handler heard meanwhile: the wanted
  // event once at the stored context, or nothing without a handler. An
  // optional event (a replaced toast's) may also not arrive.
  template <typename Deliver> void Expect(const Wanted& wanted, bool optional, Deliver deliver) {
    HeardEvents().clear();
    const std::size_t injectedBefore = standin::InjectedFailures();
    deliver();
    // A detail the platform failed to tell comes as none.
    const bool untold = standin::InjectedFailures() != injectedBefore;
    const std::vector<Heard>& heard = HeardEvents();
    if (!handlerStored_ || (optional && heard.empty())) {
      Check(heard.empty(), "no event without a handler");
      return;
    }
    Check(heard.size() == 1, "one event per delivery");
    const Heard& event = heard.front();
    Check(event.context == storedContext_, "the event carries the context stored last");
    Check(event.event.id == wanted.id && event.event.kind == wanted.kind, "the event's id and kind");
    if (wanted.kind == ToastEventDismissed) {
      Check(event.event.reason == wanted.reason ||
                (untold && event.event.reason == BrevanoteDismissalUnknown),
            "a Dismissed event's reason");
    } else {
      Check(event.event.reason == BrevanoteDismissalUnknown, "no reason unless Dismissed");
    }
    if (wanted.kind == ToastEventFailed) {
      Check(event.event.errorCode == wanted.errorCode ||
                ((wanted.errorCode == 0 || untold) &&
                 (event.event.errorCode < 0 || event.event.errorCode == 0)),
            "a Failed event's code");
    } else {
      Check(event.event.errorCode == S_OK, "no code unless Failed");
    }
    Check(event.arguments == (wanted.kind == ToastEventActivated ? wanted.arguments : WideString()) ||
              (untold && event.arguments.empty()),
          "the event's arguments");
  }

  // After any export: the text is empty after a success, and the length
  // alone is always to be had.
  static void CheckErrorText(HRESULT hr) {
    uint32_t length = 12345;
    const HRESULT asked = GetLastToastErrorText(nullptr, 0, &length);
    Check(asked == (length == 0 ? S_OK : kInsufficientBuffer), "the length alone is always to be had");
    Check(hr < 0 || length == 0, "no error text after a success");
  }

  void CopyErrorText() {
    const uint32_t capacity = input_.Byte() % 40;
    const bool nullBuffer = input_.Byte() % 8 == 0;
    const bool nullLength = input_.Byte() % 4 == 0;
    uint32_t whole = 12345;
    static_cast<void>(GetLastToastErrorText(nullptr, 0, &whole));
    std::vector<WCHAR> buffer(capacity + 1, WCHAR{0x5A5A});
    uint32_t length = 12345;
    const HRESULT hr =
        GetLastToastErrorText(nullBuffer ? nullptr : buffer.data(), capacity, nullLength ? nullptr : &length);
    if (nullBuffer && capacity > 0) {
      Check(hr == E_INVALIDARG, "a null buffer with a capacity answers E_INVALIDARG");
      return;
    }
    Check(hr == (whole == 0 || whole < capacity ? S_OK : kInsufficientBuffer),
          "S_OK exactly when the text fits");
    Check(nullLength || length == whole, "the length is the whole text's");
    if (nullBuffer || capacity == 0) {
      return;
    }
    const auto copied = static_cast<std::size_t>(
        std::find(buffer.begin(), buffer.begin() + capacity, WCHAR{0}) - buffer.begin());
    Check(copied < capacity, "the copy is terminated inside the buffer");
    Check(buffer[capacity] == WCHAR{0x5A5A}, "nothing written past the capacity");
    Check(copied == std::min<std::size_t>(whole, capacity - 1) ||
              (copied + 2 == capacity && whole >= capacity),
          "as much as fits");
    Check(copied == 0 || buffer[copied - 1] < 0xD800 || buffer[copied - 1] > 0xDBFF,
          "never half of a surrogate pair");
  }

  fuzz::Input& input_;
  int contextA_ = 0;
  int contextB_ = 0;
  bool handlerStored_ = false;
  void* storedContext_ = nullptr;
  int identityChoice_ = -1;
  // The identity whose history the module's removals take from.
  std::string historyId_ = kAppId;
  std::set<ToastId> issued_;
  InterfaceRef<ToastNotification> hookToast_;
  std::vector<Shown> shown_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::BeginInput();
  {
    fuzz::Input input(data, size);
    Sequence sequence(input);
    sequence.Run();
    fuzz::EndInput();
  }
  return 0;
}
