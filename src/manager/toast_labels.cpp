#include "manager/toast_labels.h"

#include "manager/names.h"
#include "platform/string_reference.h"

WideString GroupOrDefault(PCWSTR group) {
  return HasText(group) ? WideString(group) : WideString(kToastGroup);
}

WideString DefaultTag(ToastId id) {
  WideString digits;
  do {
    digits.insert(digits.begin(), static_cast<WCHAR>(WIDE('0') + id % 10));
    id /= 10;
  } while (id != 0);
  return WIDE("bn-") + digits;
}

namespace {
bool Matches(const ToastLabel& label, const WideString* tag, const WideString& group) {
  return label.group == group && (tag == nullptr || label.tag == *tag);
}
} // namespace

std::vector<ToastId> ToastLabels::Put(ToastId id, const ToastLabel& label) {
  std::vector<ToastId> replaced;
  for (const auto& [other, otherLabel] : labels_) {
    if (other != id && otherLabel == label) {
      replaced.push_back(other);
    }
  }
  labels_[id] = label;
  for (const ToastId other : replaced) {
    labels_.erase(other);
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
  return found == labels_.end() ? nullptr : &found->second;
}

void ToastLabels::Erase(ToastId id) noexcept { labels_.erase(id); }

std::vector<ToastId> ToastLabels::Matching(const WideString* tag, const WideString& group) const {
  std::vector<ToastId> ids;
  for (const auto& [id, label] : labels_) {
    if (Matches(label, tag, group)) {
      ids.push_back(id);
    }
  }
  return ids;
}

std::vector<ToastId> ToastLabels::All() const {
  std::vector<ToastId> ids;
  ids.reserve(labels_.size());
  for (const auto& entry : labels_) {
    ids.push_back(entry.first);
  }
  return ids;
}

void ToastLabels::EraseMatching(const WideString* tag, const WideString& group) noexcept {
  for (auto entry = labels_.begin(); entry != labels_.end();) {
    entry = Matches(entry->second, tag, group) ? labels_.erase(entry) : std::next(entry);
  }
}
