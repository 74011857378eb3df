#include "support/fuzz_sandbox.h"

#include "support/clean_profile.h"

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

std::string& Root() {
  static std::string root;
  return root;
}

void RemoveSandbox() {
  std::error_code ignored;
  std::filesystem::remove_all(Root(), ignored);
}

Sandbox& TheMutableSandbox() {
  static Sandbox sandbox;
  return sandbox;
}

} // namespace

const Sandbox& TheSandbox() { return TheMutableSandbox(); }

void BeginInput() {
  if (Root().empty()) {
    Root() = standin::MakeTemporaryFolder("brevanote-fuzz");
    if (Root().empty()) {
      Fail("no temporary folder");
    }
    static_cast<void>(std::atexit(RemoveSandbox));
  }
  const standin::Profile profile = standin::ResetToCleanProfile(Root());
  TheMutableSandbox() =
      Sandbox{profile.folder, profile.registry, profile.roaming, profile.programs, profile.roamingWide};
}

void EndInput() {
  const std::string wrong = standin::EndRun();
  if (!wrong.empty()) {
    Fail("after the input: " + wrong);
  }
  // What the input set goes with it, so that each input frees what it
  // allocated: libFuzzer runs an input again, looking for a leak, whenever
  // it ends with more allocations than frees.
  standin::RestoreProcessDefaults();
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
