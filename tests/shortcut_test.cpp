// The Start-menu shortcut registration through InitializeToasts and the
// stand-in: which remembered shortcut is deleted, what is written where,
// and what each failure leaves behind.
#include "platform/standin/environment.h"
#include "platform/standin/native_files.h"
#include "platform/standin/registry.h"
#include "platform/standin/utf8.h"
#include "shortcut/shortcut_registration.h"
#include "support/standin_fixture.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;
using standin::RegistryValue;
using standin::Widen;
using testing::HasSubstr;

namespace {

const WideString kName = u"Brevanote Test";
const WideString kProgramsBelowAppData = u"\\Microsoft\\Windows\\Start Menu\\Programs\\";
constexpr HRESULT kRefused = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT kInsufficientBuffer = static_cast<HRESULT>(0x8007007Au);
constexpr HRESULT kPathNotFound = static_cast<HRESULT>(0x80070003u);
constexpr HRESULT kLinkRefused = static_cast<HRESULT>(0x8007112Bu); // ERROR_REPARSE_POINT_ENCOUNTERED

class ShortcutTest : public StandinTest {
protected:
  WideString Programs() const { return Widen(AppDataFolder()) + kProgramsBelowAppData; }
  WideString Wanted() const { return Programs() + kName + u".lnk"; }

  HRESULT Initialize() { return InitializeToasts(&host_, kName.c_str()); }

  static bool Exists(const WideString& path) { return fs::exists(standin::NativePath(path.c_str())); }

  static void Place(const WideString& path) {
    const fs::path native = standin::NativePath(path.c_str());
    fs::create_directories(native.parent_path());
    std::ofstream(native) << "stale";
  }

