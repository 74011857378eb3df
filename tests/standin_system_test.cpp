// The stand-in's registry, environment and process answers against what
// Windows answers (measured under Wine 8), since the module's decisions
// rest on them.
#include "platform/standin/environment.h"
#include "platform/standin/native_files.h"
#include "platform/standin/registry.h"
#include "platform/standin/utf8.h"
#include "support/standin_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

using standin::RegistryValue;
using standin::StringBytes;

namespace {

class StandinSystemTest : public StandinTest {};

TEST_F(StandinSystemTest, RegGetValueAnswersAsWindowsDoesUnderTheStringRestriction) {
  const WideString key = u"Software\\Probe";
  struct Case {
    const char* label = nullptr;
    RegistryValue stored;
    LSTATUS probe = ERROR_SUCCESS;
    DWORD probedSize = 0; // when the probe succeeds
  } const cases[] = {
      {"a number", RegistryValue{REG_DWORD, {1, 0, 0, 0}}, ERROR_UNSUPPORTED_TYPE, 0},
      {"raw bytes", RegistryValue{REG_BINARY, {1, 2}}, ERROR_UNSUPPORTED_TYPE, 0},
      {"a string list", RegistryValue{REG_MULTI_SZ, StringBytes(WideString(u"a\0", 2))},
       ERROR_UNSUPPORTED_TYPE, 0},
      {"an empty string", RegistryValue{REG_SZ, {}}, ERROR_SUCCESS, 0},
      {"a terminated string", RegistryValue{REG_SZ, StringBytes(u"abc")}, ERROR_SUCCESS, 8},
      {"no terminator: one is added", RegistryValue{REG_SZ, StringBytes(u"abc", false)}, ERROR_SUCCESS, 8},
      {"an expandable string: expanded", RegistryValue{REG_EXPAND_SZ, StringBytes(u"%PROBE%c")},
       ERROR_SUCCESS, 8},
  };
  standin::SetEnvironmentValue(u"PROBE", u"ab");
  HKEY root = nullptr;
  ASSERT_EQ(RegOpenKeyW(HKEY_CURRENT_USER, u"Software", &root), ERROR_SUCCESS);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    standin::WriteRegistryValue(key, u"Value", c.stored);
    DWORD size = 0;
    EXPECT_EQ(RegGetValueW(root, u"Probe", u"Value", RRF_RT_REG_SZ, nullptr, nullptr, &size), c.probe);
    if (c.probe != ERROR_SUCCESS || size == 0) {
      continue;
    }
    EXPECT_EQ(size, c.probedSize);
    WCHAR text[8] = {u'x', u'x', u'x', u'x', u'x', u'x', u'x', u'x'};
    DWORD small = size - 2;
    EXPECT_EQ(RegGetValueW(root, u"Probe", u"Value", RRF_RT_REG_SZ, nullptr, text, &small), ERROR_MORE_DATA);
    EXPECT_EQ(RegGetValueW(root, u"Probe", u"Value", RRF_RT_REG_SZ, nullptr, text, &size), ERROR_SUCCESS);
    EXPECT_EQ(WideString(text), u"abc");
  }
  EXPECT_EQ(RegGetValueW(root, u"Absent", u"Value", RRF_RT_REG_SZ, nullptr, nullptr, nullptr),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(standin::Live().keys, 1);
  EXPECT_EQ(RegCloseKey(root), ERROR_SUCCESS);

  // Opening never creates; a key opened for writing only cannot be read.
  HKEY absent = nullptr;
  EXPECT_EQ(RegOpenKeyW(HKEY_CURRENT_USER, u"Software\\Nowhere", &absent), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(standin::RegistryKeyExists(u"Software\\Nowhere"));
  HKEY writeOnly = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Probe", 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_WRITE, nullptr, &writeOnly, nullptr),
            ERROR_SUCCESS);
  DWORD size = 0;
  EXPECT_EQ(RegGetValueW(writeOnly, nullptr, u"Value", RRF_RT_REG_SZ, nullptr, nullptr, &size),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCloseKey(writeOnly), ERROR_SUCCESS);
}

TEST_F(StandinSystemTest, AValueOfTheLargestSizeTheHiveHoldsIsKeptAndOneByteMoreRefused) {
  constexpr std::size_t kLargest = std::size_t{1024} * 1024;
  constexpr LSTATUS kNoRoom = 1450; // ERROR_NO_SYSTEM_RESOURCES
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Probe", 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::vector<BYTE> largest(kLargest, 7);
  ASSERT_EQ(RegSetValueExW(key, u"Value", 0, REG_BINARY, largest.data(), kLargest), ERROR_SUCCESS);
  const std::vector<BYTE> tooLarge(kLargest + 1, 8);
  EXPECT_EQ(RegSetValueExW(key, u"Value", 0, REG_BINARY, tooLarge.data(), kLargest + 1), kNoRoom);

  std::vector<BYTE> read(kLargest + 1);
  auto size = static_cast<DWORD>(read.size());
  EXPECT_EQ(RegGetValueW(key, nullptr, u"Value", RRF_RT_ANY, nullptr, read.data(), &size), ERROR_SUCCESS);
  EXPECT_EQ(size, kLargest);
  read.resize(size);
  EXPECT_EQ(read, largest) << "the refused write changed nothing";
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(StandinSystemTest, GetEnvironmentVariableAnswersTheCopiedLengthOrTheSizeNeeded) {
  struct Case {
    const char* label = nullptr;
    std::optional<WideString> value;
    DWORD expected = 0;
    DWORD lastError = 0; // when the answer is 0
  } const cases[] = {
      {"absent", std::nullopt, 0, static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND)},
      {"empty", WideString(), 0, 0},
      {"259 characters", WideString(259, u'v'), 259, 0},
      {"260 characters", WideString(260, u'v'), 261, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.value) {
      standin::SetEnvironmentValue(u"Probe", *c.value);
    } else {
      standin::RemoveEnvironmentValue(u"Probe");
    }
    std::vector<WCHAR> buffer(MAX_PATH, u'#');
    SetLastError(0);
    EXPECT_EQ(GetEnvironmentVariableW(u"PROBE", buffer.data(), MAX_PATH), c.expected) << "names ignore case";
    EXPECT_EQ(GetLastError(), c.lastError);
    if (c.value && c.value->size() < MAX_PATH) {
      EXPECT_EQ(WideString(buffer.data()), *c.value);
    } else {
      EXPECT_EQ(buffer[0], u'#') << "a buffer too small is left alone";
    }
  }
}

TEST_F(StandinSystemTest, TheExecutablePathIsCutShortWithTheBufferSizeAndFilesAreDeletedOnce) {
  standin::SetExecutablePath(u"/opt/host/bin/host");
  WCHAR path[8] = {};
  EXPECT_EQ(K32GetModuleFileNameExW(GetCurrentProcess(), nullptr, path, 8), 8u);
  EXPECT_EQ(WideString(path), u"/opt/ho");
  WCHAR whole[MAX_PATH] = {};
  EXPECT_EQ(K32GetModuleFileNameExW(GetCurrentProcess(), nullptr, whole, MAX_PATH), 18u);
  EXPECT_EQ(WideString(whole), u"/opt/host/bin/host");

  const WideString file = standin::Widen(TestFolder()) + u"\\victim.lnk";
  std::ofstream(standin::NativePath(file.c_str())) << "x";
  EXPECT_EQ(DeleteFileW(file.c_str()), TRUE);
  EXPECT_EQ(DeleteFileW(file.c_str()), FALSE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  const WideString inMissingFolder = standin::Widen(TestFolder()) + u"\\missing\\victim.lnk";
  EXPECT_EQ(DeleteFileW(inMissingFolder.c_str()), FALSE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

// A process variable set for one test and put back after it.
class ScopedVariable {
public:
  ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name); old != nullptr) {
      saved_ = old;
    }
    Set(value);
  }
  ~ScopedVariable() { Set(saved_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  ScopedVariable(ScopedVariable&&) = delete;
  ScopedVariable& operator=(ScopedVariable&&) = delete;

  void Set(const std::optional<std::string>& value) const {
    if (value) {
      ::setenv(name_, value->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

private:
  const char* name_;
  std::optional<std::string> saved_;
};

TEST_F(StandinSystemTest, TheSessionStateFolderIsTheRuntimeFolderOrAPrivateOneInTmpAndNeverAnotherUsers) {
  const fs::path base = TestFolder();
  const std::string tmpFolder = "/tmp/brevanote-" + std::to_string(::geteuid());
  fs::create_directories(base / "open" / "brevanote");
  fs::permissions(base / "open" / "brevanote", fs::perms::owner_all | fs::perms::group_read |
                                                   fs::perms::group_exec | fs::perms::others_read |
                                                   fs::perms::others_exec);
  fs::create_directories(base / "link");
  fs::create_directories(base / "elsewhere");
  fs::permissions(base / "elsewhere", fs::perms::owner_all);
  fs::create_symlink(base / "elsewhere", base / "link" / "brevanote");
  struct Case {
    const char* label;
    std::optional<std::string> runtime;
    std::string wanted;
  };
  const Case cases[] = {
      {"the runtime folder", (base / "run").string(), (base / "run" / "brevanote").string()},
      {"no runtime folder", std::nullopt, tmpFolder},
      {"a relative runtime folder", std::string("run"), tmpFolder},
      {"a runtime folder that is missing", (base / "missing").string(), ""},
      {"a folder that others may enter", (base / "open").string(), ""},
      {"a link in its place", (base / "link").string(), ""},
  };
  fs::create_directories(base / "run");
  ScopedVariable runtime("XDG_RUNTIME_DIR", std::nullopt);
  for (const Case& c : cases) {
    runtime.Set(c.runtime);
    const std::string folder = standin::SessionStateFolder();
    EXPECT_EQ(folder, c.wanted) << c.label;
    if (!folder.empty()) {
      struct stat status {};
      ASSERT_EQ(::lstat(folder.c_str(), &status), 0) << c.label;
      EXPECT_EQ(status.st_mode & 0777u, 0700u) << c.label;
    }
  }
}

TEST_F(StandinSystemTest, WithoutOverridesTheRegistryAndAppDataLiveInTheSessionStateFolder) {
  const fs::path runtimeFolder = fs::path(TestFolder()) / "run";
  const fs::path home = fs::path(TestFolder()) / "home";
  fs::create_directories(runtimeFolder);
  fs::create_directories(home);
  const ScopedVariable runtime("XDG_RUNTIME_DIR", runtimeFolder.string());
  const ScopedVariable homeVariable("HOME", home.string());
  const ScopedVariable registry("BREVANOTE_REGISTRY_DIR", std::nullopt);
  const ScopedVariable appData("APPDATA", std::nullopt);
  const ScopedVariable config("XDG_CONFIG_HOME", std::nullopt);
  const ScopedVariable data("XDG_DATA_HOME", std::nullopt);
  standin::SetRegistryFolder("");
  standin::ClearEnvironmentOverrides();

  EXPECT_EQ(standin::RegistryFolder(), (runtimeFolder / "brevanote" / "registry").string());
  WCHAR value[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableW(u"APPDATA", value, MAX_PATH);
  EXPECT_EQ(WideString(value, length),
            standin::Widen((runtimeFolder / "brevanote/AppData/Roaming").string()));
  EXPECT_TRUE(fs::is_directory(standin::ProgramsFolder()));
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyW(HKEY_CURRENT_USER, nullptr, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_TRUE(fs::is_empty(home)) << "nothing in the user's home";

  // No state folder of the user's own: nothing kept, and no key or
  // "APPDATA" to find.
  fs::permissions(runtimeFolder / "brevanote", fs::perms::owner_all | fs::perms::others_exec);
  EXPECT_EQ(GetEnvironmentVariableW(u"APPDATA", value, MAX_PATH), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
  EXPECT_NE(RegOpenKeyW(HKEY_CURRENT_USER, u"Software", &key), ERROR_SUCCESS);
  fs::permissions(runtimeFolder / "brevanote", fs::perms::owner_all);
}

} // namespace
