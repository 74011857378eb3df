// The toast activator through the real DLL: the class registered for the
// user, the running server's Activate (__stdcall on x86), COM starting a
// host from LocalServer32 with "-Embedding" for a click after exit, a click
// on a shown toast reaching its id in a running host, and the class no
// longer served once the host has uninitialized. The client calls from a
// process of its own through the widl-built proxy/stub, as the platform
// does; a host that COM starts writes what it heard to a log
// (activation_programs.h).
//
// Wine 8 reads COM classes only from HKLM\Software\Classes: the cases that
// need COM to start a host copy the module's per-user LocalServer32 there;
// run.sh registers the proxy/stub there, in both views.
#include "activation_programs.h"
#include "calling_convention.h"
#include "host.h"
#include "service/service_control.h"

#include "notification_activation.h"

#include <algorithm>
#include <cwchar>
#include <fstream>
#include <sstream>

namespace {

#if defined(_WIN64)
constexpr REGSAM kOwnView = KEY_WOW64_64KEY;
constexpr REGSAM kOtherView = KEY_WOW64_32KEY;
constexpr const wchar_t* kOtherArch = L"x86";
#else
constexpr REGSAM kOwnView = KEY_WOW64_32KEY;
constexpr REGSAM kOtherView = KEY_WOW64_64KEY;
constexpr const wchar_t* kOtherArch = L"x64";
#endif

// A COM launch takes Wine about a second, a host that never registers 30 s;
// every wait ends well before the suite's own limit.
constexpr DWORD kLogWaitMs = 25000;

// A click's launch arguments with a surrogate pair, and what the user
// entered: an empty value among them.
const std::wstring kClickArguments = L"action=reply&id=42&e=\U0001F600";
const std::vector<std::pair<std::wstring, std::wstring>> kClickInputs = {
    {L"k0", L"v0"}, {L"reply", L"\U0001F600 smile"}, {L"empty", L""}, {L"k\u00E9", L"\u00E9\u4E2D\nline2"}};

std::wstring NewClsid() {
  GUID guid{};
  CoCreateGuid(&guid);
  wchar_t text[64];
  StringFromGUID2(guid, text, 64);
  return text;
}

std::wstring ClassKey(const std::wstring& clsid) { return L"Software\\Classes\\CLSID\\" + clsid; }

std::wstring AppIdKey() { return std::wstring(L"Software\\Classes\\AppUserModelId\\") + kActivationAppId; }

// A string value ("" when absent) and a written one, in a registry view.
std::wstring ReadString(HKEY root, const std::wstring& path, const wchar_t* name, REGSAM view = 0) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) {
    return {};
  }
  wchar_t value[1024] = {};
  DWORD size = sizeof(value) - sizeof(wchar_t);
  DWORD type = 0;
  const LSTATUS read = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  return read == ERROR_SUCCESS && type == REG_SZ ? std::wstring(value) : std::wstring();
}

bool WriteString(HKEY root, const std::wstring& path, const wchar_t* name, const std::wstring& value,
                 REGSAM view) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_WRITE | view, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  const LSTATUS written =
      RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>(value.size() + 1) * static_cast<DWORD>(sizeof(wchar_t)));
  RegCloseKey(key);
  return written == ERROR_SUCCESS;
}

void DeleteTree(HKEY root, const std::wstring& path, REGSAM view = 0) {
  const std::size_t split = path.find_last_of(L'\\');
  HKEY parent = nullptr;
  if (RegOpenKeyExW(root, path.substr(0, split).c_str(), 0, KEY_ALL_ACCESS | view, &parent) ==
      ERROR_SUCCESS) {
    RegDeleteTreeW(parent, path.substr(split + 1).c_str());
    RegCloseKey(parent);
  }
}

