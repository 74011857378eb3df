// brevanote-toast: shows one toast through the Brevanote module that sits
// next to this program and leaves it up, or waits for its fate; also
// removes toasts and reports whether notifications are enabled. A tool
// for scripts that runs a notify-send command line as notify-send does
// (its output, exit status and Notify call), with the module's own
// behaviours behind long options of their own (--status for the fate as
// output and exit status).
#include "brevanote.h"
#include "exit_status.h"
#include "failure_message.h"
#include "icon_lookup.h"
#include "module_exports.h"
#include "settings_root_key.h"
#include "src/text/utf.h"
#include "toast_options.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <mutex>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Utf8(const Text& text) {
  std::string out;
  static_cast<void>(utf::ToUtf8(text.data(), text.size(), out, utf::Invalid::Replace));
  return out;
}

struct Event {
  ToastId id = 0;
  std::int32_t kind = 0;
  std::int32_t reason = BrevanoteDismissalUnknown;
  BrevanoteHRESULT errorCode = 0;
  Text arguments;
  std::vector<std::pair<Text, Text>> inputs; // of an activation: id and what was entered
};

// The event's own copy of what is valid during the call only.
Event CopyOf(const BrevanoteToastEvent& event) {
  Event copy{event.id,
             event.kind,
             event.reason,
             event.errorCode,
             event.arguments != nullptr ? Text(event.arguments) : Text(),
             {}};
  if (event.size >= BREVANOTE_TOAST_EVENT_SIZE_V2 && event.inputs != nullptr) {
    for (std::uint32_t i = 0; i < event.inputCount; ++i) {
      const BrevanoteInputValue& each = event.inputs[i];
      copy.inputs.emplace_back(each.id != nullptr ? Text(each.id) : Text(),
                               each.value != nullptr ? Text(each.value) : Text());
    }
  }
  return copy;
}

// Takes the module's events on the platform's threads, possibly before
// ShowToastWithContent has returned the id, for the main thread to wait on.
class Reporter {
public:
  static void BREVANOTE_CALL OnEvent(void* context, const BrevanoteToastEvent* event) {
    auto* self = static_cast<Reporter*>(context);
    try {
      Event copy = CopyOf(*event);
      {
        const std::lock_guard<std::mutex> hold(self->mutex_);
        self->events_.push_back(std::move(copy));
      }
      self->arrived_.notify_all();
    } catch (...) {
      // Out of memory: the event is lost, and no exception may reach the
      // module's frames.
    }
  }

  // The first event of the toast, within `seconds` (negative: however
  // long it takes); false when none came.
  bool WaitForFate(ToastId id, double seconds, Event& fate) {
    std::unique_lock<std::mutex> hold(mutex_);
    const auto found = [&] {
      for (const Event& event : events_) {
        if (event.id == id) {
          fate = event;
          return true;
        }
      }
      return false;
    };
    if (seconds < 0) {
      arrived_.wait(hold, found);
      return true;
    }
    const auto due =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(seconds));
    return arrived_.wait_until(hold, due, found);
  }

private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Event> events_;
};

// A tag for a toast the user named none: a number, so that it reads as
// the id that --replace-id and --remove take, unlikely to be drawn twice.
Text NewTag() {
  std::uint64_t seed =
      static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  try {
    std::random_device device;
    seed ^= (static_cast<std::uint64_t>(device()) << 32) | device();
  } catch (...) {
    // The clock alone.
  }
  std::mt19937 draw(static_cast<std::mt19937::result_type>(seed ^ (seed >> 32)));
  const std::string digits =
      std::to_string(std::uniform_int_distribution<std::uint32_t>(1, 0x7FFFFFFF)(draw));
  return {digits.begin(), digits.end()};
}

const char* ReasonName(std::int32_t reason) {
  switch (reason) {
  case BrevanoteDismissalUserCanceled:
    return "user";
  case BrevanoteDismissalApplicationHidden:
    return "hidden";
  case BrevanoteDismissalTimedOut:
    return "timed-out";
  default:
    return "unknown";
  }
}

