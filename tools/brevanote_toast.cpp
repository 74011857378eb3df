// brevanote-toast: shows one toast through the Brevanote module that sits
// next to this program, prints each of its events as it arrives, and tells
// by its exit status what became of the toast. The module is loaded at run
// time, so its real export table is what gets called.
#include "brevanote.h"
#include "failure_message.h"
#include "text/utf.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace {

using Text = std::basic_string<BrevanoteChar>;

enum ExitStatus : int {
  kShownAndHidden = 0,
  kUsage = 2,
  kNoModule = 3,
  kInitializeFailed = 4,
  kShowFailed = 5,
  kActivated = 10,
  kDismissed = 11,
  kFailed = 12,
};

constexpr double kDefaultWaitSeconds = 10;
constexpr double kLongestWaitSeconds = 1e7;

const char kHelp[] = R"(Usage: brevanote-toast [options]

Shows one toast through the Brevanote module next to this program, prints
each event of it on stdout as it arrives ("activated ID", "dismissed ID",
"failed ID"), then hides the toast and uninitializes when the wait ends or
the toast is gone.

Options:
  --title TEXT      the toast's first line (default "Brevanote")
  --body TEXT       its second line (default empty)
  --image PATH      an image shown with the toast; passed unchanged, the
                    module makes "file:///PATH" of it (at most 251 characters)
  --shortcut NAME   the Start-menu shortcut that declares the toasts'
                    identity (default "Brevanote Toast")
  --wait SECONDS    how long to wait for the toast's fate (default 10;
                    fractions allowed, 0 hides it at once)
  --help            this text

Exit status:
  0   the toast was shown and still up when the wait ended; it was hidden
  10  the toast was activated
  11  the toast was dismissed (by the user, or it timed out)
  12  the platform reported that the toast failed
  2   bad arguments
  3   the module could not be loaded
  4   InitializeToasts failed
  5   ShowToast failed

On Linux the module runs on its stand-in platform. When the session bus
has a notification server, the toast goes to it: a click activates the
toast, closing it dismisses it. Without one, the toast is shown on the
terminal (stderr) and dismissed after about 7 seconds, the usual display
time of a toast (BREVANOTE_STANDIN_DISPLAY_MS changes that time). A line on
stderr, "brevanote: toasts go to ...", tells which of the two it is.
BREVANOTE_TOASTS=terminal always uses the terminal.
)";

// UTF-16 to UTF-8, for messages: an argument with an unpaired surrogate is
// still named, with U+FFFD in its place.
std::string Utf8(const Text& text) {
  std::string out;
  static_cast<void>(utf::ToUtf8(text.data(), text.size(), out, utf::Invalid::Replace));
  return out;
}

#if !defined(_WIN32)
// UTF-8 to UTF-16; false for anything that is not well-formed UTF-8.
bool Utf16(const char* utf8, Text& out) { return utf::FromUtf8(utf8, out); }
#endif

Text Literal(const char* ascii) {
  Text text;
  for (; *ascii != 0; ++ascii) {
    text += static_cast<BrevanoteChar>(*ascii);
  }
  return text;
}

void Fail(const std::string& message) { std::fprintf(stderr, "brevanote-toast: %s\n", message.c_str()); }

struct Options {
  Text title = Literal("Brevanote");
  Text body;
  Text image;
  Text shortcut = Literal("Brevanote Toast");
  double waitSeconds = kDefaultWaitSeconds;
  bool help = false;
};

bool ParseSeconds(const Text& text, double& seconds) {
  std::string ascii;
  for (const BrevanoteChar unit : text) {
    if (unit == 0 || unit > 0x7F) {
      return false;
    }
    ascii += static_cast<char>(unit);
  }
  if (ascii.empty()) {
    return false;
  }
  char* end = nullptr;
  seconds = std::strtod(ascii.c_str(), &end);
  return *end == 0 && std::isfinite(seconds) && seconds >= 0 && seconds <= kLongestWaitSeconds;
}

