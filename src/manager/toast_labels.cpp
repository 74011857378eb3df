#include "manager/toast_labels.h"

#include "manager/names.h"
#include "platform/string_reference.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <utility>

WideString GroupOrDefault(PCWSTR group) {
  return HasText(group) ? WideString(group) : WideString(kToastGroup);
}

namespace {

// Five base-36 digits drawn once per process. Programs that use the module
// share one application identity, and the platform keeps tags across
// processes (the notification center; natively the shown-labels file), so
// a tag of the id alone would let a later run's toast 1 replace or remove
// an earlier run's toast 1.
WideString ProcessMark() {
  constexpr std::uint32_t kDigits = 5;
  constexpr std::uint32_t kRange = 36U * 36U * 36U * 36U * 36U;
  std::uint32_t value = 0;
  try {
    std::random_device source;
    value = source();
  } catch (...) {
    // No random source: the clock still tells two runs apart.
    value = static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
  value %= kRange;
  WideString mark(kDigits, WIDE('0'));
  for (std::uint32_t place = kDigits; place-- > 0; value /= 36U) {
    const auto digit = static_cast<WCHAR>(value % 36U);
    mark[place] = static_cast<WCHAR>(digit < 10 ? WIDE('0') + digit : WIDE('a') + (digit - 10));
  }
  return mark;
}

} // namespace

WideString DefaultTag(ToastId id) {
  static const WideString mark = ProcessMark();
  WideString digits;
  do {
    digits.insert(digits.begin(), static_cast<WCHAR>(WIDE('0') + id % 10));
    id /= 10;
  } while (id != 0);
  return WIDE("bn") + mark + WIDE("-") + digits;
}

ToastLabels::ToastLabels() noexcept {
  byLabel_.fill(kNone);
  byId_.fill(kNone);
}

std::size_t ToastLabels::HashOf(LabelText tag) noexcept { return std::hash<LabelText>()(tag); }

ToastLabels::Link ToastLabels::FindId(ToastId id) const noexcept {
  for (Link at = byId_[id % kBuckets]; at != kNone; at = slots_[at].nextSameId) {
    if (slots_[at].id == id) {
      return at;
    }
  }
  return kNone;
}

ToastLabels::Link ToastLabels::FindLabel(std::size_t hash, LabelText tag, LabelText group) const noexcept {
  for (Link at = byLabel_[hash % kBuckets]; at != kNone; at = slots_[at].nextSameHash) {
    const Slot& slot = slots_[at];
    if (slot.hash == hash && LabelText(slot.label.tag) == tag && LabelText(slot.label.group) == group) {
      return at;
    }
  }
  return kNone;
}

void ToastLabels::Unchain(std::array<Link, kBuckets>& buckets, std::size_t bucket, Link at, Link Slot::*next,
                          std::vector<Slot>& slots) noexcept {
  Link* link = &buckets[bucket];
  while (*link != at) {
    link = &(slots[*link].*next);
  }
  *link = slots[at].*next;
}

void ToastLabels::Unlink(Link at) noexcept {
  Slot& slot = slots_[at];
  (slot.older != kNone ? slots_[slot.older].newer : oldest_) = slot.newer;
  (slot.newer != kNone ? slots_[slot.newer].older : newest_) = slot.older;
  Unchain(byLabel_, slot.hash % kBuckets, at, &Slot::nextSameHash, slots_);
  Unchain(byId_, slot.id % kBuckets, at, &Slot::nextSameId, slots_);
  slot.handler = MarkedHandler{};
  slot.newer = kNone;
  slot.older = free_;
  free_ = at;
  --size_;
}

std::optional<ToastId> ToastLabels::Put(ToastId id, const ToastLabelView& label, MarkedHandler handler) {
  const LabelText tag = label.tag;
  const LabelText group = label.group;
  if (slots_.empty()) {
    slots_.resize(kSlots);
    for (std::size_t at = 0; at < kSlots; ++at) {
      slots_[at].older = at + 1 < kSlots ? static_cast<Link>(at + 1) : kNone;
    }
    free_ = 0;
  }
  // At most kKept slots are in use, so one is free. Its strings are the
  // only step that may raise, and the slot is still free while they do.
  const Link at = free_;
  Slot& slot = slots_[at];
  slot.label.tag.assign(tag.data(), tag.size());
  slot.label.group.assign(group.data(), group.size());
  free_ = slot.older;

  // The same id again (the counter wrapped): the older entry is only
  // forgotten.
  if (const Link same = FindId(id); same != kNone) {
    Unlink(same);
  }
  const std::size_t hash = HashOf(tag);
  std::optional<ToastId> replaced;
  if (const Link older = FindLabel(hash, tag, group); older != kNone) {
    const Slot& gone = slots_[older];
    if (gone.handler.mark != nullptr) {
      gone.handler.mark->Set();
    }
    replaced = gone.id;
    Unlink(older);
  }

  slot.label.hasProgress = label.hasProgress;
  slot.handler = std::move(handler);
  slot.hash = hash;
  slot.id = id;
  slot.older = newest_;
  slot.newer = kNone;
  (newest_ != kNone ? slots_[newest_].newer : oldest_) = at;
  newest_ = at;
  slot.nextSameHash = byLabel_[hash % kBuckets];
  byLabel_[hash % kBuckets] = at;
  slot.nextSameId = byId_[id % kBuckets];
  byId_[id % kBuckets] = at;
  ++size_;
  // The oldest recorded: the latest shown are the ones the notification
  // center keeps.
  if (size_ > kKept) {
    Unlink(oldest_);
  }
  return replaced;
}

const ToastLabel* ToastLabels::Find(ToastId id) const noexcept {
  const Link found = FindId(id);
  return found == kNone ? nullptr : &slots_[found].label;
}

void ToastLabels::Erase(ToastId id) noexcept {
  if (const Link found = FindId(id); found != kNone) {
    Unlink(found);
  }
}

std::optional<ToastId> ToastLabels::IdOf(LabelText tag, LabelText group) const noexcept {
  const Link found = FindLabel(HashOf(tag), tag, group);
  return found == kNone ? std::nullopt : std::optional<ToastId>(slots_[found].id);
}

std::vector<ToastId> ToastLabels::InGroup(LabelText group) const {
  std::vector<ToastId> ids;
  for (Link at = oldest_; at != kNone; at = slots_[at].newer) {
    if (LabelText(slots_[at].label.group) == group) {
      ids.push_back(slots_[at].id);
    }
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

void ToastLabels::EraseGroup(LabelText group) noexcept {
  for (Link at = oldest_; at != kNone;) {
    const Link next = slots_[at].newer;
    if (LabelText(slots_[at].label.group) == group) {
      Unlink(at);
    }
    at = next;
  }
}

void ToastLabels::Clear() noexcept {
  std::vector<Slot>().swap(slots_);
  byLabel_.fill(kNone);
  byId_.fill(kNone);
  oldest_ = kNone;
  newest_ = kNone;
  free_ = kNone;
  size_ = 0;
}
