// The activation tests' host (activation_programs.h). It goes through the
// real Brevanote.dll as any host would, on the single-threaded apartment
// that the module's initialization makes, where COM runs the activator's
// calls while the thread pumps messages.
#include "activation_programs.h"
#include "host.h"
#include "service/service_control.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

constexpr DWORD kEventWaitMs = 20000;
// After the event: time for the call's reply and the caller's release.
constexpr DWORD kSettleMs = 300;

// Lines written and flushed one at a time: the test reads the file while
// the host runs.
class Log {
public:
  explicit Log(const std::wstring& path) : file_(_wfopen(path.c_str(), L"w")) {}
  ~Log() {
    if (file_ != nullptr) {
      std::fclose(file_);
    }
  }
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;
  Log(Log&&) = delete;
  Log& operator=(Log&&) = delete;

  bool Open() const { return file_ != nullptr; }
  void Line(const std::string& line) {
    const std::lock_guard<std::mutex> hold(mutex_);
    std::fprintf(file_, "%s\n", line.c_str());
    std::fflush(file_);
  }

private:
  std::mutex mutex_;
  FILE* file_;
};

struct Heard {
  Log* log;
  HANDLE arrived;
};

std::string Described(const BrevanoteToastEvent& event) {
  char head[96];
  std::snprintf(head, sizeof(head), "event size=%u id=%u kind=%d", static_cast<unsigned>(event.size),
                static_cast<unsigned>(event.id), static_cast<int>(event.kind));
  std::string line = head;
  line += " arguments=" + HexOf(event.arguments);
  if (event.size >= BREVANOTE_TOAST_EVENT_SIZE_V2) {
    line += " flags=" + std::to_string(event.flags) + " inputs=" + std::to_string(event.inputCount);
    for (uint32_t at = 0; at < event.inputCount; ++at) {
      line += " " + HexOf(event.inputs[at].id) + ":" + HexOf(event.inputs[at].value);
    }
  }
  return line;
}

void BREVANOTE_CALL OnEvent(void* context, const BrevanoteToastEvent* event) {
  auto* heard = static_cast<Heard*>(context);
  heard->log->Line(Described(*event));
  SetEvent(heard->arrived);
}

// Dispatches this thread's messages until `signal` is set (true) or `ms`
// pass (false); a null signal waits the whole time.
bool PumpUntil(HANDLE signal, DWORD ms) {
  const ULONGLONG deadline = GetTickCount64() + ms;
  for (;;) {
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) {
      return false;
    }
    const DWORD handles = signal != nullptr ? 1 : 0;
    const DWORD woke =
        MsgWaitForMultipleObjects(handles, &signal, FALSE, static_cast<DWORD>(deadline - now), QS_ALLINPUT);
    if (handles == 1 && woke == WAIT_OBJECT_0) {
      return true;
    }
    if (woke != WAIT_OBJECT_0 + handles) {
      return false;
    }
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

// The launch attribute of the latest toast on the stand-in's screen, as
// the platform would hand it back to the activator.
std::string LatestLaunchAttribute() {
  const std::vector<std::string> screen = ScreenLog();
  if (screen.empty()) {
    return {};
  }
  const std::string& shown = screen.back();
  const std::string marker = " launch=\"";
  const std::size_t start = shown.find(marker);
  if (start == std::string::npos) {
    return {};
  }
  const std::size_t from = start + marker.size();
  return shown.substr(from, shown.find('"', from) - from);
}

std::wstring Widened(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }

} // namespace

int RunActivationHost() {
  const std::vector<std::wstring> words = CommandWords();
  if (words.size() < 4) {
    return 2;
  }
  const std::wstring& folder = words[2];
  const std::wstring& clsid = words[3];
  std::wstring launch;
  bool linger = false;
  // What COM is to start this host with again: every word of ours.
  std::wstring registered;
  bool once = false;
  for (std::size_t at = 1; at < words.size(); ++at) {
    if (words[at] == L"once") {
      once = true;
    }
    if (words[at] == L"-Embedding" || words[at] == L"once") {
      continue;
    }
    registered += (registered.empty() ? L"" : L" ") + words[at];
    if (words[at] == L"show" && at + 1 < words.size()) {
      launch = words[at + 1];
    }
    linger = linger || words[at] == L"linger";
  }
  Log log(folder + L"\\host-" + std::to_wstring(GetCurrentProcessId()) + L".log");
  if (!log.Open()) {
    return 3;
  }
  LoadedModule module;
  if (!module.Loaded() || !module.Get().Complete()) {
    log.Line("module missing");
    return 4;
  }
  const Exports& exports = module.Get();
  log.Line("launched " + std::to_string(exports.IsLaunchedByToast()));
  StandinReset();
  EnsureSettingsRoot();

  Heard heard{&log, CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  BrevanoteOptions options{};
  options.size = sizeof(options);
  options.shortcutName = L"Brevanote Activation Test";
  options.shortcutPolicy = BrevanoteShortcutCreate;
  options.handler = OnEvent;
  options.context = &heard;
  options.appUserModelId = kActivationAppId;
  options.activatorClsid = clsid.c_str();
  options.activatorArguments = registered.c_str();
  options.activatorRegistration = BrevanoteActivatorRegisterPerUser;
  const HRESULT initialized = exports.InitializeToastsWithOptions(&options);
  char code[48];
  std::snprintf(code, sizeof(code), "initialized 0x%08lX", static_cast<unsigned long>(initialized));
  log.Line(code);
  if (FAILED(initialized)) {
    CloseHandle(heard.arrived);
    return 5;
  }
  if (!launch.empty()) {
    BrevanoteToast toast{};
    toast.size = sizeof(toast);
    toast.title = L"Activation";
    toast.body = L"Click me after exit";
    toast.launchArguments = launch.c_str();
    ToastId id = 0;
    const HRESULT shown = exports.ShowToastWithContent(&toast, &id);
    char head[64];
    std::snprintf(head, sizeof(head), "shown id=%u hr=0x%08lX launch=", static_cast<unsigned>(id),
                  static_cast<unsigned long>(shown));
    log.Line(head + HexOf(Widened(LatestLaunchAttribute())));
  }
  log.Line("ready");
  if (once) {
    exports.UnInitializeToasts();
    CloseHandle(heard.arrived);
    log.Line("exit");
    return 0;
  }
  if (!PumpUntil(heard.arrived, kEventWaitMs)) {
    log.Line("no event");
  }
  PumpUntil(nullptr, kSettleMs);
  exports.UnInitializeToasts();
  if (linger) {
    log.Line("revoked");
    PumpUntil(nullptr, kEventWaitMs);
  }
  CloseHandle(heard.arrived);
  log.Line("exit");
  return 0;
}