// False, after a message, for arguments that make no sense.
bool Parse(const std::vector<Text>& arguments, Options& options) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string name = Utf8(arguments[i]);
    if (name == "--help" || name == "-h") {
      options.help = true;
      continue;
    }
    Text* target = nullptr;
    if (name == "--title") {
      target = &options.title;
    } else if (name == "--body") {
      target = &options.body;
    } else if (name == "--image") {
      target = &options.image;
    } else if (name == "--shortcut") {
      target = &options.shortcut;
    } else if (name != "--wait") {
      Fail("unknown argument '" + name + "' (try --help)");
      return false;
    }
    if (i + 1 == arguments.size()) {
      Fail(name + " needs a value (try --help)");
      return false;
    }
    const Text& value = arguments[++i];
    if (target != nullptr) {
      *target = value;
    } else if (!ParseSeconds(value, options.waitSeconds)) {
      Fail("--wait needs a number of seconds from 0 to 10000000, not '" + Utf8(value) + "'");
      return false;
    }
  }
  return true;
}

// The module's exports, as loaded from the library next to the program.
struct Module {
  decltype(&InitializeToasts) initializeToasts = nullptr;
  decltype(&UnInitializeToasts) unInitializeToasts = nullptr;
  decltype(&ShowToast) showToast = nullptr;
  decltype(&HideToast) hideToast = nullptr;
};

#if defined(_WIN32)
template <class Function> bool Resolve(HMODULE library, const char* name, Function& function) {
  // Through void(*)(): the one cast between function types that is exempt
  // from the type check.
  function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
  if (function == nullptr) {
    Fail(std::string("Brevanote.dll does not export ") + name);
  }
  return function != nullptr;
}

bool Load(Module& module) {
  std::wstring path(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size()) {
    Fail("cannot find where this program is");
    return false;
  }
  path.resize(length);
  path.resize(path.find_last_of(L"\\/") + 1);
  path += L"Brevanote.dll";
  HMODULE library = LoadLibraryW(path.c_str());
  if (library == nullptr) {
    const BrevanoteHRESULT hr = static_cast<BrevanoteHRESULT>(HRESULT_FROM_WIN32(GetLastError()));
    Fail("cannot load " + Utf8(Text(path.begin(), path.end())) + ": " + HexCode(hr));
    return false;
  }
  return Resolve(library, "InitializeToasts", module.initializeToasts) &&
         Resolve(library, "UnInitializeToasts", module.unInitializeToasts) &&
         Resolve(library, "ShowToast", module.showToast) && Resolve(library, "HideToast", module.hideToast);
}
#else
template <class Function> bool Resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  if (function == nullptr) {
    Fail(std::string("libBrevanote.so does not export ") + name);
  }
  return function != nullptr;
}

