#include "support/fuzz_sandbox.h"

#include "support/clean_profile.h"
#include "support/folder_sweep.h"
#include "support/standin_control.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

namespace {

std::optional<std::string> ReadRegularFile(int folder, const char* name, int flags) {
  const standin::Descriptor file(openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | flags));
  struct stat status {};
  if (file.Get() < 0 || fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  std::string contents;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(file.Get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return std::nullopt;
    }
    if (got == 0) {
      return contents;
    }
    contents.append(buffer, static_cast<std::size_t>(got));
  }
}

std::string NormalFolder(const std::string& path) {
  std::string normal = std::filesystem::path(path).lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') {
    normal.pop_back();
  }
  return normal;
}

void SnapshotBelow(int folder, const std::string& path, const std::vector<std::string>& skipped,
                   Snapshot& entries) {
  standin::ForEachEntry(folder, [&](const char* name, bool isFolder) {
    const std::string child = path + "/" + name;
    if (std::find(skipped.begin(), skipped.end(), child) != skipped.end()) {
      return;
    }
    if (!isFolder) {
      entries[child] = ReadRegularFile(folder, name, O_NOFOLLOW);
      return;
    }
    entries[child + "/"] = std::string();
    const standin::Descriptor inner = standin::OpenFolder(folder, name);
    if (inner.Get() >= 0) {
      SnapshotBelow(inner.Get(), child, skipped, entries);
    }
  });
}

} // namespace

Snapshot TakeSnapshot(const std::string& root, const std::vector<std::string>& skipped) {
  Snapshot entries;
  std::vector<std::string> normalSkipped;
  normalSkipped.reserve(skipped.size());
  for (const std::string& folder : skipped) {
    normalSkipped.push_back(NormalFolder(folder));
  }
  const std::string normalRoot = NormalFolder(root);
  const standin::Descriptor top = standin::OpenFolder(AT_FDCWD, normalRoot.c_str());
  if (top.Get() >= 0) {
    SnapshotBelow(top.Get(), normalRoot == "/" ? std::string() : normalRoot, normalSkipped, entries);
  }
  return entries;
}

std::optional<std::string> ContentsOf(const std::string& path) {
  return ReadRegularFile(AT_FDCWD, path.c_str(), 0);
}

bool WriteWholeFile(const std::string& path, const std::string& contents) {
  const standin::Descriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  return file.Get() >= 0 &&
         write(file.Get(), contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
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
  for (std::size_t copy = 0; copy < copies && text.size() + piece.size() <= longestText_; ++copy) {
    text += piece;
  }
  return text;
}

void ArmFault(Input& input, const HRESULT (&codes)[4]) {
  // Read in this order, which the seeds were written for.
  const std::size_t nth = 1 + input.Byte() % 48;
  const HRESULT code = codes[input.Byte() % 4];
  const auto mode = input.Byte() % 2 == 0 ? standin::FaultMode::Once : standin::FaultMode::FromThenOn;
  standin::FailCall(standin::kAnyOperation, nth, code, mode);
}

WideString UpToZero(const WideString& text) { return text.substr(0, text.find(WCHAR{0})); }

} // namespace fuzz
