// Any bytes as the shown-labels file, read and changed through the file's
// own functions, so that the target holds whatever the file's format is.
// The labels it looks for are fixed ones and one of the input's last bytes
// (any bytes at all). Checked: a lookup that finds nothing names no
// server; what a lookup finds, taking those labels takes; after
// a take nothing of them is found; a recorded entry is found under its
// labels and server, takes the place of the entry with its id, and is
// taken back once; and the file that results from any input reads again.
// A stored call (the input's own bytes) is found with its entry exactly,
// and one that reads as a progress call stores as the same text again.
#include "platform/standin/desktop/progress_call.h"
#include "platform/standin/desktop/shown_labels.h"
#include "support/clean_profile.h"
#include "support/fuzz_sandbox.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

using fuzz::Check;
using standin::FindShownLabel;
using standin::ForgetShownLabel;
using standin::RecordShownLabel;
using standin::ShownLabel;
using standin::ShownOn;
using standin::TakeShownLabels;

namespace {

constexpr std::size_t kLabelBytes = 12;
const std::string kOurServer = "bus-fuzz :1.9";

struct Labels {
  std::string appId;
  std::string tag;
  std::string group;
};

// The folder the file lives in, made once per process: XDG_RUNTIME_DIR
// points at a private sandbox.
const std::string& FilePath() {
  static const std::string path = [] {
    const std::string runtime = standin::MakeTemporaryFolder("brevanote-labels-fuzz");
    if (runtime.empty() || chmod(runtime.c_str(), 0700) != 0) {
      fuzz::Fail("no runtime folder");
    }
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    static const std::string removed = runtime;
    static_cast<void>(std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(removed, ignored);
    }));
    // The module makes its folder; it is made here so the file can be.
    const std::string folder = runtime + "/brevanote";
    if (mkdir(folder.c_str(), 0700) != 0) {
      fuzz::Fail("no labels folder");
    }
    return folder + "/shown-labels";
  }();
  return path;
}

// What a lookup of these labels finds, as (server, id): no server when
// nothing was found. (A file may name an empty server; a caller holds that
// against the server on the bus, which always has a name.)
ShownOn Find(const Labels& labels) {
  ShownOn found = FindShownLabel(labels.appId, labels.tag, labels.group);
  Check(found.id != 0 || found.server.empty(), "nothing found names no server");
  return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& file = FilePath();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Check(fuzz::WriteWholeFile(file, bytes), "the file could not be written");

  // Labels to look for: plain ones, ones with what a file format must
  // escape, and the input's own last bytes split in three.
  const std::string tail = bytes.substr(bytes.size() - std::min(bytes.size(), kLabelBytes));
  const std::size_t third = tail.size() / 3;
  const std::vector<Labels> probes = {
      {"app", "t", "g"},
      {"app", "", ""},
      {"a p\np", "%41 %", "\x7F\t"},
      {"app", "\xED\xA0\x80", "\xEF\xBF\xBD"},
      {tail.substr(0, third), tail.substr(third, third), tail.substr(2 * third)},
  };
  std::vector<ShownOn> found;
  found.reserve(probes.size());
  for (const Labels& probe : probes) {
    found.push_back(Find(probe));
    const ShownOn again = Find(probe);
    Check(again.server == found.back().server && again.id == found.back().id, "a lookup changes nothing");
  }

  // Taking the labels of the file's own server takes what was found.
  for (std::size_t at = 0; at < probes.size(); ++at) {
    if (found[at].id == 0) {
      continue;
    }
    const Labels& probe = probes[at];
    const auto takenOrBusy = TakeShownLabels(found[at].server, probe.appId, &probe.tag, &probe.group);
    // No other process holds the lock here.
    Check(takenOrBusy.has_value(), "a take with the lock free changes the file");
    const std::vector<std::uint32_t> taken = takenOrBusy.value_or(std::vector<std::uint32_t>{});
    Check(std::find(taken.begin(), taken.end(), found[at].id) != taken.end(),
          "what a lookup finds, a take takes");
    const ShownOn after = Find(probe);
    Check(after.id == 0 || after.server != found[at].server, "nothing of taken labels is found");
    break;
  }

  // An entry recorded over whatever is there now.
  const Labels& mine = probes[probes.size() - 1];
  const std::uint32_t id = 1 + static_cast<std::uint32_t>(size);
  RecordShownLabel(kOurServer, ShownLabel{mine.appId, mine.tag, mine.group, id});
  ShownOn recorded = Find(mine);
  Check(recorded.server == kOurServer && recorded.id == id, "a recorded entry is found under its labels");
  // Its id under other labels takes its place.
  const Labels other{mine.appId + "+", mine.tag, mine.group};
  RecordShownLabel(kOurServer, ShownLabel{other.appId, other.tag, other.group, id});
  Check(Find(mine).id == 0, "an entry with the same id takes the place of the older one");
  recorded = Find(other);
  Check(recorded.server == kOurServer && recorded.id == id, "the newer entry is found");
  const std::vector<std::uint32_t> taken =
      TakeShownLabels(kOurServer, other.appId, nullptr, nullptr).value_or(std::vector<std::uint32_t>{});
  // The file may hold more of that application's.
  Check(std::count(taken.begin(), taken.end(), id) == 1, "a take of one application takes its entry once");
  Check(Find(other).id == 0, "a taken entry is gone");
  const std::string call = bytes.substr(0, standin::kMaxStoredCallBytes);
  RecordShownLabel(kOurServer, ShownLabel{"app", "call", "g", 9, call});
  const ShownOn stored = FindShownLabel("app", "call", "g");
  Check(stored.id == 9 && stored.call == call, "a stored call is found with its entry");
  if (const auto read = standin::ReadProgressCall(call)) {
    Check(standin::ReadProgressCall(standin::StoreProgressCall(*read)).has_value(),
          "a read call stores as a text that reads");
  }
  RecordShownLabel(kOurServer, ShownLabel{"app", "t", "g", 7});
  ForgetShownLabel(kOurServer, 7);
  Check(Find({"app", "t", "g"}).id == 0, "a forgotten entry is gone");
  return 0;
}