// After an activation, one line for each text box, in the order given:
// what was typed in it, nothing when the platform told nothing.
void ReportInputs(const Event& fate, const std::vector<TextInput>& inputs) {
  for (const TextInput& input : inputs) {
    Text typed;
    for (const auto& [id, value] : fate.inputs) {
      if (id == input.id) {
        typed = value;
        break;
      }
    }
    std::printf("input %s%s%s\n", Utf8(input.id).c_str(), typed.empty() ? "" : " ", Utf8(typed).c_str());
  }
}

// --status: prints the fate and returns the exit status that tells it.
int ReportStatus(const Event& fate, const std::string& name, const std::vector<TextInput>& inputs) {
  int status = kFailed;
  if (fate.kind == ToastEventActivated) {
    std::printf("activated %s%s%s\n", name.c_str(), fate.arguments.empty() ? "" : " ",
                Utf8(fate.arguments).c_str());
    ReportInputs(fate, inputs);
    status = kActivated;
  } else if (fate.kind == ToastEventDismissed) {
    std::printf("dismissed %s %s\n", name.c_str(), ReasonName(fate.reason));
    status = fate.reason == BrevanoteDismissalTimedOut            ? kTimedOut
             : fate.reason == BrevanoteDismissalApplicationHidden ? kHiddenByProgram
                                                                  : kDismissedByUser;
  } else {
    std::printf("failed %s %s\n", name.c_str(), EventFailure(fate.errorCode).c_str());
  }
  std::fflush(stdout);
  return status;
}

// As notify-send: a pressed action prints its name (and here what was
// typed in the toast's text boxes), a close prints nothing, and either
// is success. A toast that failed is not.
int Report(const Event& fate, const std::string& name, const std::vector<TextInput>& inputs) {
  if (fate.kind == ToastEventActivated) {
    if (!fate.arguments.empty()) {
      std::printf("%s\n", Utf8(fate.arguments).c_str());
    }
    ReportInputs(fate, inputs);
  } else if (fate.kind != ToastEventDismissed) {
    PrintFailure("the toast " + name + " failed: " + EventFailure(fate.errorCode));
    return kFailed;
  }
  std::fflush(stdout);
  return kDone;
}

// Called right after the failing call, before the module's next call
// forgets what the platform said.
int StatusOfFailure(const ModuleExports& module, ModuleCall call, BrevanoteHRESULT hr, int otherwise) {
  PrintFailure(FailureMessage(call, hr, ModuleErrorText(module.getLastToastErrorText)));
  if (MeansNoService(hr)) {
    return kNoService;
  }
  return otherwise;
}

// The button that sits beside the first text box when the command line
// gives none.
const Button& SendButton() {
  static const Button send{BREVANOTE_TEXT("Send"), BREVANOTE_TEXT("send")};
  return send;
}

BrevanoteProgress ProgressOf(const Options& options) {
  BrevanoteProgress progress{};
  progress.size = sizeof(progress);
  progress.value = options.progressValue;
  progress.valueText = options.progressText.c_str();
  progress.status = options.progressStatus.c_str();
  progress.title = options.progressTitle.c_str();
  return progress;
}

// The picture of -i: on Linux as given, for the module and the server to
// tell a file from an icon theme's name; on Windows, which has no icon
// themes, a file, and a name that is none is left out (as a server shows
// no icon for a name no theme has).
Text IconOf(const Options& options) {
#if defined(_WIN32)
  if (options.icon.empty()) {
    return {};
  }
  std::string file;
  std::string why;
  if (!ResolveIcon(Utf8(options.icon), file, why)) {
    PrintFailure(why + ": shown without it");
    return {};
  }
  Text icon;
  static_cast<void>(utf::FromUtf8(file.c_str(), icon, utf::Invalid::Replace));
  return icon;
#else
  return options.icon;
#endif
}

// The hints of the Notify call: on Linux the urgency that notify-send
// always sends, then -h's, which take the place of any of the same name;
// Windows takes none (the module checks and ignores them), and a few of
// them mean what a toast has (ApplyWindowsHints).
struct DesktopHints {
  std::vector<Text> names;
  std::vector<Text> values;
  std::vector<BrevanoteDesktopHint> hints;
};

