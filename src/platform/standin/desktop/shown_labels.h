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
// folder nothing is kept. A damaged file reads as empty. Native only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace standin {

// Beyond this many entries the oldest leave.
inline constexpr std::size_t kMaxShownLabels = 256;

struct ShownLabel {
  std::string appId;
  std::string tag;
  std::string group;
  std::uint32_t id = 0;
};

struct ShownOn {
  std::string server; // empty: none
  std::uint32_t id = 0;
};
// The toast shown last with these labels, and the server of the file,
// which the caller holds against the server on the bus now.
ShownOn FindShownLabel(const std::string& appId, const std::string& tag, const std::string& group);
// The toast is shown under `entry.id`: it takes the place of an entry with
// the same labels, or of one with the same id.
void RecordShownLabel(const std::string& server, const ShownLabel& entry);
// Takes out the entries of `appId` with this tag and group (null: any) and
// returns their ids.
std::vector<std::uint32_t> TakeShownLabels(const std::string& server, const std::string& appId,
                                           const std::string* tag, const std::string* group);
// The toast under `id` is gone.
void ForgetShownLabel(const std::string& server, std::uint32_t id);

} // namespace standin
