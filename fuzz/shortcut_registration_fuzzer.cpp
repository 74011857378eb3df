// InitializeToasts with an arbitrary shortcut name, "APPDATA" value,
// executable path and remembered "LnkName" (of any type and content), with
// and without the settings root key. Nothing outside the Programs folder
// may be written or deleted; inside it only the wanted shortcut appears and
// only the remembered one goes; "LnkName" only ever names a saved shortcut
// in the Programs folder.
#include "brevanote.h"
#include "platform/standin/environment.h"
#include "platform/standin/native_files.h"
#include "platform/standin/registry.h"
#include "platform/standin/utf8.h"
#include "support/fuzz_sandbox.h"
#include "support/standin_control.h"

#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <utility>

using fuzz::Check;
using standin::RegistryValue;

namespace {

const WideString kSettingsRootKey = BREVANOTE_SETTINGS_ROOT_KEY;
const WideString kSettingsKey = kSettingsRootKey + u"\\Brevanote";
const WideString kProgramsBelowAppData = u"\\Microsoft\\Windows\\Start Menu\\Programs\\";
// Past the native path limit (4096 bytes) in any encoding and past every
// limit of the module's (MAX_PATH): a longer name, "APPDATA", executable
// path or "LnkName" takes the same paths, only slower.
constexpr std::size_t kLongestText = 8192;

std::string Normal(const WideString& windowsPath) {
  return std::filesystem::path(standin::NativePath(windowsPath.c_str())).lexically_normal().string();
}

bool Inside(const std::string& path, const std::string& folder) {
  const std::string prefix = folder.back() == '/' ? folder : folder + "/";
  return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
}

// A file that must survive the input, holding "keep"; its folder is made
// when missing (its parent exists).
void Touch(const std::string& path) {
  static_cast<void>(mkdir(path.substr(0, path.rfind('/')).c_str(), 0755));
  Check(fuzz::WriteWholeFile(path, "keep"), "a decoy could not be written");
}

// Entries inside `folder` and those outside it (the folder's own entry among
// them).
std::pair<fuzz::Snapshot, fuzz::Snapshot> Split(fuzz::Snapshot entries, const std::string& folder) {
  std::pair<fuzz::Snapshot, fuzz::Snapshot> split;
  while (!entries.empty()) {
    auto entry = entries.extract(entries.begin());
    (Inside(entry.key(), folder) ? split.first : split.second).insert(std::move(entry));
  }
  return split;
}

std::optional<RegistryValue> StoredLnkName() { return standin::ReadRegistryValue(kSettingsKey, u"LnkName"); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size, kLongestText);
  fuzz::BeginInput();
  const fuzz::Sandbox& sandbox = fuzz::TheSandbox();
  const WideString root = standin::Widen(sandbox.root);
  const WideString programs = sandbox.roamingWide + u"\\Microsoft\\Windows\\Start Menu\\Programs";

  // Files that must survive, next to and inside the Programs folder.
  Touch(sandbox.root + "/outside/decoy.lnk");
  Touch(sandbox.roaming + "/decoy.lnk");
  Touch(sandbox.roaming + "/Microsoft/Windows/Start Menu/decoy.lnk");
  Touch(sandbox.programs + "/stale.lnk");
  Touch(sandbox.programs + "/sub/stale.lnk");

  // The shortcut name.
  WideString name;
  switch (input.Byte() % 4) {
  case 0:
    name = u"Host";
    break;
  case 1:
    name = u"..\\" + input.Text(40);
    break;
  default:
    name = input.Text(300);
    break;
  }

  // "APPDATA".
  WideString appData = sandbox.roamingWide;
  switch (input.Byte() % 6) {
  case 1:
    standin::RemoveEnvironmentValue(u"APPDATA");
    appData.clear();
    break;
  case 2:
    appData.clear();
    standin::SetEnvironmentValue(u"APPDATA", appData);
    break;
  case 3:
    appData += u"\\"; // the doubled backslash is kept
    standin::SetEnvironmentValue(u"APPDATA", appData);
    break;
  // An environment value ends at its first zero, as in the environment block.
  case 4:
    appData = fuzz::UpToZero(input.Text(300));
    standin::SetEnvironmentValue(u"APPDATA", appData);
    break;
  case 5:
    appData = root + u"\\AppData\\" + fuzz::UpToZero(input.Text(20));
    standin::SetEnvironmentValue(u"APPDATA", appData);
    break;
  default:
    break;
  }
  const WideString shownName = fuzz::UpToZero(name);
  const WideString wanted = appData + kProgramsBelowAppData + shownName + u".lnk";