DesktopHints HintsOf(const Options& options) {
  std::vector<HintArgument> given;
#if !defined(_WIN32)
  // Without -u, a --scenario's urgency is the module's to choose.
  if (options.urgencyGiven || options.scenario == BrevanoteScenarioDefault) {
    given.push_back({"urgency", BrevanoteHintByte, std::to_string(options.urgency)});
  }
#endif
  for (const HintArgument& hint : options.hints) {
    // A name once: the later takes the place of the earlier; an empty
    // string takes the hint away, as libnotify sends none for it.
    const auto same = std::find_if(given.begin(), given.end(),
                                   [&](const HintArgument& each) { return each.name == hint.name; });
    if (same != given.end()) {
      given.erase(same);
    }
    if (hint.type != BrevanoteHintString || !hint.value.empty()) {
      given.push_back(hint);
    }
  }
  DesktopHints out;
  for (const HintArgument& hint : given) {
    Text name;
    Text value;
    static_cast<void>(utf::FromUtf8(hint.name.c_str(), name, utf::Invalid::Replace));
    static_cast<void>(utf::FromUtf8(hint.value.c_str(), value, utf::Invalid::Replace));
    out.names.push_back(std::move(name));
    out.values.push_back(std::move(value));
  }
  for (std::size_t i = 0; i < given.size(); ++i) {
    out.hints.push_back({out.names[i].c_str(), given[i].type, out.values[i].c_str()});
  }
  return out;
}

#if defined(_WIN32)
// The hints that mean something a toast has, as that (the rest are
// ignored, as a server ignores hints it does not know): "urgency",
// "category", "transient", "suppress-sound" and "image-path".
void ApplyWindowsHints(Options& options) {
  for (const HintArgument& hint : options.hints) {
    const Text value = [&] {
      Text text;
      static_cast<void>(utf::FromUtf8(hint.value.c_str(), text, utf::Invalid::Replace));
      return text;
    }();
    const bool numeric = hint.type == BrevanoteHintByte || hint.type == BrevanoteHintInt32;
    if (hint.name == "urgency" && numeric) {
      const int level = std::atoi(hint.value.c_str());
      options.priority = level <= 0   ? BrevanotePriorityLow
                         : level >= 2 ? BrevanotePriorityHigh
                                      : BrevanotePriorityDefault;
      options.scenario = level >= 2 ? BrevanoteScenarioUrgent : BrevanoteScenarioDefault;
    } else if (hint.name == "category" && hint.type == BrevanoteHintString &&
               value.size() <= BREVANOTE_MAX_CATEGORY_LENGTH) {
      options.category = value;
    } else if (hint.name == "transient" && hint.type == BrevanoteHintBoolean) {
      options.transient = hint.value == "true";
    } else if (hint.name == "suppress-sound" && hint.type == BrevanoteHintBoolean) {
      options.silent = hint.value == "true";
    } else if (hint.name == "image-path" && hint.type == BrevanoteHintString) {
      std::string file;
      std::string why;
      const std::string path = hint.value.rfind("file://", 0) == 0 ? hint.value.substr(7) : hint.value;
      if (ResolveIcon(path, file, why)) {
        static_cast<void>(utf::FromUtf8(file.c_str(), options.image, utf::Invalid::Replace));
      }
    }
  }
}
#endif

