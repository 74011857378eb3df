#include "host.h"

#include "service/service_control.h"

#include <algorithm>
#include <sstream>

std::wstring ProgramPath() {
  std::wstring program(MAX_PATH, L'\0');
  program.resize(GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size())));
  return program;
}

std::wstring ProgramFolder() {
  const std::wstring path = ProgramPath();
  return path.substr(0, path.find_last_of(L'\\') + 1);
}

std::wstring ModulePath() { return ProgramFolder() + L"module\\Brevanote.dll"; }

bool Exports::Complete() const {
  return InitializeToasts != nullptr && UnInitializeToasts != nullptr && ShowToast != nullptr &&
         HideToast != nullptr && IsMetroMode != nullptr && InitializeToastsWithOptions != nullptr &&
         ShowToastWithContent != nullptr && RemoveToast != nullptr && RemoveToastsByTag != nullptr &&
         RemoveToastGroup != nullptr && RemoveAllToasts != nullptr && GetNotificationSetting != nullptr &&
         GetLastToastErrorText != nullptr && IsLaunchedByToast != nullptr && UpdateToastProgress != nullptr;
}

namespace {
template <class Function> void Find(HMODULE module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
} // namespace

LoadedModule::LoadedModule() : module_(LoadLibraryW(ModulePath().c_str())) {
  if (module_ == nullptr) {
    return;
  }
  Find(module_, "InitializeToasts", exports_.InitializeToasts);
  Find(module_, "UnInitializeToasts", exports_.UnInitializeToasts);
  Find(module_, "ShowToast", exports_.ShowToast);
  Find(module_, "HideToast", exports_.HideToast);
  Find(module_, "IsMetroMode", exports_.IsMetroMode);
  Find(module_, "InitializeToastsWithOptions", exports_.InitializeToastsWithOptions);
  Find(module_, "ShowToastWithContent", exports_.ShowToastWithContent);
  Find(module_, "RemoveToast", exports_.RemoveToast);
  Find(module_, "RemoveToastsByTag", exports_.RemoveToastsByTag);
  Find(module_, "RemoveToastGroup", exports_.RemoveToastGroup);
  Find(module_, "RemoveAllToasts", exports_.RemoveAllToasts);
  Find(module_, "GetNotificationSetting", exports_.GetNotificationSetting);
  Find(module_, "GetLastToastErrorText", exports_.GetLastToastErrorText);
  Find(module_, "IsLaunchedByToast", exports_.IsLaunchedByToast);
  Find(module_, "UpdateToastProgress", exports_.UpdateToastProgress);
}

LoadedModule::~LoadedModule() { Free(); }

void LoadedModule::Free() {
  if (module_ != nullptr) {
    FreeLibrary(module_);
    module_ = nullptr;
    exports_ = Exports{};
  }
}

void EnsureSettingsRoot() {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsRootKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                      nullptr) == ERROR_SUCCESS) {
    RegCloseKey(key);
  }
}

bool ModuleMapped() { return GetModuleHandleW(L"Brevanote.dll") != nullptr; }

void RecordingHost::OnToastEvent(ToastId id, int32_t kind) {
  std::function<void(ToastId, int32_t)> reaction;
  {
    const std::lock_guard<std::mutex> hold(mutex_);
    events_.push_back(Event{id, kind, GetCurrentThreadId()});
    reaction = reaction_;
  }
  if (reaction) {
    reaction(id, kind);
  }
}

std::vector<RecordingHost::Event> RecordingHost::Events() const {
  const std::lock_guard<std::mutex> hold(mutex_);
  return events_;
}

void RecordingHost::SetReaction(std::function<void(ToastId, int32_t)> reaction) {
  const std::lock_guard<std::mutex> hold(mutex_);
  reaction_ = std::move(reaction);
}

namespace {
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    lines.push_back(line);
  }
  return lines;
}

template <class Read> std::vector<std::string> ReadLines(Read read) {
  std::string text(read(nullptr, 0), '\0');
  read(text.data(), text.size());
  text.resize(text.size() - 1);
  return SplitLines(text);
}
} // namespace

std::vector<std::string> ScreenLog() { return ReadLines(StandinScreenLog); }
std::vector<std::string> CallLog() { return ReadLines(StandinCallLog); }
std::vector<std::string> ArgumentLog() { return ReadLines(StandinArgumentLog); }
std::vector<std::string> UnexpectedCalls() { return ReadLines(StandinUnexpectedCalls); }

std::size_t CountOf(const std::vector<std::string>& calls, const std::string& operation) {
  return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), operation));
}

DWORD RunChild(const std::wstring& scenario, std::string* output) {
  return RunProgram(ProgramPath(), L"--child " + scenario, output);
}

DWORD RunProgram(const std::wstring& program, const std::wstring& words, std::string* output) {
  std::wstring commandLine = L"\"" + program + L"\" " + words;

  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (CreatePipe(&readEnd, &writeEnd, &inherit, 0) == FALSE) {
    return 0xFFFFFFFF;
  }
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process);
  CloseHandle(writeEnd);
  if (started == FALSE) {
    CloseHandle(readEnd);
    return 0xFFFFFFFF;
  }
  // A hung child must not hang the suite.
  const ULONGLONG deadline = GetTickCount64() + 120000;
  DWORD exitCode = STILL_ACTIVE;
  for (;;) {
    DWORD available = 0;
    if (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) != FALSE && available > 0) {
      std::string chunk(available, '\0');
      DWORD read = 0;
      if (ReadFile(readEnd, chunk.data(), available, &read, nullptr) != FALSE) {
        output->append(chunk.data(), read);
      }
      continue;
    }
    if (WaitForSingleObject(process.hProcess, 10) == WAIT_OBJECT_0) {
      GetExitCodeProcess(process.hProcess, &exitCode);
      DWORD rest = 0;
      while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &rest, nullptr) != FALSE && rest > 0) {
        std::string chunk(rest, '\0');
        DWORD read = 0;
        if (ReadFile(readEnd, chunk.data(), rest, &read, nullptr) == FALSE) {
          break;
        }
        output->append(chunk.data(), read);
      }
      break;
    }
    if (GetTickCount64() > deadline) {
      TerminateProcess(process.hProcess, 0xDEAD);
      output->append("child timed out\n");
      WaitForSingleObject(process.hProcess, INFINITE);
      exitCode = 0xDEAD;
      break;
    }
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  CloseHandle(readEnd);
  return exitCode;
}

void HostTest::SetUp() {
  StandinReset();
  EnsureSettingsRoot();
  module_ = std::make_unique<LoadedModule>();
  ASSERT_TRUE(module_->Loaded()) << "LoadLibraryW failed: " << GetLastError();
  ASSERT_TRUE(Module().Complete());
}

void HostTest::TearDown() {
  if (module_->Loaded()) {
    Module().UnInitializeToasts();
  }
  module_->Free();
  EXPECT_EQ(UnexpectedCalls(), std::vector<std::string>{});
  EXPECT_EQ(StandinOnScreen(), 0u);
  StandinReset();
  StandinCounts live{};
  StandinLive(&live);
  EXPECT_EQ(live.objects, 0) << "stand-in objects still alive";
  EXPECT_EQ(live.handlers, 0) << "module handlers still held";
}

void HostTest::Initialize() { ASSERT_EQ(Module().InitializeToasts(&host_, L"Brevanote Wine Test"), S_OK); }
