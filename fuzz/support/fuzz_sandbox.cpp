#include "support/fuzz_sandbox.h"

#include "platform/standin/app_visibility.h"
#include "platform/standin/control.h"
#include "platform/standin/environment.h"
#include "platform/standin/native_files.h"
#include "platform/standin/notifications/toast_service.h"
#include "platform/standin/registry.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fuzz {

void Fail(const std::string& message) {
  std::fprintf(stderr, "fuzz invariant broken: %s\n", message.c_str());
  std::fflush(stderr);
  std::abort();
}

namespace {

const WideString kSettingsRootKey = u"Software\\ZalvorinkLab\\protected\\TXD13";

Sandbox MakeSandbox() {
  const char* temporary = std::getenv("TMPDIR");
  std::string pattern =
      std::string(temporary != nullptr && temporary[0] != 0 ? temporary : "/tmp") + "/brevanote-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    Fail("no temporary folder");
  }
  Sandbox sandbox;
  sandbox.root = pattern;
  sandbox.registry = pattern + "/registry";
  sandbox.roaming = pattern + "/AppData/Roaming";
  sandbox.programs = sandbox.roaming + "/Microsoft/Windows/Start Menu/Programs";
  sandbox.roamingWide = standin::FromUtf8(sandbox.roaming);
  return sandbox;
}

void RemoveSandbox() {
  std::error_code ignored;
  std::filesystem::remove_all(TheSandbox().root, ignored);
}

} // namespace

const Sandbox& TheSandbox() {
  static const Sandbox sandbox = [] {
    Sandbox made = MakeSandbox();
    return made;
  }();
  static const bool removedAtExit = std::atexit(RemoveSandbox) == 0;
  static_cast<void>(removedAtExit);
  return sandbox;
}

void BeginInput() {
  const Sandbox& sandbox = TheSandbox();
  standin::ResetForTest();
  standin::ClearScreen();
  standin::EndThreadRuntime();
  standin::ResetVisibility();
  standin::ClearEnvironmentOverrides();
  standin::SetExecutablePath(std::nullopt);
  standin::SetRegGetValueHook(nullptr);

  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(sandbox.root, ignored)) {
    std::filesystem::remove_all(entry.path(), ignored);
  }
  standin::SetRegistryFolder(sandbox.registry);
  standin::CreateRegistryKey(kSettingsRootKey);
  standin::CreateProgramsFolder(sandbox.roaming);
  standin::SetEnvironmentValue(u"APPDATA", sandbox.roamingWide);
}

void EndInput() {
  standin::ClearFaults();
  UnInitializeToasts();
  standin::ClearScreen();
  standin::EndThreadRuntime();
  const standin::Outstanding live = standin::Live();
  if (!(live == standin::Outstanding{})) {
    Fail("outstanding after the input: " + standin::Describe(live));
  }
  const std::vector<std::string> unexpected = standin::UnexpectedCalls();
  if (!unexpected.empty()) {
    Fail("the module made a call it must not make: " + unexpected.front());
  }
}

std::map<std::string, std::string> Snapshot(const std::string& root,
                                            const std::vector<std::string>& skipped) {
  std::map<std::string, std::string> files;
  std::error_code error;
  std::filesystem::recursive_directory_iterator entry(root, error);
  for (; !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
    const std::string path = entry->path().lexically_normal().string();
    bool skip = false;
    for (const std::string& folder : skipped) {
      skip = skip || path == folder || path.rfind(folder + "/", 0) == 0;
    }
    if (skip) {
      if (entry->is_directory()) {
        entry.disable_recursion_pending();
      }
      continue;
    }
    if (entry->is_regular_file()) {
      std::ifstream file(path, std::ios::binary);
      std::ostringstream contents;
      contents << file.rdbuf();
      files[path] = contents.str();
    } else if (entry->is_directory()) {
      files[path + "/"] = {};
    }
  }
  return files;
}

std::uint8_t Input::Byte() { return at_ < size_ ? data_[at_++] : 0; }

std::uint16_t Input::Unit() {
  const auto low = Byte();
  const auto high = Byte();
  return static_cast<std::uint16_t>(low | (high << 8));
}

std::uint32_t Input::Word() {
  const std::uint32_t low = Unit();
  const std::uint32_t high = Unit();
  return low | (high << 16);
}

WideString Input::Text(std::size_t maxUnits) {
  const std::size_t length = Unit() % (maxUnits + 1);
  // Mostly one copy; now and then thousands, for very long strings.
  const std::uint8_t repeat = Byte();
  const std::size_t copies = repeat < 0xF8 ? 1 : std::size_t{1} << (2 * (repeat - 0xF8));
  WideString piece;
  for (std::size_t unit = 0; unit < length && !Empty(); ++unit) {
    piece.push_back(static_cast<WCHAR>(Unit()));
  }
  WideString text;
  constexpr std::size_t kLongest = std::size_t{1} << 16;
  for (std::size_t copy = 0; copy < copies && text.size() + piece.size() <= kLongest; ++copy) {
    text += piece;
  }
  return text;
}

WideString UpToZero(const WideString& text) { return text.substr(0, text.find(WCHAR{0})); }

} // namespace fuzz