int ShowOne(const ModuleExports& module, const Options& options, Reporter& reporter) {
  const Text tag = options.tag.empty() ? NewTag() : options.tag;
  std::vector<BrevanoteButton> buttons;
  for (const Button& button : options.buttons) {
    buttons.push_back({button.label.c_str(), button.arguments.c_str()});
  }
  std::vector<BrevanoteInput> inputs;
  for (const TextInput& input : options.inputs) {
    BrevanoteInput box{};
    box.id = input.id.c_str();
    box.type = BrevanoteInputText;
    box.placeholder = input.placeholder.c_str();
    inputs.push_back(box);
  }
  // The first button sits beside the first text box: a quick reply.
  std::vector<const BrevanoteChar*> buttonInputIds;
  if (!inputs.empty()) {
    if (buttons.empty()) {
      buttons.push_back({SendButton().label.c_str(), SendButton().arguments.c_str()});
    }
    buttonInputIds.assign(buttons.size(), nullptr);
    buttonInputIds[0] = inputs[0].id;
  }
  BrevanoteToast toast{};
  toast.size = sizeof(toast);
  toast.title = options.title.c_str();
  toast.body = options.body.c_str();
  toast.imagePath = options.image.c_str();
  toast.attribution = options.attribution.c_str();
  toast.launchArguments = options.launchGiven ? options.launch.c_str() : nullptr;
  toast.tag = tag.c_str();
  toast.group = options.group.c_str();
  toast.buttons = buttons.data();
  toast.buttonCount = static_cast<std::uint32_t>(buttons.size());
  toast.expiryMs = options.expiryMs;
  toast.duration = options.duration;
  toast.scenario = options.scenario;
  toast.silent = options.silent ? 1 : 0;
  toast.category = options.category.c_str();
  toast.transient = options.transient ? 1 : 0;
  toast.inputs = inputs.data();
  toast.inputCount = static_cast<std::uint32_t>(inputs.size());
  toast.buttonInputIds = buttonInputIds.empty() ? nullptr : buttonInputIds.data();
  toast.heroImagePath = options.heroImage.c_str();
  // --app-logo, else -i: the server's app_icon, the logo's place on Windows.
  const Text icon = options.appLogo.empty() ? IconOf(options) : options.appLogo;
  toast.appLogoPath = icon.c_str();
  toast.appLogoCircle = options.appLogoCircle ? 1 : 0;
  toast.priority = options.priority;
  toast.neverExpire = options.neverExpire ? 1 : 0;
  const BrevanoteProgress progress = ProgressOf(options);
  toast.progress = options.progress ? &progress : nullptr;
  const DesktopHints hints = HintsOf(options);
  toast.desktopHints = hints.hints.data();
  toast.desktopHintCount = static_cast<std::uint32_t>(hints.hints.size());
  // As notify-send: a click on the body means nothing unless --launch
  // gives it a meaning.
  toast.noDefaultAction = options.launchGiven ? 0 : 1;
  // The body as notify-send sends it: markup for a server that reads it.
  toast.bodyMarkup = 1;

  ToastId id = 0;
  const BrevanoteHRESULT shown = module.showToastWithContent(&toast, &id);
  if (shown < 0) {
    const int status = StatusOfFailure(module, ModuleCall::ShowToastWithContent, shown, kShowFailed);
    module.unInitializeToasts();
    return status;
  }
  const std::string name = Utf8(tag);
  if (options.printId || options.status) {
    std::printf(options.printId ? "%s\n" : "shown %s\n", name.c_str());
    std::fflush(stdout);
  }
  if (!options.wait) {
    // Left on screen: the process ends without UnInitializeToasts, which
    // would take the toast down.
    return kDone;
  }
  Event fate;
  int status = kDone;
  if (reporter.WaitForFate(id, options.waitSeconds, fate)) {
    status = options.status ? ReportStatus(fate, name, options.inputs) : Report(fate, name, options.inputs);
  } else {
    // Still up when the wait ended: taken down, and its dismissal is no
    // longer news.
    module.removeToast(id);
  }
  module.unInitializeToasts();
  return status;
}

int AskSetting(const ModuleExports& module) {
  static const char* const kSettings[] = {"enabled", "disabled-for-application", "disabled-for-user",
                                          "disabled-by-group-policy", "disabled-by-manifest"};
  std::int32_t setting = -1;
  const BrevanoteHRESULT asked = module.getNotificationSetting(&setting);
  const int failed =
      asked < 0 ? StatusOfFailure(module, ModuleCall::GetNotificationSetting, asked, kRemoveFailed) : 0;
  module.unInitializeToasts();
  if (asked < 0) {
    return failed;
  }
  if (setting >= 0 && setting <= BrevanoteNotificationsDisabledByManifest) {
    std::printf("%s\n", kSettings[setting]);
  } else {
    std::printf("disabled (%ld)\n", static_cast<long>(setting));
  }
  return setting == BrevanoteNotificationsEnabled ? kDone : kDisabled;
}

