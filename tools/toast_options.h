// brevanote-toast's command line: what it asks for, parsed with
// getopt_long so that short, long and "--name=value" forms behave as
// people expect from notify-send and other tools. notify-send's options
// mean what they mean there; the module's own are long options that
// notify-send lacks.
#pragma once

#include "brevanote.h"
#include "hint_argument.h"

#include <cstdint>
#include <string>
#include <vector>

using Text = std::basic_string<BrevanoteChar>;

// What the run does.
enum class Task { Show, UpdateProgress, Remove, RemoveGroup, RemoveAll, Setting, Help, Version };

struct Button {
  Text label;
  Text arguments;
};

// A text box: its id, which the typed text is printed under, and the text
// it shows while empty.
struct TextInput {
  Text id;
  Text placeholder;
};

// notify-send's urgency levels, as its "urgency" hint carries them.
enum Urgency : std::uint8_t { kUrgencyLow = 0, kUrgencyNormal = 1, kUrgencyCritical = 2 };

struct Options {
  Task task = Task::Show;
  Text title;
  Text body;
  Text icon;      // -i as given: a file, or an icon theme's name
  Text image;     // a file: an icon name is looked up by then
  Text heroImage; // the same
  Text appLogo;   // the same
  bool appLogoCircle = false;
  std::uint8_t urgency = kUrgencyNormal;
  bool urgencyGiven = false;
  std::vector<HintArgument> hints; // -h, in the order given
  Text shortcut;
  Text appId; // empty: the identity every host without one shares
  Text attribution;
  Text launch;
  bool launchGiven = false;
  Text tag; // also what --remove names
  Text group;
  std::vector<Button> buttons;
  std::vector<TextInput> inputs; // the first button (or one of the tool's) sits beside the first
  std::uint32_t expiryMs = 0;
  bool neverExpire = false; // -t 0
  std::int32_t priority = BrevanotePriorityDefault;
  std::int32_t duration = BrevanoteDurationDefault;
  std::int32_t scenario = BrevanoteScenarioDefault;
  bool silent = false;
  bool transient = false;
  Text category;
  bool wait = false;
  double waitSeconds = -1; // negative: until the toast's fate
  bool printId = false;    // -p: the id alone
  bool status = false;     // --status: "shown ID", the fate's line and exit status
  bool terminal = false;
  // A progress bar (--progress), or what --update-progress moves it to.
  bool progress = false;
  double progressValue = 0; // 0 to 1, or BREVANOTE_PROGRESS_INDETERMINATE
  Text progressText;
  Text progressStatus;
  Text progressTitle;
};

// Parses argv (UTF-8, argv[0] the program); false, after a message on
// stderr, for arguments that make no sense.
bool ParseOptions(int argc, char** argv, Options& options);

// The name a toast goes by without -a: on Linux the program's own as it
// was started (so that a copy installed as notify-send names its toasts
// as notify-send did), on Windows the shortcut's "Brevanote Toast".
Text DefaultAppName(const char* argv0);

extern const char kHelp[];
