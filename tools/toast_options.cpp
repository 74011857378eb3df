#include "toast_options.h"

#include "failure_message.h"
#include "icon_lookup.h"
#include "src/text/utf.h"

#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double kLongestWaitSeconds = 1e7;
// The longest input id the module takes.
constexpr std::size_t kLongestInputId = 64;

// Options without a short form, numbered past every character.
enum LongOnly : int {
  kTitle = 256,
  kBody,
  kShortcut,
  kTag,
  kGroup,
  kSilent,
  kScenario,
  kDuration,
  kAttribution,
  kLaunch,
  kRemove,
  kRemoveTag,
  kRemoveGroup,
  kRemoveAll,
  kSetting,
  kTerminal,
  kAppId,
  kInput,
  kHeroImage,
  kAppLogo,
  kAppLogoCircle,
  kProgress,
  kProgressStatus,
  kProgressText,
  kProgressTitle,
  kUpdateProgress,
  kImage,
  kStatus,
  kHelpOption,
};

const option kLongOptions[] = {
    {"title", required_argument, nullptr, kTitle},
    {"body", required_argument, nullptr, kBody},
    {"icon", required_argument, nullptr, 'i'},
    {"image", required_argument, nullptr, kImage},
    {"hero-image", required_argument, nullptr, kHeroImage},
    {"app-logo", required_argument, nullptr, kAppLogo},
    {"app-logo-circle", no_argument, nullptr, kAppLogoCircle},
    {"shortcut", required_argument, nullptr, kShortcut},
    {"app-id", required_argument, nullptr, kAppId},
    {"app-name", required_argument, nullptr, 'a'},
    {"urgency", required_argument, nullptr, 'u'},
    {"expire-time", required_argument, nullptr, 't'},
    {"action", required_argument, nullptr, 'A'},
    {"input", required_argument, nullptr, kInput},
    {"wait", optional_argument, nullptr, 'w'},
    {"print-id", no_argument, nullptr, 'p'},
    {"replace-id", required_argument, nullptr, 'r'},
    {"category", required_argument, nullptr, 'c'},
    {"transient", no_argument, nullptr, 'e'},
    {"tag", required_argument, nullptr, kTag},
    {"group", required_argument, nullptr, kGroup},
    {"silent", no_argument, nullptr, kSilent},
    {"scenario", required_argument, nullptr, kScenario},
    {"duration", required_argument, nullptr, kDuration},
    {"attribution", required_argument, nullptr, kAttribution},
    {"launch", required_argument, nullptr, kLaunch},
    {"remove", required_argument, nullptr, kRemove},
    {"remove-tag", required_argument, nullptr, kRemoveTag},
    {"remove-group", required_argument, nullptr, kRemoveGroup},
    {"remove-all", no_argument, nullptr, kRemoveAll},
    {"setting", no_argument, nullptr, kSetting},
    {"terminal", no_argument, nullptr, kTerminal},
    {"hint", required_argument, nullptr, 'h'},
    {"status", no_argument, nullptr, kStatus},
    {"progress", required_argument, nullptr, kProgress},
    {"progress-status", required_argument, nullptr, kProgressStatus},
    {"progress-text", required_argument, nullptr, kProgressText},
    {"progress-title", required_argument, nullptr, kProgressTitle},
    {"update-progress", required_argument, nullptr, kUpdateProgress},
    {"help", no_argument, nullptr, kHelpOption},
    {"version", no_argument, nullptr, 'v'},
    {nullptr, 0, nullptr, 0},
};

// The leading ':' makes a missing value ':' rather than '?'. notify-send's
// letters; "-?" is its help, which getopt_long answers as an unknown '?'.
constexpr char kShortOptions[] = ":a:i:u:t:A:w::pr:c:eh:v";

// The arguments are well-formed UTF-8 by now (main checked or made them).
Text FromUtf8(const char* utf8) {
  Text text;
  static_cast<void>(utf::FromUtf8(utf8, text, utf::Invalid::Replace));
  return text;
}

bool ParseWholeNumber(const char* text, long long lowest, long long highest, long long& value) {
  if (*text == 0) {
    return false;
  }
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(text, &end, 10);
  return errno == 0 && *end == 0 && value >= lowest && value <= highest;
}

bool IsNumber(const char* text) {
  return *text != 0 && std::strspn(text, "0123456789.") == std::strlen(text);
}

