// The settings store over the stand-in registry: the one "LnkName" value
// below the settings root key, written and read quietly, every key closed.
#include "platform/standin/registry.h"
#include "platform/standin/utf8.h"
#include "shortcut/settings_store.h"
#include "support/standin_fixture.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace fs = std::filesystem;
using standin::RegistryValue;
using standin::StringBytes;

namespace {

const WideString kSubKeyPath = kSettingsRootKeyPath + u"\\Brevanote";
const WideString kPath =
    u"C:\\Users\\Ann\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Host.lnk";
constexpr HRESULT kDenied = static_cast<HRESULT>(0x80070005u);

class SettingsStoreTest : public StandinTest {
protected:
  static std::optional<RegistryValue> StoredLnkName() {
    return standin::ReadRegistryValue(kSubKeyPath, u"LnkName");
  }
  static void StoreLnkName(DWORD type, std::vector<BYTE> data) {
    standin::WriteRegistryValue(kSubKeyPath, u"LnkName", RegistryValue{type, std::move(data)});
  }
  // The stand-in's folder of the settings sub key, and its "LnkName" file.
  fs::path SubKeyFolder() const {
    return fs::path(TestFolder()) /
           "registry/HKEY_CURRENT_USER/software/zalvorinklab/protected/txd13/brevanote";
  }
  fs::path LnkNameFile() const { return SubKeyFolder() / "=lnkname"; }
};

TEST_F(SettingsStoreTest, WithoutTheRootKeyNothingIsCreatedAndNothingRead) {
  standin::DeleteRegistryKey(kSettingsRootKeyPath);
  WriteLnkName(kPath.c_str());
  EXPECT_FALSE(standin::RegistryKeyExists(kSettingsRootKeyPath));
  EXPECT_EQ(ReadLnkName(), WideString());
  EXPECT_EQ(Calls(), (std::vector<std::string>{"RegOpenKeyW", "RegOpenKeyW"}));
}

TEST_F(SettingsStoreTest, TheFirstWriteCreatesTheSubKeyAndStoresTheTerminatedString) {
  ASSERT_FALSE(standin::RegistryKeyExists(kSubKeyPath));
  WriteLnkName(kPath.c_str());
  EXPECT_EQ(Calls(), (std::vector<std::string>{"RegOpenKeyW", "RegCreateKeyExW", "RegSetValueExW",
                                               "RegCloseKey", "RegCloseKey"}));
  EXPECT_EQ(StoredLnkName(), (RegistryValue{REG_SZ, StringBytes(kPath)}));

  ForgetCalls();
  const WideString read = ReadLnkName();
  EXPECT_EQ(read, kPath);
  EXPECT_EQ(read.size(), kPath.size()) << "no trailing zero";
  EXPECT_EQ(Calls(),
            (std::vector<std::string>{"RegOpenKeyW", "RegGetValueW", "RegGetValueW", "RegCloseKey"}));
}

TEST_F(SettingsStoreTest, AWriteReplacesAnEarlierValueWhateverItsType) {
  StoreLnkName(REG_DWORD, {1, 0, 0, 0});
  WriteLnkName(kPath.c_str());
  EXPECT_EQ(StoredLnkName(), (RegistryValue{REG_SZ, StringBytes(kPath)}));

  WriteSetting(u"Brevanote", u"LnkName", u"");
  EXPECT_EQ(StoredLnkName(), (RegistryValue{REG_SZ, {0, 0}})) << "only the terminator";
  EXPECT_EQ(ReadLnkName(), WideString());
}

TEST_F(SettingsStoreTest, ReadsWhatAStringValueHoldsAndNothingOfOtherTypes) {
  struct Case {
    const char* label;
    std::optional<RegistryValue> stored; // nothing: no value at all
    WideString expected;
  } const cases[] = {
      {"no value", std::nullopt, u""},
      {"a number", RegistryValue{REG_DWORD, {7, 0, 0, 0}}, u""},
      {"raw bytes", RegistryValue{REG_BINARY, StringBytes(u"abc")}, u""},
      {"a string list", RegistryValue{REG_MULTI_SZ, StringBytes(WideString(u"abc\0", 4))}, u""},
      {"no bytes at all", RegistryValue{REG_SZ, {}}, u""},
      {"only the terminator", RegistryValue{REG_SZ, {0, 0}}, u""},
      {"a zero inside", RegistryValue{REG_SZ, StringBytes(WideString(u"ab\0cd", 5))}, u"ab"},
      {"no terminator of its own", RegistryValue{REG_SZ, StringBytes(u"abc", false)}, u"abc"},
      {"an odd byte count", RegistryValue{REG_SZ, {'a', 0, 'b', 0, 'c'}}, u"abc"},
      {"a plain path", RegistryValue{REG_SZ, StringBytes(kPath)}, kPath},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    standin::DeleteRegistryKey(kSubKeyPath);
    if (c.stored) {
      StoreLnkName(c.stored->type, c.stored->data);
    }
    EXPECT_EQ(ReadLnkName(), c.expected);
    EXPECT_EQ(standin::Live().keys, 0);
  }
}

TEST_F(SettingsStoreTest, AValueThatGrowsBetweenTheProbeAndTheReadReadsAsEmpty) {
  WriteLnkName(u"short");
  int reads = 0;
  standin::SetRegGetValueHook([&reads] {
    if (++reads == 2) {
      StoreLnkName(REG_SZ, StringBytes(u"a good deal longer"));
    }
  });
  EXPECT_EQ(ReadLnkName(), WideString());
  EXPECT_EQ(reads, 2);
}

TEST_F(SettingsStoreTest, NullArgumentsWriteNothing) {
  WriteSetting(nullptr, u"LnkName", u"x");
  WriteSetting(u"Brevanote", nullptr, u"x");
  WriteSetting(u"Brevanote", u"LnkName", nullptr);
  EXPECT_EQ(Calls(), std::vector<std::string>{});
}

TEST_F(SettingsStoreTest, EveryRegistryFailureIsQuietAndClosesWhatWasOpened) {
  struct Case {
    const char* operation;
    std::size_t nth;
  } const writes[] = {{"RegOpenKeyW", 1}, {"RegCreateKeyExW", 1}, {"RegSetValueExW", 1}};
  for (const Case& c : writes) {
    SCOPED_TRACE(std::string("write, ") + c.operation);
    WriteLnkName(u"old");
    standin::FailCall(c.operation, c.nth, kDenied);
    WriteLnkName(kPath.c_str());
    standin::ClearFaults();
    EXPECT_EQ(StoredLnkName(), (RegistryValue{REG_SZ, StringBytes(u"old")}));
    EXPECT_EQ(standin::Live().keys, 0);
  }

  WriteLnkName(kPath.c_str());
  const Case reads[] = {{"RegOpenKeyW", 1}, {"RegGetValueW", 1}, {"RegGetValueW", 2}};
  for (const Case& c : reads) {
    SCOPED_TRACE(std::string("read, ") + c.operation + " #" + std::to_string(c.nth));
    standin::FailCall(c.operation, c.nth, kDenied);
    EXPECT_EQ(ReadLnkName(), WideString());
    standin::ClearFaults();
    EXPECT_EQ(standin::Live().keys, 0);
  }
}

// The stand-in keeps the registry in files, so that the value outlives the
// process; a value is replaced whole, through a renamed temporary file that
// leaves nothing behind.
TEST_F(SettingsStoreTest, TheStandinKeepsTheValueInAFileOfItsOwn) {
  WriteLnkName(kPath.c_str());
  WriteLnkName(u"newer");
  const fs::path key = SubKeyFolder();
  std::vector<std::string> entries;
  for (const auto& entry : fs::directory_iterator(key)) {
    entries.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(entries, std::vector<std::string>{"=lnkname"});
  EXPECT_EQ(fs::file_size(key / "=lnkname"), 4u + 12u);
}

} // namespace

// Only a regular file of bounded size is a value. Anything else where the
// value's file belongs reads as a damaged hive, at once: the store then
// yields the empty string, InitializeToasts writes the shortcut, and the
// write replaces what was there without following it anywhere.
TEST_F(SettingsStoreTest, AValueFileThatIsNoBoundedRegularFileReadsAsDamagedAndAtOnce) {
  constexpr LSTATUS kCorrupt = 1015; // ERROR_REGISTRY_CORRUPT
  const fs::path elsewhere = fs::path(TestFolder()) / "elsewhere";
  struct Case {
    const char* label;
    std::function<void(const fs::path& file, const fs::path& outside)> arrange;
    bool replacedByTheWrite; // else the write is refused and the thing stays
  } const cases[] = {
      {"a folder", [](const fs::path& file, const fs::path&) { fs::create_directory(file); }, false},
      {"a FIFO without a writer",
       [](const fs::path& file, const fs::path&) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }, true},
      {"a link to an endless device",
       [](const fs::path& file, const fs::path&) { fs::create_symlink("/dev/zero", file); }, true},
      {"a link to a good value elsewhere",
       [](const fs::path& file, const fs::path& outside) {
         std::ofstream(outside, std::ios::binary) << std::string("\x01\0\0\0a\0\0\0", 8);
         fs::create_symlink(outside, file);
       },
       true},
      {"more data than a value holds",
       [](const fs::path& file, const fs::path&) {
         std::ofstream(file, std::ios::binary)
             << std::string("\x01\0\0\0", 4) << std::string(std::size_t{1024} * 1024 + 2, 'a');
       },
       true},
      {"too short for a type", [](const fs::path& file, const fs::path&) { std::ofstream(file) << "ab"; },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    standin::DeleteRegistryKey(kSubKeyPath);
    fs::remove(elsewhere);
    standin::CreateRegistryKey(kSubKeyPath);
    c.arrange(LnkNameFile(), elsewhere);

    HKEY root = nullptr;
    ASSERT_EQ(RegOpenKeyW(HKEY_CURRENT_USER, kSettingsRootKeyPath.c_str(), &root), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegGetValueW(root, u"Brevanote", u"LnkName", RRF_RT_REG_SZ, nullptr, nullptr, &size), kCorrupt);
    RegCloseKey(root);
    EXPECT_EQ(ReadLnkName(), WideString());

    EXPECT_EQ(InitializeToasts(&host_, u"Host"), S_OK);
    UnInitializeToasts();
    EXPECT_EQ(fs::is_regular_file(fs::symlink_status(LnkNameFile())), c.replacedByTheWrite);
    if (c.replacedByTheWrite) {
      EXPECT_EQ(ReadLnkName(),
                standin::Widen(AppDataFolder()) + u"\\Microsoft\\Windows\\Start Menu\\Programs\\Host.lnk");
    }
    if (fs::exists(elsewhere)) {
      EXPECT_EQ(fs::file_size(elsewhere), 8u) << "a link's target is never written";
    }
  }
}