std::wstring OtherArchFolder() {
  std::wstring folder = ProgramFolder();
  folder.pop_back();
  return folder.substr(0, folder.find_last_of(L'\\') + 1) + kOtherArch + L"\\";
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::vector<std::string> ReadLinesOf(const std::wstring& path) {
  std::ifstream in(path.c_str());
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    lines.push_back(line);
  }
  return lines;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::vector<std::string> EventLines(const std::vector<std::string>& lines) {
  std::vector<std::string> events;
  std::copy_if(lines.begin(), lines.end(), std::back_inserter(events),
               [](const std::string& line) { return line.rfind("event ", 0) == 0; });
  return events;
}

// The log line of an Activated event, as the host writes it.
std::string ActivatedLine(ToastId id, const std::wstring& arguments, uint32_t flags,
                          const std::vector<std::pair<std::wstring, std::wstring>>& inputs) {
  std::string line = "event size=" + std::to_string(sizeof(BrevanoteToastEvent)) +
                     " id=" + std::to_string(id) + " kind=0 arguments=" + HexOf(arguments) +
                     " flags=" + std::to_string(flags) + " inputs=" + std::to_string(inputs.size());
  for (const auto& [key, value] : inputs) {
    line += " " + HexOf(key) + ":" + HexOf(value);
  }
  return line;
}

struct InProcessEvent {
  int calls = 0;
  std::string line;
};

void BREVANOTE_CALL RecordEvent(void* context, const BrevanoteToastEvent* event) {
  auto* heard = static_cast<InProcessEvent*>(context);
  std::vector<std::pair<std::wstring, std::wstring>> inputs;
  for (uint32_t at = 0; event->size >= BREVANOTE_TOAST_EVENT_SIZE_V2 && at < event->inputCount; ++at) {
    inputs.emplace_back(event->inputs[at].id, event->inputs[at].value);
  }
  heard->line = ActivatedLine(event->id, event->arguments, event->flags, inputs);
  heard->line.replace(heard->line.find(" kind=0"), 7, " kind=" + std::to_string(event->kind));
  ++heard->calls;
}

class ActivationTest : public ::testing::Test {
protected:
  void SetUp() override {
    clsid_ = NewClsid();
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = test->name();
    folder_ = ProgramFolder() + L"activation-" + std::wstring(name.begin(), name.end());
    CreateDirectoryW(folder_.c_str(), nullptr);
    for (const std::wstring& log : HostLogs()) {
      DeleteFileW(log.c_str());
    }
    StandinReset();
    EnsureSettingsRoot();
  }

  void TearDown() override {
    for (const PROCESS_INFORMATION& process : started_) {
      TerminateProcess(process.hProcess, 0);
      WaitForSingleObject(process.hProcess, 5000);
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
    }
    for (const REGSAM view : {kOwnView, kOtherView}) {
      DeleteTree(HKEY_LOCAL_MACHINE, ClassKey(clsid_), view);
    }
    DeleteTree(HKEY_CURRENT_USER, ClassKey(clsid_));
    DeleteTree(HKEY_CURRENT_USER, AppIdKey());
    StandinReset();
  }

  // The words after the executable's path that start a host of this case.
  std::wstring HostWords(const std::wstring& more = L"") const {
    return L"--activation-host " + folder_ + L" " + clsid_ + more;
  }

  // This process as a host of this case, initialized with the activator.
  HRESULT InitializeHere(const LoadedModule& module, InProcessEvent* heard) const {
    const std::wstring words = HostWords();
    BrevanoteOptions options{};
    options.size = sizeof(options);
    options.shortcutName = L"Brevanote Activation Test";
    options.shortcutPolicy = BrevanoteShortcutCreate;
    options.handler = RecordEvent;
    options.context = heard;
    options.appUserModelId = kActivationAppId;
    options.activatorClsid = clsid_.c_str();
    options.activatorArguments = words.c_str();
    options.activatorRegistration = BrevanoteActivatorRegisterPerUser;
    return module.Get().InitializeToastsWithOptions(&options);
  }

  // The module's per-user registration, as a host's first run leaves it
  // (in a process of its own: in a fresh prefix, a class registered and
  // revoked by this process keeps Wine's COM from reaching the host it
  // starts), copied to where Wine's COM reads it, in this arch's view alone.
  void RegisterHost() {
    std::string output;
    ASSERT_EQ(RunProgram(ProgramPath(), HostWords(L" once"), &output), 0u) << output;
    const std::wstring server = ClassKey(clsid_) + L"\\LocalServer32";
    const std::wstring command = ReadString(HKEY_CURRENT_USER, server, nullptr);
    ASSERT_EQ(command, L"\"" + ProgramPath() + L"\" " + HostWords());
    ASSERT_TRUE(WriteString(HKEY_LOCAL_MACHINE, server, nullptr, command, kOwnView));
    for (const std::wstring& log : HostLogs()) {
      DeleteFileW(log.c_str());
    }
  }

  // Runs the client of `program` (this one, or the other arch's), which
  // must succeed in creating the class and activating it.
  void Click(const std::wstring& program, const std::wstring& arguments,
             const std::vector<std::pair<std::wstring, std::wstring>>& inputs) {
    std::wstring words = L"--activation-client " + clsid_ + L" ";
    const std::string appId = HexOf(kActivationAppId);
    const std::string hex = HexOf(arguments);
    words += std::wstring(appId.begin(), appId.end()) + L" " + std::wstring(hex.begin(), hex.end());
    for (const auto& [key, value] : inputs) {
      const std::string pair = HexOf(key) + ":" + HexOf(value);
      words += L" " + std::wstring(pair.begin(), pair.end());
    }
    std::string output;
    EXPECT_EQ(RunProgram(program, words, &output), 0u) << output;
    EXPECT_NE(output.find("created 0x00000000"), std::string::npos) << output;
    EXPECT_NE(output.find("activated 0x00000000"), std::string::npos) << output;
  }

  DWORD StartHost(const std::wstring& more) {
    std::wstring commandLine = L"\"" + ProgramPath() + L"\" " + HostWords(more);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (CreateProcessW(ProgramPath().c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       nullptr, &startup, &process) == FALSE) {
      return 0;
    }
    started_.push_back(process);
    return process.dwProcessId;
  }

  std::wstring LogOf(DWORD pid) const { return folder_ + L"\\host-" + std::to_wstring(pid) + L".log"; }

  std::vector<std::wstring> HostLogs() const {
    std::vector<std::wstring> logs;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder_ + L"\\host-*.log").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
      return logs;
    }
    do {
      logs.push_back(folder_ + L"\\" + found.cFileName);
    } while (FindNextFileW(search, &found) != FALSE);
    FindClose(search);
    return logs;
  }

  // The lines of the first host log other than `except` once it holds
  // `line`, or what there was after the wait.
  std::vector<std::string> WaitForLog(const std::string& line, const std::wstring& except = L"") const {
    const ULONGLONG deadline = GetTickCount64() + kLogWaitMs;
    std::vector<std::string> lines;
    do {
      for (const std::wstring& log : HostLogs()) {
        if (log != except) {
          lines = ReadLinesOf(log);
          if (Has(lines, line)) {
            return lines;
          }
        }
      }
      Sleep(50);
    } while (GetTickCount64() < deadline);
    return lines;
  }

  std::vector<std::string> WaitForLogOf(DWORD pid, const std::string& line) const {
    const ULONGLONG deadline = GetTickCount64() + kLogWaitMs;
    std::vector<std::string> lines;
    do {
      lines = ReadLinesOf(LogOf(pid));
      if (Has(lines, line)) {
        break;
      }
      Sleep(50);
    } while (GetTickCount64() < deadline);
    return lines;
  }

  // COM started a host of this case for a click after exit: it knew, and
  // heard the click once, with id 0, the flag, the arguments and inputs.
  void ExpectClickAfterExit(const std::vector<std::string>& log,
                            const std::vector<std::pair<std::wstring, std::wstring>>& inputs) {
    EXPECT_TRUE(Has(log, "exit")) << "the started host did not finish";
    EXPECT_TRUE(Has(log, "launched 1"));
    EXPECT_TRUE(Has(log, "initialized 0x00000000"));
    EXPECT_EQ(EventLines(log), std::vector<std::string>{
                                   ActivatedLine(0, kClickArguments, BrevanoteEventClickAfterExit, inputs)});
  }

  std::wstring clsid_;
  std::wstring folder_;
  std::vector<PROCESS_INFORMATION> started_;
};