bool ParseSeconds(const char* text, double& seconds) {
  if (!IsNumber(text)) {
    return false;
  }
  char* end = nullptr;
  seconds = std::strtod(text, &end);
  return *end == 0 && std::isfinite(seconds) && seconds <= kLongestWaitSeconds;
}

bool Named(const char* value, const char* const names[], std::size_t count, std::int32_t& index,
           bool anyCase = false) {
  for (std::size_t i = 0; i < count; ++i) {
    if (anyCase ? SameInAnyCase(value, names[i]) : std::strcmp(value, names[i]) == 0) {
      index = static_cast<std::int32_t>(i);
      return true;
    }
  }
  return false;
}

// A tag or group, or with `longest` a category, of the length the module
// takes.
bool Label(const char* option, const char* value, Text& label,
           std::size_t longest = BREVANOTE_MAX_LABEL_LENGTH) {
  label = FromUtf8(value);
  if (label.empty() || label.size() > longest) {
    PrintFailure(std::string(option) + " needs 1 to " + std::to_string(longest) + " characters, not '" +
                 value + "'");
    return false;
  }
  return true;
}

// The rules the module keeps for an AppUserModelID, said here in the
// option's own words.
bool AppId(const char* value, Text& appId) {
  appId = FromUtf8(value);
  constexpr std::size_t kLongestAppId = 128;
  const bool fine = !appId.empty() && appId.size() <= kLongestAppId &&
                    std::none_of(appId.begin(), appId.end(), [](BrevanoteChar unit) {
                      return unit <= ' ' || (unit >= 0x7F && unit <= 0x9F) || unit == '\\';
                    });
  if (!fine) {
    PrintFailure(std::string("--app-id needs 1 to 128 characters, none a space, a control character or a "
                             "backslash, not '") +
                 value + "'");
  }
  return fine;
}

// Sets a text once: the title and body may come as options or as
// SUMMARY and BODY, but not both.
bool Once(const char* what, bool& given, Text& target, const char* value) {
  if (given) {
    PrintFailure(std::string(what) + " is given twice");
    return false;
  }
  given = true;
  target = FromUtf8(value);
  return true;
}

bool SetTask(Options& options, Task task, const char* option) {
  if (options.task != Task::Show && options.task != task) {
    PrintFailure(std::string(option) + " goes with no other removal or --setting");
    return false;
  }
  options.task = task;
  return true;
}

// "[NAME=]LABEL"; without a name (or with an empty one, which would read
// as a click on the toast itself), the button's place from 0, as
// notify-send. False, after a message, for a button without a label.
bool ButtonOf(const char* value, std::size_t index, Button& button) {
  const char* equals = std::strchr(value, '=');
  const char* label = equals == nullptr ? value : equals + 1;
  if (*label == 0) {
    PrintFailure(std::string("--action needs a label, not '") + value + "'");
    return false;
  }
  const std::string name =
      equals == nullptr || equals == value ? std::to_string(index) : std::string(value, equals);
  button = {FromUtf8(label), FromUtf8(name.c_str())};
  return true;
}

// "ID[=PLACEHOLDER]": an id of the length the module takes, which no
// other text box of the toast has. False after a message.
bool InputOf(const char* value, const std::vector<TextInput>& taken, TextInput& input) {
  const char* equals = std::strchr(value, '=');
  const std::string id = equals == nullptr ? std::string(value) : std::string(value, equals);
  input = {FromUtf8(id.c_str()), equals == nullptr ? Text() : FromUtf8(equals + 1)};
  if (input.id.empty() || input.id.size() > kLongestInputId) {
    PrintFailure(std::string("--input needs an ID of 1 to ") + std::to_string(kLongestInputId) +
                 " characters, not '" + value + "'");
    return false;
  }
  if (std::any_of(taken.begin(), taken.end(), [&](const TextInput& each) { return each.id == input.id; })) {
    PrintFailure("--input " + id + " is given twice");
    return false;
  }
  return true;
}

