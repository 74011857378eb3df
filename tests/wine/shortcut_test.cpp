// The Start-menu shortcut and its remembered path, written by the real DLL
// through Wine's shell link and registry, read back the way Windows would.
// Wine does not store the identity property, so that stays a native check.
#include "host.h"

#include "service/service_control.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace {

constexpr const wchar_t* kSettingsKey = BREVANOTE_SETTINGS_ROOT_KEY L"\\Brevanote";

std::wstring ProgramsFolder() {
  wchar_t appData[MAX_PATH] = {};
  GetEnvironmentVariableW(L"APPDATA", appData, MAX_PATH);
  return std::wstring(appData) + L"\\Microsoft\\Windows\\Start Menu\\Programs\\";
}

std::wstring ThisProgram() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return path;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring LnkName() {
  wchar_t value[1024] = {};
  DWORD size = sizeof(value);
  if (RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, L"LnkName", RRF_RT_REG_SZ, nullptr, value, &size) !=
      ERROR_SUCCESS) {
    return L"<absent>";
  }
  return value;
}

struct Link {
  HRESULT loaded = E_FAIL;
  std::wstring target;
  std::wstring arguments;
};

Link ReadLink(const std::wstring& path) {
  Link link;
  IShellLinkW* shellLink = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&shellLink)))) {
    return link;
  }
  IPersistFile* file = nullptr;
  if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    link.loaded = file->Load(path.c_str(), STGM_READ);
    file->Release();
  }
  wchar_t text[MAX_PATH] = {};
  if (SUCCEEDED(link.loaded) && SUCCEEDED(shellLink->GetPath(text, MAX_PATH, nullptr, 0))) {
    link.target = text;
  }
  text[0] = 0;
  if (SUCCEEDED(link.loaded) && SUCCEEDED(shellLink->GetArguments(text, MAX_PATH))) {
    link.arguments = text;
  }
  shellLink->Release();
  return link;
}

// Runs a host program: Wine starts those as well.
void RunHostCommand(std::wstring commandLine, const wchar_t* program) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (CreateProcessW(program, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                     &process) != FALSE) {
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
}

// The waiting for a host program may end before it has run: its effect is
// awaited, for up to 5 s.
template <class Wanted> bool AwaitAttributes(const std::wstring& path, Wanted wanted) {
  for (int attempt = 0; attempt < 500; ++attempt) {
    if (wanted(GetFileAttributesW(path.c_str()))) {
      return true;
    }
    Sleep(10);
  }
  return false;
}

std::wstring UnixPath(const std::wstring& windowsPath) {
  using ToUnix = char*(CDECL*)(LPCWSTR);
  const auto toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (toUnix == nullptr) {
    return {};
  }
  char* unixName = toUnix(windowsPath.c_str());
  if (unixName == nullptr) {
    return {};
  }
  const std::string narrow(unixName);
  HeapFree(GetProcessHeap(), 0, unixName);
  return {narrow.begin(), narrow.end()}; // the test's paths are ASCII
}

// Wine maps a host symbolic link inside drive C to a Windows link; its own
// CreateSymbolicLinkW is a stub, so the host's ln makes one. The link is
// given as Windows paths; false when this is not Wine or the link could
// not be made.
bool MakeHostLink(const std::wstring& link, const std::wstring& target) {
  const std::wstring unixLink = UnixPath(link);
  const std::wstring unixTarget = UnixPath(target);
  if (unixLink.empty() || unixTarget.empty()) {
    return false;
  }
  RunHostCommand(L"/bin/ln -s \"" + unixTarget + L"\" \"" + unixLink + L"\"", L"Z:\\bin\\ln");
  return AwaitAttributes(link, [](DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  });
}

void RemoveHostLink(const std::wstring& link) {
  if (GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES) {
    return; // nothing to remove: no host program started
  }
  const std::wstring unixLink = UnixPath(link);
  if (!unixLink.empty()) {
    RunHostCommand(L"/bin/rm -f \"" + unixLink + L"\"", L"Z:\\bin\\rm");
    AwaitAttributes(link, [](DWORD attributes) { return attributes == INVALID_FILE_ATTRIBUTES; });
  }
}

class ShortcutTest : public HostTest {
protected:
  void SetUp() override {
    Clean();
    HostTest::SetUp();
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  }
  void TearDown() override {
    CoUninitialize();
    HostTest::TearDown();
    Clean();
  }

  static void Clean() {
    RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
    for (const wchar_t* name : {L"Wine Shortcut A", L"Wine Shortcut B"}) {
      DeleteFileW((ProgramsFolder() + name + L".lnk").c_str());
    }
    DeleteFileW((ProgramFolder() + L"decoy.lnk").c_str());
    RemoveHostLink(ProgramsFolder() + L"Wine Link");
    DeleteFileW((Outside() + L"\\victim.txt").c_str());
    DeleteFileW((Outside() + L"\\planted.lnk").c_str());
    RemoveDirectoryW(Outside().c_str());
  }

  // A folder outside the Programs folder, and a link "Wine Link" to it
  // inside.
  static std::wstring Outside() { return ProgramFolder() + L"outside"; }
  static bool LinkOutside() {
    CreateDirectoryW(Outside().c_str(), nullptr);
    return MakeHostLink(ProgramsFolder() + L"Wine Link", Outside());
  }

  void InitializeAs(const wchar_t* name) {
    ASSERT_EQ(Module().InitializeToasts(&host_, name), S_OK);
    Module().UnInitializeToasts();
  }
};