int RemoveToasts(const ModuleExports& module, const Options& options) {
  const BrevanoteChar* group = options.group.empty() ? nullptr : options.group.c_str();
  BrevanoteHRESULT removed = 0;
  ModuleCall call = ModuleCall::RemoveAllToasts;
  if (options.task == Task::Remove) {
    call = ModuleCall::RemoveToastsByTag;
    removed = module.removeToastsByTag(options.tag.c_str(), group);
  } else if (options.task == Task::RemoveGroup) {
    call = ModuleCall::RemoveToastGroup;
    removed = module.removeToastGroup(group);
  } else {
    removed = module.removeAllToasts();
  }
  const int status = removed < 0 ? StatusOfFailure(module, call, removed, kRemoveFailed) : kDone;
  module.unInitializeToasts();
  return status;
}

// Moves the progress bar of the toast that an earlier call showed with
// this tag and group.
int UpdateProgress(const ModuleExports& module, const Options& options) {
  if (module.updateToastProgress == nullptr) {
    PrintFailure("the module does not export UpdateToastProgress");
    module.unInitializeToasts();
    return kNoModule;
  }
  const BrevanoteProgress progress = ProgressOf(options);
  const BrevanoteHRESULT updated = module.updateToastProgress(
      options.tag.c_str(), options.group.empty() ? nullptr : options.group.c_str(), &progress);
  int status = kDone;
  if (updated == BREVANOTE_ERROR_NOT_FOUND) {
    PrintFailure("no toast with the tag '" + Utf8(options.tag) +
                 "' and a progress bar is up: it was never shown, is gone, or was closed");
    status = kNotFound;
  } else if (updated < 0) {
    status = StatusOfFailure(module, ModuleCall::UpdateToastProgress, updated, kUpdateFailed);
  }
  module.unInitializeToasts();
  return status;
}

int Run(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    return kUsage;
  }
  if (options.task == Task::Help) {
    std::fputs(kHelp, stdout);
    return kDone;
  }
  if (options.task == Task::Version) {
    std::printf("brevanote-toast %s\n", BREVANOTE_VERSION_STRING);
    return kDone;
  }
#if !defined(_WIN32)
  if (options.terminal) {
    static_cast<void>(setenv("BREVANOTE_TOASTS", "terminal", 1));
  }
#endif

  ModuleExports module;
  if (!LoadModule(module)) {
    return kNoModule;
  }
  EnsureSettingsRootKey();

  // Static: the module keeps a pointer to it until UnInitializeToasts, and
  // an event may still be on its way while the process ends. Only a run
  // that waits hears events.
  static Reporter reporter;
  const bool listening = options.task == Task::Show && options.wait;
  BrevanoteOptions init{};
  init.size = sizeof(init);
  init.shortcutName = options.shortcut.c_str();
  init.shortcutPolicy = BrevanoteShortcutCreate;
  init.appUserModelId = options.appId.c_str();
  init.handler = listening ? &Reporter::OnEvent : nullptr;
  init.context = listening ? &reporter : nullptr;
  const BrevanoteHRESULT initialized = module.initializeToastsWithOptions(&init);
  if (initialized < 0) {
    return StatusOfFailure(module, ModuleCall::InitializeToastsWithOptions, initialized, kInitializeFailed);
  }
  switch (options.task) {
  case Task::Setting:
    return AskSetting(module);
  case Task::UpdateProgress:
    return UpdateProgress(module, options);
  case Task::Remove:
  case Task::RemoveGroup:
  case Task::RemoveAll:
    return RemoveToasts(module, options);
  default:
#if defined(_WIN32)
    ApplyWindowsHints(options);
#endif
    return ShowOne(module, options, reporter);
  }
}

} // namespace

#if defined(_WIN32)
// Built with -municode: the arguments arrive as UTF-16, and getopt_long
// reads them as UTF-8.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) {
    std::string argument;
    if (!utf::ToUtf8(argv[i], wcslen(argv[i]), argument)) {
      PrintFailure("argument " + std::to_string(i) + " is not valid UTF-16");
      return kInvalidText;
    }
    arguments.push_back(std::move(argument));
  }
  std::vector<char*> pointers;
  pointers.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) {
    pointers.push_back(&argument[0]);
  }
  pointers.push_back(nullptr);
  return Run(argc, pointers.data());
}
#else
int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    Text argument;
    if (!utf::FromUtf8(argv[i], argument)) {
      PrintFailure("argument " + std::to_string(i) + " is not valid UTF-8");
      return kInvalidText;
    }
  }
  return Run(argc, argv);
}
#endif