// The path of a file:// URI (its %XX escapes decoded), else the value as
// it stands.
std::string FileOfUri(const char* value) {
  constexpr char kScheme[] = "file://";
  if (std::strncmp(value, kScheme, sizeof(kScheme) - 1) != 0) {
    return value;
  }
  std::string path;
  for (const char* at = value + sizeof(kScheme) - 1; *at != 0; ++at) {
    const auto hex = [](char c) {
      return c >= '0' && c <= '9'   ? c - '0'
             : c >= 'a' && c <= 'f' ? c - 'a' + 10
             : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                    : -1;
    };
    if (*at == '%' && hex(at[1]) >= 0 && hex(at[2]) >= 0) {
      path += static_cast<char>(hex(at[1]) * 16 + hex(at[2]));
      at += 2;
    } else {
      path += *at;
    }
  }
  // "file://host/path" names another machine's file: left as it stands.
  return path.empty() || path[0] == '/' ? path : std::string(value);
}

// A picture's file: an icon theme's name is looked up. False after a
// message.
bool Picture(const char* value, Text& picture) {
  std::string file;
  std::string why;
  if (!ResolveIcon(value, file, why)) {
    PrintFailure(why);
    return false;
  }
  picture = FromUtf8(file.c_str());
  return true;
}

// A progress value: a percentage from 0 to 100 (a fraction of one too),
// or "indeterminate"; as the module's 0 to 1. False after a message.
bool ProgressOf(const char* option, const char* value, double& progress) {
  if (std::strcmp(value, "indeterminate") == 0) {
    progress = BREVANOTE_PROGRESS_INDETERMINATE;
    return true;
  }
  char* end = nullptr;
  const double percent = IsNumber(value) ? std::strtod(value, &end) : -1;
  if (end == nullptr || *end != 0 || !(percent >= 0 && percent <= 100)) {
    PrintFailure(std::string(option) + " needs a percentage from 0 to 100 or 'indeterminate', not '" + value +
                 "'");
    return false;
  }
  progress = percent / 100;
  return true;
}

struct Given {
  bool title = false;
  bool body = false;
  bool tag = false;
};

