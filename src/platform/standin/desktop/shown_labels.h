// The tagged toasts that this user's processes left on the notification
// server, kept in a small file so that a later process replaces or removes
// them by tag and group as the one that showed them would. Each entry is
// the server's id of the toast shown last with an application identity,
// tag and group. The file belongs to one server: `server` names it (the
// bus's id and the server's unique name), and entries of any other server
// are void, since a restarted server counts its ids anew.
//
// The file lives in $XDG_RUNTIME_DIR/brevanote/, else in
// /tmp/brevanote-UID/, a folder only the user may enter; without such a
// folder nothing is kept. A damaged file reads as empty.
//
// The file: the line "brevanote shown labels 2", the line "server " and
// the server's name, then one line per entry, oldest first: "ID APP TAG
// GROUP", or "ID APP TAG GROUP CALL" for a toast with a progress bar, whose
// CALL is what an update from another process sends again
// (progress_call.h), at most kMaxStoredCallBytes; the id in decimal and
// each field with the bytes up to the blank, DEL and '%' as %XX. Files of
// the first version ("brevanote shown labels 1") have no CALL and still
// read; a module of that version reads this one as damaged. Tags and groups are their UTF-16 units as UTF-8,
// an unpaired surrogate as the three bytes of its value in UTF-8's pattern (ExactLabel), so that every tag is
// kept exactly; files of earlier versions held U+FFFD in its place, and their entries still read, as the
// labels of a tag with U+FFFD.
//
// Every change takes the file's lock (shown-labels.lock beside it), for
// about a second at most: a change that finds it held longer by another
// process goes on without the file, and so does every change after it at
// once, until one finds the lock free. No change is made on the bus's
// connection thread.
//
// An entry is only as good as the server's ids: a server that gives a
// freed id again (none should) may give it to another program's toast, and
// a later process's removal by tag then closes that toast. Native only.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace standin {

// Beyond this many entries the oldest leave, and beyond the file's size
// (a megabyte) too.
inline constexpr std::size_t kMaxShownLabels = 256;
// A longer stored call is not kept: that toast's progress is moved by its
// own process alone.
inline constexpr std::size_t kMaxStoredCallBytes = 4096;

struct ShownLabel {
  std::string appId;
  std::string tag;
  std::string group;
  std::uint32_t id = 0;
  std::string call = {}; // empty: none
};

struct ShownOn {
  std::string server; // empty: none
  std::uint32_t id = 0;
  std::string call; // the entry's stored call; empty: none
};
// A tag or group as the file keeps it: one text for each UTF-16 string.
std::string ExactLabel(const WideString& text);

// The toast shown last with these labels, and the server of the file,
// which the caller holds against the server on the bus now. Read without
// the lock: the file is replaced whole.
ShownOn FindShownLabel(const std::string& appId, const std::string& tag, const std::string& group);
// The changes answer false (Take: nothing) when another process held the
// lock past the wait and the file was left as it was.
// The toast is shown under `entry.id`: it takes the place of an entry with
// the same labels, or of one with the same id.
bool RecordShownLabel(const std::string& server, const ShownLabel& entry);
// Takes out the entries of `appId` with this tag and group (null: any) and
// returns their ids.
std::optional<std::vector<std::uint32_t>> TakeShownLabels(const std::string& server, const std::string& appId,
                                                          const std::string* tag, const std::string* group);
// The toast under `id` is gone.
bool ForgetShownLabel(const std::string& server, std::uint32_t id);

} // namespace standin