  static std::string Contents(const WideString& path) {
    std::ifstream in(standin::NativePath(path.c_str()));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  static void Remember(const WideString& path) {
    standin::WriteRegistryValue(kSettingsRootKeyPath + u"\\Brevanote", u"LnkName",
                                RegistryValue{REG_SZ, standin::StringBytes(path)});
  }

  // The remembered path as stored, without its terminator; nothing when
  // there is no value.
  static std::optional<WideString> Remembered() {
    const auto value = standin::ReadRegistryValue(kSettingsRootKeyPath + u"\\Brevanote", u"LnkName");
    if (!value) {
      return std::nullopt;
    }
    EXPECT_EQ(value->type, REG_SZ);
    WideString text;
    for (std::size_t at = 0; at + 1 < value->data.size(); at += 2) {
      text += static_cast<WCHAR>(value->data[at] | (value->data[at + 1] << 8));
    }
    EXPECT_FALSE(text.empty() || text.back() != 0) << "stored with its terminator";
    if (!text.empty()) {
      text.pop_back();
    }
    return text;
  }

  static std::vector<std::string> CallsAfterRuntimeInitialization() {
    std::vector<std::string> calls = Calls();
    if (!calls.empty() && calls.front() == "RoInitialize") {
      calls.erase(calls.begin());
    }
    return calls;
  }
};

std::string EntryFor(const std::string& name, const std::string& exec) {
  return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec +
         " -gui_starter\nX-AppUserModel-ID=Zalvorink Lab.QRN.Toasts\n";
}

TEST_F(ShortcutTest, InitializeWritesTheShortcutToTheHostAndRemembersItOnce) {
  ASSERT_EQ(Initialize(), S_OK);
  std::string executable = fs::read_symlink("/proc/self/exe").string();
  executable = executable.substr(0, executable.rfind(" (deleted)")); // relinked while running
  const std::string entry = Contents(Wanted());
  EXPECT_THAT(entry, HasSubstr("\nName=Brevanote Test\n"));
  EXPECT_THAT(entry, HasSubstr("\nExec="));
  EXPECT_THAT(entry, HasSubstr(executable));
  EXPECT_THAT(entry, HasSubstr(" -gui_starter\n"));
  EXPECT_THAT(entry, HasSubstr("\nX-AppUserModel-ID=Zalvorink Lab.QRN.Toasts\n"));
  EXPECT_EQ(Remembered(), Wanted());

  // The same path again: nothing deleted, created or stored.
  ForgetCalls();
  ASSERT_EQ(Initialize(), S_OK);
  EXPECT_EQ(CallsAfterRuntimeInitialization(),
            (std::vector<std::string>{"GetEnvironmentVariableW", "RegOpenKeyW", "RegGetValueW",
                                      "RegGetValueW", "RegCloseKey"}));
}

TEST_F(ShortcutTest, AFullRegistrationSavesBeforeItRemembersAndClearsTheIdentityLast) {
  standin::SetExecutablePath(u"/opt/Host App/bin/host");
  ASSERT_EQ(Initialize(), S_OK);
  EXPECT_EQ(Contents(Wanted()), EntryFor("Brevanote Test", "\"/opt/Host App/bin/host\""));
  EXPECT_EQ(CallsAfterRuntimeInitialization(),
            (std::vector<std::string>{"GetEnvironmentVariableW",
                                      "RegOpenKeyW",
                                      "RegGetValueW",
                                      "RegCloseKey",             // nothing remembered
                                      "GetFileAttributesW",      // no link where it goes
                                      "GetEnvironmentVariableW", // nothing to delete
                                      "GetCurrentProcess",
                                      "K32GetModuleFileNameExW",
                                      "CoCreateInstance",
                                      "SetPath",
                                      "SetArguments",
                                      "QueryInterface",
                                      "InitPropVariantFromString",
                                      "SetValue",
                                      "Commit",
                                      "QueryInterface",
                                      "Save",
                                      "RegOpenKeyW",
                                      "RegCreateKeyExW",
                                      "RegSetValueExW",
                                      "RegCloseKey",
                                      "RegCloseKey",
                                      "PropVariantClear"}));
  EXPECT_EQ(standin::ArgumentLog(), std::vector<std::string>{"CoCreateInstance ShellLink context 1"});
}

TEST_F(ShortcutTest, TheRememberedPathDecidesWhatIsDeleted) {
  using PathOf = WideString (*)(const WideString& programs, const WideString& caseFolder);
  struct Case {
    const char* label;
    PathOf remembered;
    bool placed;  // a file is at the remembered path
    bool deletes; // DeleteFileW is called on it
    bool writes;  // a shortcut is saved at the wanted path
  } const cases[] = {
      {"nothing remembered", [](const WideString&, const WideString&) { return WideString(); }, false, false,
       true},
      {"the same path, its file deleted meanwhile",
       [](const WideString& programs, const WideString&) { return programs + kName + u".lnk"; }, false, false,
       false},
      {"another name", [](const WideString& programs, const WideString&) { return programs + u"Old.lnk"; },
       true, true, true},
      {"the name in other letter case",
       [](const WideString& programs, const WideString&) { return programs + u"brevanote test.lnk"; }, true,
       true, true},
      {"the stale file already gone",
       [](const WideString& programs, const WideString&) { return programs + u"Gone.lnk"; }, false, true,
       true},
      {"a sub folder of the Programs folder",
       [](const WideString& programs, const WideString&) { return programs + u"Tools\\Old.lnk"; }, true, true,
       true},
      {"another extension",
       [](const WideString& programs, const WideString&) { return programs + u"Old.url"; }, true, true, true},
      {"dots inside a name",
       [](const WideString& programs, const WideString&) { return programs + u"..Old...lnk"; }, true, true,
       true},
      {"another APPDATA",
       [](const WideString&, const WideString& folder) {
         return folder + u"/Other" + kProgramsBelowAppData + kName + u".lnk";
       },
       true, false, true},
      {"APPDATA in other letter case",
       [](const WideString&, const WideString& folder) {
         return folder + u"/APPDATA/ROAMING" + kProgramsBelowAppData + kName + u".lnk";
       },
       true, false, true},
      {"outside any Programs folder",
       [](const WideString&, const WideString& folder) { return folder + u"/Elsewhere/Host.lnk"; }, true,
       false, true},
      {"climbing out with '..'",
       [](const WideString& programs, const WideString&) { return programs + u"..\\..\\Outside.lnk"; }, true,
       false, true},
      {"climbing out with '..' and slashes",
       [](const WideString& programs, const WideString&) { return programs + u"Tools/../../Victim.lnk"; },
       true, false, true},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string caseFolder = TestFolder() + "/case-" + std::to_string(index++);
    const std::string appData = caseFolder + "/AppData/Roaming";
    standin::CreateProgramsFolder(appData);
    standin::SetEnvironmentValue(u"APPDATA", Widen(appData));
    const WideString programs = Widen(appData) + kProgramsBelowAppData;
    const WideString wanted = programs + kName + u".lnk";
    const WideString remembered = c.remembered(programs, Widen(caseFolder));
    Remember(remembered);
    if (c.placed) {
      Place(remembered);
    }
    ForgetCalls();

    EXPECT_EQ(Initialize(), S_OK);
    EXPECT_EQ(CountOf("DeleteFileW"), c.deletes ? 1u : 0u);
    EXPECT_EQ(Exists(remembered), c.placed && !c.deletes);
    EXPECT_EQ(CountOf("Save"), c.writes ? 1u : 0u);
    EXPECT_EQ(Exists(wanted), c.writes);
    EXPECT_EQ(Remembered(), wanted);
    UnInitializeToasts();
  }
}

// A link inside the Programs folder (a linked sub folder, or a link in a
// shortcut's place) may lead anywhere: a remembered path through one is
// never deleted, and a wanted path through one is refused before the stale
// shortcut goes.
TEST_F(ShortcutTest, ALinkInsideTheProgramsFolderLeadsNoDeletionAndNoShortcutOutOfIt) {
  struct Case {
    const char* label;
    const char* remembered;  // below the Programs folder
    const char* name;        // the shortcut name asked for
    const char* linkPath;    // the link, below the Programs folder
    const char* linkTarget;  // below the case's outside folder
    const char* outsideFile; // a file there that must survive, below the outside folder
    HRESULT expected;
  } const cases[] = {
      {"a remembered path through a linked folder", "link/victim.txt", "Host", "link", "", "victim.txt",
       S_OK},
      {"a remembered link to a file", "Old.lnk", "Host", "Old.lnk", "victim.txt", "victim.txt", S_OK},
      {"a wanted path through a linked folder", "Old.lnk", "link/planted", "link", "", "", kLinkRefused},
      {"a wanted path through a linked folder, backslash", "Old.lnk", "link\\planted", "link", "", "",
       kLinkRefused},
      {"a link to a file in the wanted shortcut's place", "Old.lnk", "Planted", "Planted.lnk", "victim.txt",
       "victim.txt", kLinkRefused},
      {"a dangling link in the wanted shortcut's place", "Old.lnk", "Planted", "Planted.lnk", "made.txt", "",
       kLinkRefused},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path caseFolder = fs::path(TestFolder()) / ("link-case-" + std::to_string(index++));
    const fs::path outside = caseFolder / "outside";
    const std::string appData = (caseFolder / "AppData/Roaming").string();
    const fs::path programs = standin::CreateProgramsFolder(appData);
    standin::SetEnvironmentValue(u"APPDATA", Widen(appData));
    fs::create_directories(outside);
    if (c.outsideFile[0] != 0) {
      std::ofstream(outside / c.outsideFile) << "keep";
    }
    fs::create_symlink(outside / c.linkTarget, programs / c.linkPath);
    const WideString remembered = Widen(appData) + kProgramsBelowAppData + Widen(c.remembered);
    if (!fs::exists(fs::symlink_status(standin::NativePath(remembered.c_str())))) {
      Place(remembered);
    }
    Remember(remembered);
    ForgetCalls();

    EXPECT_EQ(InitializeToasts(&host_, Widen(c.name).c_str()), c.expected);
    // Outside the folder, nothing came and nothing went.
    std::vector<std::string> outsideNow;
    for (const auto& entry : fs::directory_iterator(outside)) {
      outsideNow.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(outsideNow,
              c.outsideFile[0] != 0 ? std::vector<std::string>{c.outsideFile} : std::vector<std::string>{});
    if (c.outsideFile[0] != 0) {
      EXPECT_EQ(Contents(Widen((outside / c.outsideFile).string())), "keep");
    }
    EXPECT_TRUE(fs::exists(fs::symlink_status(programs / c.linkPath))) << "the link itself stays";
    if (c.expected == S_OK) {
      EXPECT_EQ(CountOf("DeleteFileW"), 0u);
      EXPECT_TRUE(Exists(Widen(appData) + kProgramsBelowAppData + Widen(c.name) + u".lnk"));
      EXPECT_EQ(Remembered(), Widen(appData) + kProgramsBelowAppData + Widen(c.name) + u".lnk");
    } else {
      EXPECT_TRUE(Exists(remembered)) << "refused before the stale shortcut is deleted";
      EXPECT_EQ(CountOf("Save"), 0u);
      EXPECT_EQ(Remembered(), remembered);
    }
    UnInitializeToasts();
  }
}

// Links above the Programs folder are the profile's own business: an
// "APPDATA" reached through one works as any other.
TEST_F(ShortcutTest, AnAppDataReachedThroughALinkServesAsItStands) {
  const fs::path linked = fs::path(TestFolder()) / "linked-roaming";
  fs::create_directory_symlink(AppDataFolder(), linked);
  standin::SetEnvironmentValue(u"APPDATA", Widen(linked.string()));
  const WideString programs = Widen(linked.string()) + kProgramsBelowAppData;
  const WideString stale = programs + u"Tools\\Old.lnk";
  Place(stale);
  Remember(stale);

  ASSERT_EQ(Initialize(), S_OK);
  EXPECT_FALSE(Exists(stale));
  EXPECT_TRUE(Exists(programs + kName + u".lnk"));
  EXPECT_TRUE(Exists(Wanted())) << "the same file, seen without the link";
}

TEST_F(ShortcutTest, AShortcutAlreadyAtTheWantedPathIsReplaced) {
  Place(Wanted());
  ASSERT_EQ(Initialize(), S_OK);
  EXPECT_EQ(Contents(Wanted()).rfind("[Desktop Entry]\n", 0), 0u);
}

TEST_F(ShortcutTest, WithoutTheRootKeyTheShortcutIsWrittenAtEveryInitialization) {
  standin::DeleteRegistryKey(kSettingsRootKeyPath);
  ASSERT_EQ(Initialize(), S_OK);
  const auto native = [this] { return fs::path(standin::NativePath(Wanted().c_str())); };
  struct stat first {};
  ASSERT_EQ(::stat(native().c_str(), &first), 0);
  ASSERT_EQ(Initialize(), S_OK);
  EXPECT_EQ(CountOf("Save"), 2u);
  EXPECT_TRUE(Exists(Wanted()));
  EXPECT_FALSE(standin::RegistryKeyExists(kSettingsRootKeyPath));
  // The platform leaves a file that already holds the same shortcut as it
  // is: no second write (a new file would be a new inode).
  struct stat second {};
  ASSERT_EQ(::stat(native().c_str(), &second), 0);
  EXPECT_EQ(second.st_ino, first.st_ino);
  // Another name's shortcut, or a changed one, is written.
  Place(Wanted());
  ASSERT_EQ(Initialize(), S_OK);
  EXPECT_EQ(Contents(Wanted()).rfind("[Desktop Entry]\n", 0), 0u);
  UnInitializeToasts();
}

TEST_F(ShortcutTest, AnUnusableAppDataFailsBeforeAnythingIsReadDeletedOrWritten) {
  const WideString stale = Programs() + u"Old.lnk";
  Remember(stale);
  Place(stale);
  struct Case {
    const char* label = nullptr;
    std::optional<WideString> appData; // nothing: absent
    HRESULT expected = S_OK;
  } const cases[] = {
      {"absent", std::nullopt, E_INVALIDARG},
      {"empty", WideString(), E_INVALIDARG},
      {"260 characters, more than the buffer holds", WideString(260, u'a'), kInsufficientBuffer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.appData) {
      standin::SetEnvironmentValue(u"APPDATA", *c.appData);
    } else {
      standin::RemoveEnvironmentValue(u"APPDATA");
    }
    ForgetCalls();
    EXPECT_EQ(Initialize(), c.expected);
    EXPECT_EQ(CallsAfterRuntimeInitialization(), std::vector<std::string>{"GetEnvironmentVariableW"});
    EXPECT_TRUE(Exists(stale));
    EXPECT_EQ(Remembered(), stale);
  }
}

TEST_F(ShortcutTest, ANameThatClimbsOutOfTheProgramsFolderIsRefusedBeforeAnythingElse) {
  const WideString stale = Programs() + u"Old.lnk";
  Remember(stale);
  Place(stale);
  // What the climbing names reach: a host that requires its own shortcut
  // must not be satisfied by this one.
  Place(Programs() + u"..\\Escaped.lnk");
  // A last ".." counts as well: in the built path it would read "...lnk".
  for (const WideString name :
       {u"..\\Escaped", u"Sub\\..\\..\\Escaped", u"../Escaped", u"..", u"Sub\\..", u"Sub/.."}) {
    SCOPED_TRACE(standin::Narrow(name));
    ForgetCalls();
    EXPECT_EQ(InitializeToasts(&host_, name.c_str()), E_INVALIDARG);
    EXPECT_EQ(CallsAfterRuntimeInitialization(), std::vector<std::string>{});
    UnInitializeToasts();
    BrevanoteOptions required{};
    required.size = sizeof(required);
    required.shortcutName = name.c_str();
    required.shortcutPolicy = BrevanoteShortcutRequireExisting;
    ForgetCalls();
    EXPECT_EQ(InitializeToastsWithOptions(&required), E_INVALIDARG);
    EXPECT_EQ(CallsAfterRuntimeInitialization(), std::vector<std::string>{});
    UnInitializeToasts();
    EXPECT_TRUE(Exists(stale));
    EXPECT_EQ(Remembered(), stale);
  }
  // Dots that are no ".." segment are an ordinary name.
  EXPECT_EQ(InitializeToasts(&host_, u"a..b"), S_OK);
  EXPECT_TRUE(Exists(Programs() + u"a..b.lnk"));
}

TEST_F(ShortcutTest, PathsOfTheLongestLengthThatFitsAreUsed) {
  // An "APPDATA" of 259 characters, a real folder of short segments.
  std::string appData = TestFolder() + "/long";
  while (appData.size() < 259) {
    appData += "/" + std::string(std::min<std::size_t>(40, 259 - appData.size() - 1), 'd');
  }
  ASSERT_EQ(appData.size(), 259u);
  standin::CreateProgramsFolder(appData);
  standin::SetEnvironmentValue(u"APPDATA", Widen(appData));
  const std::string executable = "/" + std::string(258, 'e');
  standin::SetExecutablePath(Widen(executable));

  ASSERT_EQ(Initialize(), S_OK);
  const WideString wanted = Widen(appData) + kProgramsBelowAppData + kName + u".lnk";
  EXPECT_EQ(Contents(wanted), EntryFor("Brevanote Test", executable));
  EXPECT_EQ(Remembered(), wanted);
}

TEST_F(ShortcutTest, EveryFailingStepIsReturnedAfterTheStaleShortcutIsGoneAndLeavesNothingBehind) {
  const WideString stale = Programs() + u"Old.lnk";
  struct Case {
    const char* label;
    std::function<void(const std::string& appData)> arrange;
    HRESULT expected;
  } const cases[] = {
      {"executable path not obtained",
       [](const std::string&) { standin::FailCall("K32GetModuleFileNameExW", 1, kRefused); }, E_FAIL},
      {"executable path of 260 characters, cut short",
       [](const std::string&) { standin::SetExecutablePath(u"/" + WideString(259, u'e')); },
       kInsufficientBuffer},
      {"CoCreateInstance", [](const std::string&) { standin::FailCall("CoCreateInstance", 1, kRefused); },
       kRefused},
      {"SetPath", [](const std::string&) { standin::FailCall("SetPath", 1, kRefused); }, kRefused},
      {"SetArguments", [](const std::string&) { standin::FailCall("SetArguments", 1, kRefused); }, kRefused},
      {"query for the property store",
       [](const std::string&) { standin::FailCall("QueryInterface", 1, E_NOINTERFACE); }, E_NOINTERFACE},
      {"InitPropVariantFromString",
       [](const std::string&) { standin::FailCall("InitPropVariantFromString", 1, E_OUTOFMEMORY); },
       E_OUTOFMEMORY},
      {"SetValue", [](const std::string&) { standin::FailCall("SetValue", 1, kRefused); }, kRefused},
      {"Commit", [](const std::string&) { standin::FailCall("Commit", 1, kRefused); }, kRefused},
      {"query for the persist file",
       [](const std::string&) { standin::FailCall("QueryInterface", 2, E_NOINTERFACE); }, E_NOINTERFACE},
      {"Save refused", [](const std::string&) { standin::FailCall("Save", 1, kRefused); }, kRefused},
      {"Save into a Programs folder that is gone",
       [](const std::string& appData) { fs::remove_all(appData + "/Microsoft/Windows/Start Menu/Programs"); },
       kPathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    standin::CreateProgramsFolder(AppDataFolder());
    standin::SetExecutablePath(std::nullopt);
    Remember(stale);
    Place(stale);
    ForgetCalls();
    c.arrange(AppDataFolder());

    EXPECT_EQ(Initialize(), c.expected);
    EXPECT_FALSE(Exists(stale));
    EXPECT_FALSE(Exists(Wanted()));
    EXPECT_EQ(Remembered(), stale);
    EXPECT_EQ(CountOf("PropVariantClear"), CountOf("InitPropVariantFromString"));
    EXPECT_EQ(standin::Live(), standin::Outstanding{}) << standin::Describe(standin::Live());
    UnInitializeToasts();
  }
}

TEST_F(ShortcutTest, DeleteStaleShortcutWithoutAppDataDeletesNothingAndDoesNotRaise) {
  const WideString stale = Programs() + u"Old.lnk";
  Place(stale);
  standin::RemoveEnvironmentValue(u"APPDATA");
  EXPECT_NO_THROW(DeleteStaleShortcut(stale));
  EXPECT_TRUE(Exists(stale));
  EXPECT_EQ(CountOf("DeleteFileW"), 0u);
}

} // namespace