// The module's registration for the user names this executable (quoted)
// with the host's words, and the identity's activator; the running server
// is this apartment's, so its Activate is called here directly: on x86 it
// must pop exactly its five arguments. Once uninitialized, the class has no
// server (the per-user key is not one COM reads under Wine).
TEST_F(ActivationTest, RegistersTheClassForTheUserAndServesItUntilUninitialized) {
  // The host's own apartment: the module's initializations count on it
  // and leave it in place.
  const ComApartment apartment(COINIT_APARTMENTTHREADED);
  LoadedModule module;
  ASSERT_TRUE(module.Loaded() && module.Get().Complete());
  InProcessEvent heard;
  ASSERT_EQ(InitializeHere(module, &heard), S_OK);

  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, ClassKey(clsid_) + L"\\LocalServer32", nullptr),
            L"\"" + ProgramPath() + L"\" " + HostWords());
  EXPECT_EQ(_wcsicmp(ReadString(HKEY_CURRENT_USER, AppIdKey(), L"CustomActivator").c_str(), clsid_.c_str()),
            0)
      << "CustomActivator is not the class";

  CLSID clsid{};
  ASSERT_EQ(CLSIDFromString(clsid_.c_str(), &clsid), S_OK);
  IClassFactory* factory = nullptr;
  ASSERT_EQ(CoGetClassObject(clsid, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory,
                             reinterpret_cast<void**>(&factory)),
            S_OK);
  INotificationActivationCallback* callback = nullptr;
  EXPECT_EQ(factory->CreateInstance(nullptr, __uuidof(INotificationActivationCallback),
                                    reinterpret_cast<void**>(&callback)),
            S_OK);
  factory->Release();
  ASSERT_NE(callback, nullptr);
  std::vector<NOTIFICATION_USER_INPUT_DATA> data;
  data.reserve(kClickInputs.size());
  for (const auto& [key, value] : kClickInputs) {
    data.push_back(NOTIFICATION_USER_INPUT_DATA{key.c_str(), value.c_str()});
  }
  using ActivateEntry = HRESULT(STDMETHODCALLTYPE*)(INotificationActivationCallback*, LPCWSTR, LPCWSTR,
                                                    const NOTIFICATION_USER_INPUT_DATA*, ULONG);
  const auto activate = reinterpret_cast<ActivateEntry>((*reinterpret_cast<void***>(callback))[3]);
  const Called called = Call(activate, callback, kActivationAppId, kClickArguments.c_str(), data.data(),
                             static_cast<std::uint32_t>(data.size()));
  EXPECT_EQ(called.result, static_cast<std::uint32_t>(S_OK));
  EXPECT_EQ(called.popped, 20);
  callback->Release();
  // Delivered on this thread, perhaps from its message queue.
  const ULONGLONG deadline = GetTickCount64() + 5000;
  while (heard.calls == 0 && GetTickCount64() < deadline) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
      DispatchMessageW(&message);
    }
    Sleep(10);
  }
  EXPECT_EQ(heard.calls, 1);
  EXPECT_EQ(heard.line, ActivatedLine(0, kClickArguments, BrevanoteEventClickAfterExit, kClickInputs));

  module.Get().UnInitializeToasts();
  IClassFactory* after = nullptr;
  EXPECT_EQ(CoGetClassObject(clsid, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory,
                             reinterpret_cast<void**>(&after)),
            REGDB_E_CLASSNOTREG);
}