bool Load(Module& module) {
  std::string path(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", &path[0], path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) {
    Fail("cannot find where this program is");
    return false;
  }
  path.resize(static_cast<std::size_t>(length));
  path.resize(path.find_last_of('/') + 1);
  // Beside this program in a build; an installed one finds the library by
  // its SONAME on the library path (and its own ../lib).
  path += BREVANOTE_LIBRARY_FILE;
  void* library = nullptr;
  if (access(path.c_str(), F_OK) == 0) {
    library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  } else {
    path = BREVANOTE_LIBRARY_FILE;
    library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  if (library == nullptr) {
    const char* reason = dlerror();
    Fail("cannot load " + path + ": " + (reason != nullptr ? reason : "unknown reason"));
    return false;
  }
  return Resolve(library, "InitializeToasts", module.initializeToasts) &&
         Resolve(library, "UnInitializeToasts", module.unInitializeToasts) &&
         Resolve(library, "ShowToast", module.showToast) && Resolve(library, "HideToast", module.hideToast);
}
#endif

// The host callback: prints every event and remembers it, so that the main
// thread learns the toast's fate. Events arrive on the platform's threads,
// possibly before ShowToast has returned the id.
class Reporter final : public ToastCallback {
public:
  void OnToastEvent(ToastId id, int32_t kind) override {
    const char* names[] = {"activated", "dismissed", "failed"};
    if (kind >= 0 && kind <= 2) {
      std::printf("%s %lu\n", names[kind], static_cast<unsigned long>(id));
    } else {
      std::printf("event %ld %lu\n", static_cast<long>(kind), static_cast<unsigned long>(id));
    }
    std::fflush(stdout);
    {
      const std::lock_guard<std::mutex> hold(mutex_);
      events_.emplace_back(id, kind);
    }
    arrived_.notify_all();
  }

  // The kind of the first event for id within the wait, or -1.
  int32_t WaitForFate(ToastId id, double seconds) {
    const auto due =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(seconds));
    int32_t fate = -1;
    std::unique_lock<std::mutex> hold(mutex_);
    arrived_.wait_until(hold, due, [&] {
      for (const auto& event : events_) {
        if (event.first == id) {
          fate = event.second;
          return true;
        }
      }
      return false;
    });
    return fate;
  }

private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::pair<ToastId, int32_t>> events_;
};

int Run(const std::vector<Text>& arguments) {
  Options options;
  if (!Parse(arguments, options)) {
    return kUsage;
  }
  if (options.help) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (options.shortcut.empty()) {
    Fail("--shortcut needs a name that is not empty");
    return kUsage;
  }

  Module module;
  if (!Load(module)) {
    return kNoModule;
  }

  // Static: the module keeps a pointer to it until UnInitializeToasts, and
  // an event may still be on its way while the process ends.
  static Reporter reporter;
  const BrevanoteHRESULT initialized = module.initializeToasts(&reporter, options.shortcut.c_str());
  if (initialized < 0) {
    Fail(FailureMessage(ModuleCall::InitializeToasts, initialized));
    return kInitializeFailed;
  }

  ToastId id = 0;
  const BrevanoteHRESULT shown =
      module.showToast(options.title.c_str(), options.body.c_str(),
                       options.image.empty() ? nullptr : options.image.c_str(), 0, &id);
  if (shown < 0) {
    Fail(FailureMessage(ModuleCall::ShowToast, shown));
    module.unInitializeToasts();
    return kShowFailed;
  }
  std::printf("shown %lu\n", static_cast<unsigned long>(id));
  std::fflush(stdout);

  const int32_t fate = reporter.WaitForFate(id, options.waitSeconds);
  // A toast that is gone is no longer recorded: hiding it does nothing.
  module.hideToast(id);
  module.unInitializeToasts();
  switch (fate) {
  case ToastEventActivated:
    return kActivated;
  case ToastEventDismissed:
    return kDismissed;
  case ToastEventFailed:
    return kFailed;
  default:
    return kShownAndHidden;
  }
}

} // namespace

#if defined(_WIN32)
// Built with -municode: the arguments arrive as UTF-16.
int wmain(int argc, wchar_t** argv) {
  std::vector<Text> arguments;
  for (int i = 1; i < argc; ++i) {
    arguments.emplace_back(argv[i]);
  }
  return Run(arguments);
}
#else
int main(int argc, char** argv) {
  // A person at a terminal sees the toast there when no server is on the
  // bus; a host of the module gets a failure unless it asks the same.
  static_cast<void>(setenv("BREVANOTE_TOASTS", "desktop-or-terminal", 0));
  std::vector<Text> arguments;
  for (int i = 1; i < argc; ++i) {
    Text argument;
    if (!Utf16(argv[i], argument)) {
      Fail("argument " + std::to_string(i) + " is not valid UTF-8");
      return kUsage;
    }
    arguments.push_back(std::move(argument));
  }
  return Run(arguments);
}
#endif