  // The remembered "LnkName", of any type and content.
  switch (input.Byte() % 9) {
  case 1:
    standin::WriteRegistryValue(kSettingsKey, u"LnkName", {REG_SZ, standin::StringBytes(wanted)});
    break;
  case 2:
    standin::WriteRegistryValue(kSettingsKey, u"LnkName",
                                {REG_SZ, standin::StringBytes(programs + u"\\stale.lnk")});
    break;
  case 3:
    standin::WriteRegistryValue(kSettingsKey, u"LnkName",
                                {REG_SZ, standin::StringBytes(programs + u"\\sub\\stale.lnk")});
    break;
  case 4:
    standin::WriteRegistryValue(kSettingsKey, u"LnkName",
                                {REG_SZ, standin::StringBytes(root + u"\\outside\\decoy.lnk")});
    break;
  case 5:
    standin::WriteRegistryValue(kSettingsKey, u"LnkName",
                                {REG_SZ, standin::StringBytes(programs + u"\\" + input.Text(40))});
    break;
  case 6: {
    const DWORD type = input.Word();
    const WideString text = input.Text(200);
    std::vector<BYTE> bytes = standin::StringBytes(text, input.Byte() % 2 == 0);
    if (!bytes.empty() && input.Byte() % 2 == 0) {
      bytes.pop_back(); // an odd number of bytes
    }
    standin::WriteRegistryValue(kSettingsKey, u"LnkName", {type, bytes});
    break;
  }
  case 7:
    standin::WriteRegistryValue(kSettingsKey, u"LnkName",
                                {REG_SZ, standin::StringBytes(input.Text(300), false)});
    break;
  case 8:
    standin::WriteRegistryValue(kSettingsKey, u"LnkName",
                                {REG_SZ, standin::StringBytes(programs + u"\\..\\decoy.lnk")});
    break;
  default:
    break;
  }
  if (input.Byte() % 4 == 0) {
    standin::DeleteRegistryKey(kSettingsRootKey);
  }
  switch (input.Byte() % 4) {
  case 0:
    standin::SetExecutablePath(input.Text(300));
    break;
  case 1:
    standin::SetExecutablePath(WideString());
    break;
  default:
    break;
  }
  const std::optional<RegistryValue> storedBefore = StoredLnkName();

  // The Programs folder the module will use, when "APPDATA" gives one.
  const std::string programsFolder = Normal(appData + kProgramsBelowAppData);
  // One walk of the sandbox before and one after, the registry left out:
  // the module writes there, and "LnkName" is checked below.
  const auto [programsBefore, outsideBefore] =
      Split(fuzz::TakeSnapshot(sandbox.root, {sandbox.registry}), sandbox.programs);
  const std::string wantedFile = Normal(wanted);
  const std::optional<std::string> wantedBefore = fuzz::ContentsOf(wantedFile);

  fuzz::RecordingHost host;
  Check(RoInitialize(RO_INIT_SINGLETHREADED) >= 0, "no runtime");
  const HRESULT hr = InitializeToasts(&host, name.c_str());
  if (shownName.empty()) {
    Check(hr == E_INVALIDARG, "an empty shortcut name answers E_INVALIDARG");
  }
  if (appData.empty()) {
    Check(hr == E_INVALIDARG, "without \"APPDATA\" InitializeToasts answers E_INVALIDARG");
  }
  Check(hr == S_OK || hr < 0, "InitializeToasts answers S_OK or a failure");

  const auto [programsAfter, outsideAfter] =
      Split(fuzz::TakeSnapshot(sandbox.root, {sandbox.registry}), sandbox.programs);
  Check(outsideAfter == outsideBefore, "something changed outside the Programs folder");

  // Inside the sandbox's Programs folder: only the wanted shortcut may
  // appear, only the remembered one may go.
  std::string rememberedBefore;
  if (storedBefore && storedBefore->data.size() >= 2) {
    WideString text(reinterpret_cast<const WCHAR*>(storedBefore->data.data()), storedBefore->data.size() / 2);
    rememberedBefore = Normal(fuzz::UpToZero(text));
  }
  for (const auto& [path, contents] : programsAfter) {
    const auto before = programsBefore.find(path);
    if (before == programsBefore.end() || before->second != contents) {
      Check(path == wantedFile, "a file other than the wanted shortcut was written");
    }
  }
  for (const auto& [path, contents] : programsBefore) {
    static_cast<void>(contents);
    if (programsAfter.count(path) == 0) {
      Check(path == rememberedBefore, "a file other than the remembered shortcut was deleted");
    }
  }

  // A shortcut written, and "LnkName" changed, only inside the Programs
  // folder; the wanted path may lead anywhere, the sandbox's folders too.
  if (fuzz::ContentsOf(wantedFile) != wantedBefore) {
    Check(Inside(wantedFile, programsFolder), "the shortcut was written outside the Programs folder");
  }
  const std::optional<RegistryValue> storedAfter = StoredLnkName();
  if (!(storedAfter == storedBefore)) {
    Check(storedAfter && storedAfter->type == REG_SZ, "\"LnkName\" is stored as REG_SZ");
    Check(storedAfter->data == standin::StringBytes(wanted), "\"LnkName\" names the wanted path");
    Check(std::filesystem::exists(wantedFile), "\"LnkName\" names a saved shortcut");
    Check(Inside(wantedFile, programsFolder), "\"LnkName\" names a file outside the Programs folder");
  }
  fuzz::EndInput();
  return 0;
}
