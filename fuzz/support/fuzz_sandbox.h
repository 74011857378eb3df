// What the fuzz targets share: a sandbox folder per process holding the
// stand-in registry and the profile's roaming folder, a clean stand-in
// before every input, the leak check after it, and a reader of the input.
#pragma once

#include "brevanote.h"
#include "platform/platform.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fuzz {

// Aborts with the message: libFuzzer keeps the input that got here.
[[noreturn]] void Fail(const std::string& message);
inline void Check(bool condition, const char* message) {
  if (!condition) {
    Fail(message);
  }
}

struct Sandbox {
  std::string root;     // the process's folder, removed at exit
  std::string registry; // the stand-in registry's folder
  std::string roaming;  // "APPDATA" by default
  std::string programs; // roaming's Start Menu Programs folder
  WideString roamingWide;
};
// As the latest BeginInput made it.
const Sandbox& TheSandbox();

// A clean stand-in and a fresh sandbox (standin::ResetToCleanProfile): the
// settings root key, an empty Programs folder, "APPDATA" naming the
// roaming folder, the default scene.
void BeginInput();
// Ends service, lets the platform drop its toasts and checks that nothing
// is outstanding and that the module made no call it must not make.
void EndInput();

// What a snapshot holds of each entry below a folder, by normal absolute
// path: a folder's path ends in "/" and holds "", a regular file holds its
// contents, anything else (a link, a FIFO) holds nothing.
using Snapshot = std::map<std::string, std::optional<std::string>>;

// Every entry below `root`, skipping the `skipped` folders (absolute
// paths) and what they hold. Listed and read through system calls alone:
// the standard library's directory iterators and file streams made four
// snapshots most of an input's cost.
Snapshot TakeSnapshot(const std::string& root, const std::vector<std::string>& skipped);

// The contents of the regular file `path`, following a link at its end;
// nothing when there is no such file or it cannot be read.
std::optional<std::string> ContentsOf(const std::string& path);
// Makes or truncates the file `path` to hold `contents`; false on failure.
bool WriteWholeFile(const std::string& path, const std::string& contents);

// Reads the fuzzer's bytes as small integers and UTF-16 strings; past the
// end every read answers zero.
class Input {
public:
  // The longest string Text makes, unless a target asks for less.
  static constexpr std::size_t kLongestText = std::size_t{1} << 16;

  Input(const std::uint8_t* data, std::size_t size, std::size_t longestText = kLongestText)
      : data_(data), size_(size), longestText_(longestText) {}

  bool Empty() const { return at_ >= size_; }
  std::uint8_t Byte();
  std::uint16_t Unit();
  std::uint32_t Word();
  // Up to `maxUnits` UTF-16 units of any value (zeros and unpaired
  // surrogates included), sometimes repeated to make very long strings
  // (up to the longest the input was made with).
  WideString Text(std::size_t maxUnits);

private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t longestText_;
  std::size_t at_ = 0;
};

// Arms a fault as the input says: the Nth platform call from now (1 to 48)
// fails with one of `codes`, only that call or from then on.
void ArmFault(Input& input, const HRESULT (&codes)[4]);

// The characters a zero-terminated string shows its reader: up to the
// first zero unit.
WideString UpToZero(const WideString& text);

// A host callback that records what it hears.
class RecordingHost final : public ToastCallback {
public:
  struct Event {
    ToastId id;
    int32_t kind;
  };
  void OnToastEvent(ToastId id, int32_t kind) override { events.push_back(Event{id, kind}); }
  std::vector<Event> events;
};

} // namespace fuzz