// One option; false after a message.
bool Apply(int option, const char* value, Options& options, Given& given) {
  static const char* const kUrgencies[] = {"low", "normal", "critical"};
  static const char* const kScenarios[] = {"default", "reminder", "alarm", "urgent"};
  static const char* const kDurations[] = {"default", "long"};
  std::int32_t index = 0;
  long long number = 0;
  switch (option) {
  case kTitle:
    return Once("the title", given.title, options.title, value);
  case kBody:
    return Once("the body", given.body, options.body, value);
  case 'i':
    // As given: the module tells a file from an icon theme's name; a
    // file:// URI is the file it names.
    options.icon = FromUtf8(FileOfUri(value).c_str());
    return true;
  case kImage:
    return Picture(value, options.image);
  case kHeroImage:
    return Picture(value, options.heroImage);
  case kAppLogo:
    return Picture(value, options.appLogo);
  case kAppLogoCircle:
    options.appLogoCircle = true;
    return true;
  case 'a':
  case kShortcut:
    options.shortcut = FromUtf8(value);
    return true;
  case kAppId:
    return AppId(value, options.appId);
  case 'u':
    // In any case, as notify-send takes it.
    if (!Named(value, kUrgencies, 3, index, true)) {
      PrintFailure(std::string("--urgency is low, normal or critical, not '") + value + "'");
      return false;
    }
    options.urgency = static_cast<std::uint8_t>(index);
    options.urgencyGiven = true;
#if defined(_WIN32)
    // What keeps a critical toast up on Windows; on Linux the server's
    // urgency does.
    options.scenario = index == 2 ? BrevanoteScenarioUrgent : BrevanoteScenarioDefault;
#endif
    options.priority = index == 0   ? BrevanotePriorityLow
                       : index == 2 ? BrevanotePriorityHigh
                                    : BrevanotePriorityDefault;
    return true;
  case 't':
    if (!ParseWholeNumber(value, INT32_MIN, INT32_MAX, number)) {
      PrintFailure(std::string("--expire-time needs a whole number of milliseconds, not '") + value + "'");
      return false;
    }
    // As notify-send: 0 never expires, -1 (any below 0) is the server's own
    // time.
    options.expiryMs = number > 0 ? static_cast<std::uint32_t>(number) : 0;
    options.neverExpire = number == 0;
    return true;
  case 'A':
    if (options.buttons.size() == BREVANOTE_MAX_BUTTONS) {
      PrintFailure("a toast has at most 5 actions");
      return false;
    }
    options.buttons.emplace_back();
    if (!ButtonOf(value, options.buttons.size() - 1, options.buttons.back())) {
      return false;
    }
    options.wait = true; // a pressed button is worth hearing, as with notify-send
    return true;
  case kInput:
    if (options.inputs.size() == BREVANOTE_MAX_INPUTS) {
      PrintFailure("a toast has at most " + std::to_string(BREVANOTE_MAX_INPUTS) + " inputs");
      return false;
    }
    {
      TextInput input;
      if (!InputOf(value, options.inputs, input)) {
        return false;
      }
      options.inputs.push_back(std::move(input));
    }
    options.wait = true; // what was typed is worth hearing
    return true;
  case 'w':
    options.wait = true;
    return true;
  case 'p':
    options.printId = true;
    return true;
  case kStatus:
    options.status = true;
    return true;
  case 'h': {
    HintArgument hint;
    std::string why;
    if (!ParseHintArgument(value, hint, why)) {
      PrintFailure(why);
      return false;
    }
    options.hints.push_back(std::move(hint));
    return true;
  }
  case 'r':
  case kTag: {
    Text tag;
    if (option == 'r') {
      // notify-send's ids are numbers; 0 (or below) replaces nothing.
      if (!ParseWholeNumber(value, INT32_MIN, INT32_MAX, number)) {
        PrintFailure(std::string("--replace-id needs a toast's id, a number, not '") + value + "'");
        return false;
      }
      if (number <= 0) {
        return true;
      }
      tag = FromUtf8(std::to_string(number).c_str());
    } else if (!Label("--tag", value, tag)) {
      return false;
    }
    if (given.tag && tag != options.tag) {
      PrintFailure("--tag and --replace-id name two toasts");
      return false;
    }
    given.tag = true;
    options.tag = tag;
    return true;
  }
  case 'c':
    return Label("--category", value, options.category, BREVANOTE_MAX_CATEGORY_LENGTH);
  case 'e':
    options.transient = true;
    return true;
  case kGroup:
    return Label("--group", value, options.group);
  case kSilent:
    options.silent = true;
    return true;
  case kScenario:
    if (!Named(value, kScenarios, 4, options.scenario)) {
      PrintFailure(std::string("--scenario is default, reminder, alarm or urgent, not '") + value + "'");
      return false;
    }
    return true;
  case kDuration:
    if (!Named(value, kDurations, 2, options.duration)) {
      PrintFailure(std::string("--duration is default or long, not '") + value + "'");
      return false;
    }
    return true;
  case kAttribution:
    options.attribution = FromUtf8(value);
    return true;
  case kLaunch:
    options.launch = FromUtf8(value);
    options.launchGiven = true;
    return true;
  case kRemove:
  case kRemoveTag:
    return SetTask(options, Task::Remove, option == kRemove ? "--remove" : "--remove-tag") &&
           Label(option == kRemove ? "--remove" : "--remove-tag", value, options.tag);
  case kRemoveGroup:
    return SetTask(options, Task::RemoveGroup, "--remove-group") &&
           Label("--remove-group", value, options.group);
  case kRemoveAll:
    return SetTask(options, Task::RemoveAll, "--remove-all");
  case kSetting:
    return SetTask(options, Task::Setting, "--setting");
  case kTerminal:
    options.terminal = true;
    return true;
  case kProgress:
    options.progress = true;
    return ProgressOf("--progress", value, options.progressValue);
  case kUpdateProgress:
    options.progress = true;
    return SetTask(options, Task::UpdateProgress, "--update-progress") &&
           ProgressOf("--update-progress", value, options.progressValue);
  case kProgressStatus:
    options.progressStatus = FromUtf8(value);
    return true;
  case kProgressText:
    options.progressText = FromUtf8(value);
    return true;
  case kProgressTitle:
    options.progressTitle = FromUtf8(value);
    return true;
  default:
    return false;
  }
}

// notify-send's bare --wait, and the module's bounded "--wait=SECONDS" (or
// "-wSECONDS"): an argument after a bare -w is the SUMMARY, as there.
bool WaitTime(Options& options) {
  const char* value = optarg;
  if (value != nullptr && !ParseSeconds(value, options.waitSeconds)) {
    PrintFailure(std::string("--wait needs a number of seconds from 0 to 10000000, not '") + value + "'");
    return false;
  }
  return true;
}

