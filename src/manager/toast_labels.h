// ToastLabels: the tag and group of every toast of the second interface
// that may still be in the notification history, so that a host can remove
// one by its id after it left the screen, and so that a toast given the tag
// and group of a shown one replaces it, with the handler of each, so that
// a replaced toast's handler is marked. The manager's lock guards it.
//
// A show puts a label, so that path is kept short whatever the labels
// hold: the labels live in a fixed set of slots (one more than are kept,
// allocated with the first label), each indexed by a hash of its tag and by
// its id, and chained from the oldest to the newest. A put
// finds the label it replaces and the oldest to let go in a step each, and
// a slot keeps its strings' storage when it is freed, so that a later put
// into it allocates nothing.
#pragma once

#include "brevanote.h"
#include "manager/replacement_mark.h"
#include "platform/platform.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The group named, or the module's own for none.
WideString GroupOrDefault(PCWSTR group);
// The module's tag for a toast the host gave none: "bn", a mark of this
// process, "-" and the id ("bn3k9zq-17"); 16 characters, the older
// platforms' limit, up to id 99,999,999.
WideString DefaultTag(ToastId id);

using LabelText = std::basic_string_view<WCHAR>;

struct ToastLabel {
  WideString tag;
  WideString group;
  // The toast has a progress bar, which UpdateToastProgress may move; not
  // part of the label's identity.
  bool hasProgress = false;
  bool operator==(const ToastLabel& other) const { return tag == other.tag && group == other.group; }
};

// A label as a show call has it, read in place.
struct ToastLabelView {
  LabelText tag;
  LabelText group;
  bool hasProgress = false;
};

class ToastLabels {
public:
  // The notification center keeps only the latest few toasts of a program
  // (20 on Windows 10), so older labels are let go beyond this many.
  static constexpr std::size_t kKept = 100;

  ToastLabels() noexcept;
  ToastLabels(const ToastLabels&) = delete;
  ToastLabels& operator=(const ToastLabels&) = delete;
  ToastLabels(ToastLabels&&) = delete;
  ToastLabels& operator=(ToastLabels&&) = delete;
  ~ToastLabels() = default;

  // Records the label of `id` and its handler; the id that carried the
  // same label before is replaced: its handler is marked, it is forgotten,
  // and its id returned. Beyond kKept labels the oldest recorded is let go.
  // May raise std::bad_alloc, and then nothing has changed.
  std::optional<ToastId> Put(ToastId id, const ToastLabelView& label, MarkedHandler handler);
  const ToastLabel* Find(ToastId id) const noexcept;
  void Erase(ToastId id) noexcept;
  // The id that carries the label (at most one does).
  std::optional<ToastId> IdOf(LabelText tag, LabelText group) const noexcept;
  // The ids of the group's labels, in ascending order.
  std::vector<ToastId> InGroup(LabelText group) const;
  void EraseGroup(LabelText group) noexcept;
  // Forgets every label and gives back the slots.
  void Clear() noexcept;
  std::size_t Size() const noexcept { return size_; }

private:
  using Link = std::uint8_t;
  static constexpr Link kNone = 0xFF;
  static constexpr std::size_t kSlots = kKept + 1;
  static constexpr std::size_t kBuckets = 128; // a power of two above kSlots
  static_assert(kSlots < kNone && kSlots <= kBuckets);

  struct Slot {
    ToastLabel label;
    MarkedHandler handler;
    std::size_t hash = 0; // of the tag
    ToastId id = 0;
    Link older = kNone; // the order of recording; on the free list, the next free
    Link newer = kNone;
    Link nextSameHash = kNone; // the chains of byLabel_ and byId_
    Link nextSameId = kNone;
  };

  // Of the tag alone: the group is mostly the module's own.
  static std::size_t HashOf(LabelText tag) noexcept;
  Link FindId(ToastId id) const noexcept;
  Link FindLabel(std::size_t hash, LabelText tag, LabelText group) const noexcept;
  // Takes the slot out of the order and both chains, releases its handler
  // and puts it on the free list.
  void Unlink(Link at) noexcept;
  static void Unchain(std::array<Link, kBuckets>& buckets, std::size_t bucket, Link at, Link Slot::*next,
                      std::vector<Slot>& slots) noexcept;

  std::vector<Slot> slots_; // empty until the first label
  std::array<Link, kBuckets> byLabel_{};
  std::array<Link, kBuckets> byId_{};
  Link oldest_ = kNone;
  Link newest_ = kNone;
  Link free_ = kNone;
  std::size_t size_ = 0;
};