TEST_F(ShortcutTest, InitializeWritesTheShortcutToThisProgramAndRemembersIt) {
  InitializeAs(L"Wine Shortcut A");
  const std::wstring path = ProgramsFolder() + L"Wine Shortcut A.lnk";
  const Link link = ReadLink(path);
  ASSERT_EQ(link.loaded, S_OK);
  EXPECT_EQ(link.target, ThisProgram());
  EXPECT_EQ(link.arguments, L"-gui_starter");
  EXPECT_EQ(LnkName(), path);
}

// The toast platform is first asked for by the first toast: without one
// (plain Wine answers 0x80040154 for the notification classes),
// InitializeToasts succeeds all the same and writes the shortcut.
TEST_F(ShortcutTest, InitializeWritesTheShortcutWithoutAToastPlatform) {
  StandinFailCall("RoGetActivationFactory", 1, REGDB_E_CLASSNOTREG, 1);
  ASSERT_EQ(Module().InitializeToasts(&host_, L"Wine Shortcut A"), S_OK);
  EXPECT_TRUE(Exists(ProgramsFolder() + L"Wine Shortcut A.lnk"));
  ToastId id = 0;
  EXPECT_EQ(Module().ShowToast(L"Title", L"Body", nullptr, 0, &id), REGDB_E_CLASSNOTREG);
  Module().UnInitializeToasts();
}

TEST_F(ShortcutTest, ANewNameReplacesTheStaleShortcut) {
  InitializeAs(L"Wine Shortcut A");
  InitializeAs(L"Wine Shortcut B");
  EXPECT_FALSE(Exists(ProgramsFolder() + L"Wine Shortcut A.lnk"));
  EXPECT_TRUE(Exists(ProgramsFolder() + L"Wine Shortcut B.lnk"));
  EXPECT_EQ(LnkName(), ProgramsFolder() + L"Wine Shortcut B.lnk");
}

TEST_F(ShortcutTest, TheRememberedPathDecidesNotTheFile) {
  InitializeAs(L"Wine Shortcut A");
  const std::wstring path = ProgramsFolder() + L"Wine Shortcut A.lnk";
  ASSERT_TRUE(DeleteFileW(path.c_str()));
  InitializeAs(L"Wine Shortcut A");
  EXPECT_FALSE(Exists(path));
}

TEST_F(ShortcutTest, AStalePathOutsideTheProgramsFolderIsNeverDeleted) {
  const std::wstring decoy = ProgramFolder() + L"decoy.lnk";
  HANDLE file = CreateFileW(decoy.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, L"LnkName", REG_SZ, decoy.c_str(),
                            static_cast<DWORD>((decoy.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
  InitializeAs(L"Wine Shortcut A");
  EXPECT_TRUE(Exists(decoy));
  EXPECT_EQ(LnkName(), ProgramsFolder() + L"Wine Shortcut A.lnk");
}

// A junction or a linked folder inside the Programs folder leads out of it.
// (Wine shows only a link to a folder as a reparse point, so the cases of
// a link to a file are the native suite's.)
TEST_F(ShortcutTest, AStalePathThroughALinkedFolderIsNeverDeleted) {
  if (!LinkOutside()) {
    GTEST_SKIP() << "no host link can be made here";
  }
  const std::wstring victim = Outside() + L"\\victim.txt";
  HANDLE file = CreateFileW(victim.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  const std::wstring stale = ProgramsFolder() + L"Wine Link\\victim.txt";
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, L"LnkName", REG_SZ, stale.c_str(),
                            static_cast<DWORD>((stale.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
  InitializeAs(L"Wine Shortcut A");
  EXPECT_TRUE(Exists(victim));
  EXPECT_EQ(LnkName(), ProgramsFolder() + L"Wine Shortcut A.lnk");
}

TEST_F(ShortcutTest, AShortcutThroughALinkedFolderIsRefusedAndTheStaleOneKept) {
  if (!LinkOutside()) {
    GTEST_SKIP() << "no host link can be made here";
  }
  InitializeAs(L"Wine Shortcut A");
  EXPECT_EQ(Module().InitializeToasts(&host_, L"Wine Link\\planted"), static_cast<HRESULT>(0x8007112B));
  EXPECT_FALSE(Exists(Outside() + L"\\planted.lnk"));
  EXPECT_TRUE(Exists(ProgramsFolder() + L"Wine Shortcut A.lnk"));
  EXPECT_EQ(LnkName(), ProgramsFolder() + L"Wine Shortcut A.lnk");
}

TEST_F(ShortcutTest, WithoutTheSettingsRootNothingIsRememberedOrCreated) {
  ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsRootKey), ERROR_SUCCESS);
  InitializeAs(L"Wine Shortcut A");
  EXPECT_TRUE(Exists(ProgramsFolder() + L"Wine Shortcut A.lnk"));
  HKEY key = nullptr;
  EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsRootKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  EnsureSettingsRoot();
}

TEST_F(ShortcutTest, AShortcutThatCannotBeSavedFailsInitializeWithTheShellsCode) {
  const std::wstring appData = ProgramsFolder().substr(0, ProgramsFolder().find(L"\\Microsoft"));
  ASSERT_TRUE(SetEnvironmentVariableW(L"APPDATA", L"C:\\no such folder"));
  const HRESULT result = Module().InitializeToasts(&host_, L"Wine Shortcut A");
  SetEnvironmentVariableW(L"APPDATA", appData.c_str());
  EXPECT_EQ(result, static_cast<HRESULT>(0x80070003));
  EXPECT_EQ(LnkName(), L"<absent>");
}

} // namespace