// A click after exit: COM starts the registered command with "-Embedding"
// and the click from another process arrives whole, with the flag.
TEST_F(ActivationTest, ComStartsTheHostForAClickAfterExit) {
  ASSERT_NO_FATAL_FAILURE(RegisterHost());
  Click(ProgramPath(), kClickArguments, kClickInputs);
  ExpectClickAfterExit(WaitForLog("exit"), kClickInputs);
}

// The same from a client of the other arch, through its own proxy/stub
// (the class is registered in this arch's view only).
TEST_F(ActivationTest, AClientOfTheOtherArchStartsTheHost) {
  const std::wstring client = OtherArchFolder() + L"brevanote_wine_tests.exe";
  if (!Exists(client)) {
    GTEST_SKIP() << "the other arch's programs are not installed";
  }
  ASSERT_NO_FATAL_FAILURE(RegisterHost());
  Click(client, kClickArguments, {});
  ExpectClickAfterExit(WaitForLog("exit"), {});
}

// A running host showing a toast: the click on it comes as that toast's
// event, without the flag. Once the host has uninitialized, though still
// running, it serves the class no more: the next click starts a new host.
TEST_F(ActivationTest, AClickOnAShownToastCarriesItsIdAndUninitializingRevokesTheServer) {
  ASSERT_NO_FATAL_FAILURE(RegisterHost());
  const DWORD running = StartHost(L" show conversation=7 linger");
  ASSERT_NE(running, 0u);
  std::vector<std::string> log = WaitForLogOf(running, "ready");
  ASSERT_TRUE(Has(log, "ready")) << "the host did not come up";
  EXPECT_TRUE(Has(log, "launched 0"));
  const auto shown = std::find_if(log.begin(), log.end(),
                                  [](const std::string& line) { return line.rfind("shown ", 0) == 0; });
  ASSERT_NE(shown, log.end());
  unsigned id = 0;
  unsigned long result = 1;
  char launch[512] = {};
  ASSERT_EQ(std::sscanf(shown->c_str(), "shown id=%u hr=0x%lX launch=%511s", &id, &result, launch), 3)
      << *shown;
  ASSERT_EQ(result, 0u);

  // The platform hands the activator the toast's launch attribute.
  const std::vector<std::pair<std::wstring, std::wstring>> reply = {{L"reply", L"on my way"}};
  Click(ProgramPath(), FromHex(launch), reply);
  log = WaitForLogOf(running, "revoked");
  EXPECT_EQ(EventLines(log), std::vector<std::string>{ActivatedLine(id, L"conversation=7", 0, reply)});

  Click(ProgramPath(), kClickArguments, {});
  ExpectClickAfterExit(WaitForLog("exit", LogOf(running)), {});
  EXPECT_EQ(EventLines(ReadLinesOf(LogOf(running))).size(), 1u) << "the uninitialized host heard the click";
}

} // namespace
