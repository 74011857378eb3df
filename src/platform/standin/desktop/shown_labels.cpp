#include "platform/standin/desktop/shown_labels.h"

#include "platform/standin/native_files.h"
#include "platform/standin/utf8.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace standin {
namespace {

constexpr char kHeader[] = "brevanote shown labels 2";
// Files of the first version have no stored calls; they read as well.
constexpr char kFirstHeader[] = "brevanote shown labels 1";
constexpr char kServerField[] = "server ";
// A larger file is no file of ours: a change leaves out the oldest
// entries beyond it.
constexpr std::size_t kMaxFileBytes = std::size_t{1024} * 1024;

// How long a change waits for another process's hold on the lock, and
// how often it looks again meanwhile.
constexpr std::chrono::milliseconds kLockWait{1000};
constexpr std::chrono::milliseconds kLockPoll{10};

// A change found the lock held past the wait: the next ones look once.
std::atomic<bool> lockStuck{false};

struct Table {
  std::string server;
  std::vector<ShownLabel> entries; // oldest first
};

// Bytes that would end a field or a line, and the escape itself, as %XX.
std::string Encode(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto unit = static_cast<unsigned char>(c);
    if (unit <= 0x20 || unit == 0x7F || c == '%') {
      out += '%';
      out += kHex[unit >> 4];
      out += kHex[unit & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

bool Decode(const std::string& field, std::string& out) {
  out.clear();
  for (std::size_t at = 0; at < field.size(); ++at) {
    if (field[at] != '%') {
      out += field[at];
      continue;
    }
    const int high = at + 2 < field.size() ? HexDigit(field[at + 1]) : -1;
    const int low = high < 0 ? -1 : HexDigit(field[at + 2]);
    if (low < 0) {
      return false;
    }
    out += static_cast<char>((high << 4) | low);
    at += 2;
  }
  return true;
}

// "ID APP TAG GROUP", the id decimal and not 0, and in the second
// version an optional CALL.
bool ParseEntry(const std::string& line, bool second, ShownLabel& entry) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t at = 0; at <= line.size(); ++at) {
    if (at == line.size() || line[at] == ' ') {
      fields.push_back(line.substr(start, at - start));
      start = at + 1;
    }
  }
  const bool withCall = second && fields.size() == 5;
  if ((fields.size() != 4 && !withCall) || fields[0].empty() || fields[0].size() > 10 ||
      fields[0].find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  const unsigned long long id = std::strtoull(fields[0].c_str(), nullptr, 10);
  if (id == 0 || id > UINT32_MAX) {
    return false;
  }
  entry.id = static_cast<std::uint32_t>(id);
  return Decode(fields[1], entry.appId) && Decode(fields[2], entry.tag) && Decode(fields[3], entry.group) &&
         (!withCall ||
          (Decode(fields[4], entry.call) && !entry.call.empty() && entry.call.size() <= kMaxStoredCallBytes));
}

Table Parse(const std::string& text) {
  Table table;
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\n') {
      lines.push_back(text.substr(start, at - start));
      start = at + 1;
    }
  }
  // Every line ends with a line break: a file cut short is damaged.
  const bool second = !lines.empty() && lines[0] == kHeader;
  if (start != text.size() || lines.size() < 2 || (!second && lines[0] != kFirstHeader) ||
      lines[1].compare(0, sizeof(kServerField) - 1, kServerField) != 0) {
    return {};
  }
  table.server = lines[1].substr(sizeof(kServerField) - 1);
  for (std::size_t at = 2; at < lines.size(); ++at) {
    ShownLabel entry;
    if (!ParseEntry(lines[at], second, entry)) {
      return {};
    }
    table.entries.push_back(std::move(entry));
  }
  return table;
}

// Only a regular file of at most kMaxFileBytes is read, never through a
// link and never blocking on a FIFO in its place; anything else is empty.
Table Load(const std::string& file) {
  const Descriptor handle(open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  struct stat status {};
  if (handle.Get() < 0 || fstat(handle.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_size > static_cast<off_t>(kMaxFileBytes)) {
    return {};
  }
  // One byte more than the file may have tells a file that grew meanwhile.
  std::string text(static_cast<std::size_t>(status.st_size) + 1, '\0');
  std::size_t filled = 0;
  while (filled < text.size()) {
    const ssize_t step = read(handle.Get(), &text[filled], text.size() - filled);
    if (step < 0 && errno == EINTR) {
      continue;
    }
    if (step <= 0) {
      if (step < 0) {
        return {};
      }
      break;
    }
    filled += static_cast<std::size_t>(step);
    if (filled > kMaxFileBytes) {
      return {};
    }
  }
  text.resize(filled);
  return Parse(text);
}

void Store(const std::string& file, const Table& table) {
  if (table.entries.empty()) {
    unlink(file.c_str());
    return;
  }
  const std::string head = std::string(kHeader) + "\n" + kServerField + table.server + "\n";
  // The newest entries that fit, oldest first.
  std::vector<std::string> lines;
  std::size_t bytes = head.size();
  for (auto each = table.entries.rbegin(); each != table.entries.rend() && lines.size() < kMaxShownLabels;
       ++each) {
    std::string line = std::to_string(each->id) + " " + Encode(each->appId) + " " + Encode(each->tag) + " " +
                       Encode(each->group);
    if (!each->call.empty() && each->call.size() <= kMaxStoredCallBytes) {
      line += " " + Encode(each->call);
    }
    line += "\n";
    if (bytes + line.size() > kMaxFileBytes) {
      break;
    }
    bytes += line.size();
    lines.push_back(std::move(line));
  }
  std::string text = head;
  for (auto each = lines.rbegin(); each != lines.rend(); ++each) {
    text += *each;
  }
  // A write that fails leaves the old file: a later toast is then shown
  // beside the one it should have replaced, nothing worse. Server ids
  // mean nothing past the session: not flushed to the disk.
  static_cast<void>(ReplaceFile(file, text, 0600, Durability::SessionOnly));
}

// The lock on `lock`, within the wait (none while it is stuck).
bool TakeLock(const Descriptor& lock) {
  const auto deadline =
      std::chrono::steady_clock::now() + (lockStuck.load() ? std::chrono::milliseconds{0} : kLockWait);
  for (;;) {
    if (flock(lock.Get(), LOCK_EX | LOCK_NB) == 0) {
      lockStuck = false;
      return true;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      return false;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      lockStuck = true;
      return false;
    }
    std::this_thread::sleep_for(kLockPoll);
  }
}

enum class Changed { Done, NoFile, Busy };

// The table of `server` under the lock that every process of the user
// takes for a change, changed by `change` and written back.
Changed Change(const std::string& server, const std::function<void(std::vector<ShownLabel>&)>& change) {
  // The session's folder of the user's, closed to everyone else.
  const std::string folder = SessionStateFolder();
  if (folder.empty() || server.find('\n') != std::string::npos) {
    return Changed::NoFile;
  }
  const Descriptor lock(
      open((folder + "/shown-labels.lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (lock.Get() < 0) {
    return Changed::NoFile;
  }
  if (!TakeLock(lock)) {
    return Changed::Busy;
  }
  const std::string file = folder + "/shown-labels";
  Table table = Load(file);
  if (table.server != server) {
    // Another server's ids are void.
    table = Table{server, {}};
  }
  change(table.entries);
  Store(file, table);
  return Changed::Done; // the lock ends with its descriptor
}

bool Matches(const ShownLabel& entry, const std::string& appId, const std::string* tag,
             const std::string* group) {
  return entry.appId == appId && (tag == nullptr || entry.tag == *tag) &&
         (group == nullptr || entry.group == *group);
}

} // namespace

std::string ExactLabel(const WideString& text) { return NarrowEveryUnit(text); }

ShownOn FindShownLabel(const std::string& appId, const std::string& tag, const std::string& group) {
  // The session's folder of the user's, closed to everyone else.
  const std::string folder = SessionStateFolder();
  if (folder.empty()) {
    return {};
  }
  const Table table = Load(folder + "/shown-labels");
  for (auto each = table.entries.rbegin(); each != table.entries.rend(); ++each) {
    if (Matches(*each, appId, &tag, &group)) {
      return ShownOn{table.server, each->id, each->call};
    }
  }
  return {};
}

bool RecordShownLabel(const std::string& server, const ShownLabel& entry) {
  return Change(server, [&entry](std::vector<ShownLabel>& entries) {
           entries.erase(std::remove_if(entries.begin(), entries.end(),
                                        [&entry](const ShownLabel& each) {
                                          return each.id == entry.id ||
                                                 Matches(each, entry.appId, &entry.tag, &entry.group);
                                        }),
                         entries.end());
           entries.push_back(entry);
         }) != Changed::Busy;
}

std::optional<std::vector<std::uint32_t>> TakeShownLabels(const std::string& server, const std::string& appId,
                                                          const std::string* tag, const std::string* group) {
  std::vector<std::uint32_t> ids;
  const Changed changed = Change(server, [&](std::vector<ShownLabel>& entries) {
    const auto taken = std::stable_partition(entries.begin(), entries.end(), [&](const ShownLabel& each) {
      return !Matches(each, appId, tag, group);
    });
    for (auto each = taken; each != entries.end(); ++each) {
      ids.push_back(each->id);
    }
    entries.erase(taken, entries.end());
  });
  if (changed == Changed::Busy) {
    return std::nullopt;
  }
  return ids;
}

bool ForgetShownLabel(const std::string& server, std::uint32_t id) {
  return Change(server, [id](std::vector<ShownLabel>& entries) {
           entries.erase(std::remove_if(entries.begin(), entries.end(),
                                        [id](const ShownLabel& each) { return each.id == id; }),
                         entries.end());
         }) != Changed::Busy;
}

} // namespace standin
