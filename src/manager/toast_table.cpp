#include "manager/toast_table.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {
// Squeezing a table this small is not worth a pass.
constexpr std::size_t kFewestToSqueeze = 16;
} // namespace

std::size_t ToastTable::FindElsewhere(ToastId id) const noexcept {
  const std::size_t at = LowerBound(id);
  return at != ids_.size() && ids_[at] == id ? at : ids_.size();
}

std::size_t ToastTable::LowerBound(ToastId id) const noexcept {
  const std::size_t size = ids_.size();
  if (size == 0 || id <= ids_[0]) {
    return 0;
  }
  if (id > ids_[size - 1]) {
    return size;
  }
  // An id sits at its distance from the newest when it was recorded after
  // the last squeeze (the toasts whose events come first), else often at
  // its distance from the first: one probe finds it.
  const std::size_t fromNewest = ids_[size - 1] - id;
  if (fromNewest < size && ids_[size - 1 - fromNewest] == id) {
    return size - 1 - fromNewest;
  }
  const std::size_t offset = id - ids_[0];
  if (offset < size && ids_[offset] == id) {
    return offset;
  }
  // Otherwise a guess by interpolation, and then a window around it: the
  // ids ascend by at least one a place, so the id is no farther from the
  // guess, in places, than it is from the guess's id.
  const std::uint64_t span = std::uint64_t{ids_[size - 1]} - ids_[0];
  const auto guess = static_cast<std::size_t>((std::uint64_t{id} - ids_[0]) * (size - 1) / span);
  const ToastId guessed = ids_[guess];
  if (guessed == id) {
    return guess;
  }
  const std::size_t low = guessed < id ? guess + 1 : (guess > guessed - id ? guess - (guessed - id) : 0);
  const std::size_t high = guessed < id ? std::min<std::size_t>(size, guess + 1 + (id - guessed)) : guess;
  // A binary search without branches on the data: over ids in random
  // order a branching one mispredicts every other step.
  const ToastId* base = ids_.data() + low;
  std::size_t length = high - low;
  while (length > 1) {
    const std::size_t half = length / 2;
    base = base[half - 1] < id ? base + half : base;
    length -= half;
  }
  return static_cast<std::size_t>(base - ids_.data()) + (length == 1 && *base < id ? 1 : 0);
}

std::size_t ToastTable::NextLiveAfter(ToastId id, std::size_t at) const noexcept {
  // Unless the visitor made the table move, the entry is where it was.
  std::size_t next =
      (at < ids_.size() && ids_[at] == id)
          ? at + 1
          : static_cast<std::size_t>(std::upper_bound(ids_.begin(), ids_.end(), id) - ids_.begin());
  while (next < ids_.size() && !toasts_[next]) {
    ++next;
  }
  return next;
}

void ToastTable::Reserve(std::size_t wanted) {
  if (wanted <= ids_.capacity() && wanted <= toasts_.capacity()) {
    return;
  }
  // A quarter more, not twice: the reserve is paid per recorded toast.
  const std::size_t capacity = wanted + wanted / 4 + 4;
  ids_.reserve(capacity);
  toasts_.reserve(capacity);
}

void ToastTable::Put(ToastId id, Toast toast) {
  // Holes are squeezed out here, not where they are made: an event or a
  // hide then never moves the table, and ids keep their places for the
  // one-probe lookup until the next record.
  if (holes_ * 2 > ids_.size() && ids_.size() >= kFewestToSqueeze) {
    Squeeze();
  }
  if (ids_.empty() || ids_.back() < id) {
    Reserve(ids_.size() + 1);
    ids_.push_back(id);
    toasts_.push_back(std::move(toast));
    return;
  }
  const std::size_t at = LowerBound(id);
  if (ids_[at] == id) {
    if (!toasts_[at]) {
      --holes_;
    }
    // Replacing releases the earlier toast, without hiding it.
    toasts_[at] = std::move(toast);
    return;
  }
  // Only once the ids have wrapped around.
  Reserve(ids_.size() + 1);
  const auto offset = static_cast<std::ptrdiff_t>(at);
  ids_.insert(ids_.begin() + offset, id);
  toasts_.insert(toasts_.begin() + offset, std::move(toast));
}

void ToastTable::DropTrailingHoles() noexcept {
  while (!toasts_.empty() && !toasts_.back()) {
    toasts_.pop_back();
    ids_.pop_back();
    --holes_;
  }
}

void ToastTable::Squeeze() noexcept {
  std::size_t kept = 0;
  for (std::size_t at = 0; at < ids_.size(); ++at) {
    if (toasts_[at]) {
      ids_[kept] = ids_[at];
      if (kept != at) {
        toasts_[kept] = std::move(toasts_[at]);
      }
      ++kept;
    }
  }
  ids_.resize(kept);
  toasts_.resize(kept);
  holes_ = 0;
}

void ToastTable::Clear() noexcept {
  // Swapped out first: a release must not find the table half cleared.
  std::vector<Toast> toasts;
  toasts.swap(toasts_);
  std::vector<ToastId>().swap(ids_);
  holes_ = 0;
}
