#include "manager/toast_labels.h"

#include "manager/names.h"
#include "platform/string_reference.h"

#include <chrono>
#include <cstdint>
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

namespace {
bool Matches(const ToastLabel& label, const WideString* tag, const WideString& group) {
  return label.group == group && (tag == nullptr || label.tag == *tag);
}
} // namespace

std::vector<ToastId> ToastLabels::Put(ToastId id, const ToastLabel& label, MarkedHandler handler) {
  std::vector<ToastId> replaced;
  for (const auto& [other, entry] : labels_) {
    if (other != id && entry.label == label) {
      replaced.push_back(other);
    }
  }
  labels_[id] = Entry{label, std::move(handler)};
  for (const ToastId other : replaced) {
    const auto older = labels_.find(other);
    if (older->second.handler.mark != nullptr) {
      older->second.handler.mark->Set();
    }
    labels_.erase(older);
  }
  // The oldest by id; after the counter wraps that is not the oldest shown,
  // which only makes a very old toast's removal by id a no-op.
  while (labels_.size() > kKept) {
    labels_.erase(labels_.begin());
  }
  return replaced;
}

const ToastLabel* ToastLabels::Find(ToastId id) const noexcept {
  const auto found = labels_.find(id);
  return found == labels_.end() ? nullptr : &found->second.label;
}

void ToastLabels::Erase(ToastId id) noexcept { labels_.erase(id); }

std::vector<ToastId> ToastLabels::Matching(const WideString* tag, const WideString& group) const {
  std::vector<ToastId> ids;
  for (const auto& [id, entry] : labels_) {
    if (Matches(entry.label, tag, group)) {
      ids.push_back(id);
    }
  }
  return ids;
}

void ToastLabels::EraseMatching(const WideString* tag, const WideString& group) noexcept {
  for (auto entry = labels_.begin(); entry != labels_.end();) {
    entry = Matches(entry->second.label, tag, group) ? labels_.erase(entry) : std::next(entry);
  }
}
