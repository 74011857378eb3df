// ToastTable: the manager's table of shown toasts, from ToastId to one
// reference on the toast. The manager's lock guards it; it has no lock of
// its own.
//
// Ids come from a counter that only grows, so the table keeps two parallel
// arrays sorted by id: recording the newest toast is an append, a lookup is
// a binary search over the ids alone (4 bytes each, so the search stays in
// few cache lines), and an entry costs 12 bytes plus at most a quarter more
// of reserve. Only after the counter wraps does an id land in the middle.
//
// Taking an entry out leaves a hole: the id stays, the reference goes, and
// no other entry moves. Holes at the end are dropped at once; the rest wait
// for the next record, which squeezes them out in one pass when they
// outnumber the live entries. So a take (an event, a hide) never moves the
// table and finds an id with one probe, by its distance from the first or
// from the newest entry; squeezing costs a record O(1) amortized; and after
// a record the arrays hold at most twice the live entries.
#pragma once

#include "brevanote.h"
#include "platform/interface_ref.h"
#include "platform/winrt_notifications.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class ToastTable {
public:
  using Toast = InterfaceRef<winrt_toast::IToastNotification>;

  ToastTable() noexcept = default;
  ToastTable(const ToastTable&) = delete;
  ToastTable& operator=(const ToastTable&) = delete;
  // Moving allocates nothing (the manager's abandonment at exit relies on it).
  ToastTable(ToastTable&& other) noexcept
      : ids_(std::move(other.ids_)), toasts_(std::move(other.toasts_)),
        holes_(std::exchange(other.holes_, 0)) {}
  ToastTable& operator=(ToastTable&&) = delete;
  ~ToastTable() = default;

  // Records `toast` under `id`. An entry with the same id is replaced, and
  // the reference it held is released here. May raise std::bad_alloc, and
  // then the table is unchanged.
  void Put(ToastId id, Toast toast);

  // Takes the entry out and hands over its reference; empty when `id` is
  // not recorded. Inline, with the lookup of a toast recorded since the
  // last squeeze (an event's or a hide's usual one): every event takes.
  Toast Take(ToastId id) noexcept;

  // Calls visit(id, toast) for every entry in ascending id order, with a
  // reference of the walk's own. The visitor may take entries out of the
  // table, its own among them: the walk goes on with the next recorded id
  // above the one it visited. Entries it records are visited when their id
  // lies above.
  template <class Visitor> void VisitAscending(Visitor&& visit);

  // Releases every reference and the storage.
  void Clear() noexcept;

  std::size_t Size() const noexcept { return ids_.size() - holes_; }
  bool Empty() const noexcept { return Size() == 0; }

private:
  // The position of the entry with `id`, or ids_.size() when there is none.
  std::size_t Find(ToastId id) const noexcept;
  // The same for an id not at its distance from the newest.
  std::size_t FindElsewhere(ToastId id) const noexcept;
  // First position whose id is not below `id`.
  std::size_t LowerBound(ToastId id) const noexcept;
  // First live position after the entry with `id`, which sat at `at` when
  // the visitor was called (entries may have moved since).
  std::size_t NextLiveAfter(ToastId id, std::size_t at) const noexcept;
  void Reserve(std::size_t wanted);
  void DropTrailingHoles() noexcept;
  void Squeeze() noexcept;

  std::vector<ToastId> ids_;  // ascending
  std::vector<Toast> toasts_; // parallel to ids_; empty where a hole is
  std::size_t holes_ = 0;
};

inline std::size_t ToastTable::Find(ToastId id) const noexcept {
  // Ids are recorded one after the other and nothing moves until the next
  // squeeze, so an id recorded after it sits at its distance from the
  // newest; in 64 bits, so that an id above the newest is far off.
  const std::size_t size = ids_.size();
  if (size != 0) {
    const std::uint64_t fromNewest = std::uint64_t{ids_[size - 1]} - id;
    if (fromNewest < size) {
      const std::size_t at = size - 1 - static_cast<std::size_t>(fromNewest);
      if (ids_[at] == id) {
        return at;
      }
    }
  }
  return FindElsewhere(id);
}

inline ToastTable::Toast ToastTable::Take(ToastId id) noexcept {
  const std::size_t at = Find(id);
  if (at == ids_.size() || !toasts_[at]) {
    return {};
  }
  Toast taken = std::move(toasts_[at]);
  ++holes_;
  if (at + 1 == ids_.size()) {
    DropTrailingHoles();
  }
  return taken;
}

template <class Visitor> void ToastTable::VisitAscending(Visitor&& visit) {
  std::size_t at = 0;
  while (at < ids_.size() && !toasts_[at]) {
    ++at;
  }
  while (at < ids_.size()) {
    const ToastId id = ids_[at];
    const Toast toast = toasts_[at];
    visit(id, toast);
    at = NextLiveAfter(id, at);
  }
}