// The long options whose names begin with what was written (up to any
// "="); the one of exactly that name alone when there is one. Names of one
// option (--image, --icon) count once, as getopt_long counts them.
std::vector<const option*> LongOptionsNamed(const std::string& written) {
  const std::string name = written.substr(2, written.find('=') - 2);
  std::vector<const option*> found;
  const auto sameOption = [](const option* a, const option* b) {
    return a->has_arg == b->has_arg && a->flag == b->flag && a->val == b->val;
  };
  for (const option& each : kLongOptions) {
    if (each.name == nullptr) {
      break;
    }
    if (name == each.name) {
      return {&each};
    }
    if (std::strncmp(each.name, name.c_str(), name.size()) == 0 &&
        std::none_of(found.begin(), found.end(),
                     [&](const option* seen) { return sameOption(seen, &each); })) {
      found.push_back(&each);
    }
  }
  return found;
}

// What getopt_long could not take ('?' or ':'), named as the user wrote
// it. A short option's mistake is its letter; a long option's is the
// argument just passed (getopt_long moves past it before it answers),
// which glibc and MinGW answer differently for a value that a flag does
// not take.
std::string Mistake(int answer, char** argv) {
  const std::string written = argv[optind - 1];
  const bool unknownLetter =
      optopt > 0 && optopt < 256 && (optopt == ':' || std::strchr(kShortOptions + 1, optopt) == nullptr);
  if (unknownLetter || written.rfind("--", 0) != 0) {
    const std::string letter = std::string("-") + static_cast<char>(optopt);
    return answer == ':' ? letter + " needs a value (try --help)"
                         : "unknown argument '" + letter + "' (try --help)";
  }
  const std::vector<const option*> named = LongOptionsNamed(written);
  const std::size_t equals = written.find('=');
  if (named.size() > 1) {
    std::string names;
    for (const option* each : named) {
      names += std::string(names.empty() ? "" : ", ") + "--" + each->name;
    }
    return "'" + written.substr(0, equals) + "' is ambiguous: " + names + " (try --help)";
  }
  if (named.empty() || (named[0]->has_arg == no_argument && equals == std::string::npos)) {
    return "unknown argument '" + written + "' (try --help)";
  }
  const std::string name = std::string("--") + named[0]->name;
  if (named[0]->has_arg == no_argument) {
    return name + " takes no value, not '" + written.substr(equals + 1) + "' (try --help)";
  }
  return name + " needs a value (try --help)";
}

} // namespace

bool ParseOptions(int argc, char** argv, Options& options) {
  Given given;
  opterr = 0; // our own messages
  optind = 1;
  int option = 0;
  while ((option = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr)) != -1) {
    if (option == '?' && optopt == '?') {
      options.task = Task::Help; // notify-send's -?
      return true;
    }
    if (option == '?' || option == ':') {
      PrintFailure(Mistake(option, argv));
      return false;
    }
    if (option == kHelpOption || option == 'v') {
      options.task = option == kHelpOption ? Task::Help : Task::Version;
      return true;
    }
    if (!Apply(option, optarg, options, given)) {
      return false;
    }
    if (option == 'w' && !WaitTime(options)) {
      return false;
    }
  }
  // SUMMARY and BODY, as notify-send takes them.
  const char* positional[] = {"the title", "the body"};
  bool* givenText[] = {&given.title, &given.body};
  Text* texts[] = {&options.title, &options.body};
  for (int slot = 0; optind < argc; ++optind, ++slot) {
    if (slot == 2) {
      PrintFailure("Invalid number of options.");
      return false;
    }
    if (!Once(positional[slot], *givenText[slot], *texts[slot], argv[optind])) {
      return false;
    }
  }
  if (options.task == Task::UpdateProgress && !given.tag) {
    PrintFailure("--update-progress needs the toast's --tag (or --replace-id)");
    return false;
  }
  if (options.task == Task::Show && options.title.empty()) {
    PrintFailure("No summary specified.");
    return false;
  }
  if (options.shortcut.empty()) {
    options.shortcut = DefaultAppName(argv[0]);
  }
  return true;
}

Text DefaultAppName(const char* argv0) {
#if defined(_WIN32)
  static_cast<void>(argv0);
  return FromUtf8("Brevanote Toast");
#else
  const char* slash = argv0 == nullptr ? nullptr : std::strrchr(argv0, '/');
  const char* name = slash != nullptr ? slash + 1 : argv0;
  return FromUtf8(name == nullptr || *name == 0 ? "brevanote-toast" : name);
#endif
}
