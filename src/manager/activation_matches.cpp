#include "manager/activation_matches.h"

#include <algorithm>
#include <new>
#include <utility>

template <class Item> void ActivationMatches::PushBounded(std::vector<Item>& list, Item item) noexcept {
  try {
    if (list.size() == kPendingKept) {
      list.erase(list.begin());
    }
    list.push_back(std::move(item));
  } catch (const std::bad_alloc&) {
    // Without room the second delivery of this click reaches the host too.
  }
}

void ActivationMatches::Record(ToastId id, std::vector<WideString> arguments) noexcept {
  try {
    toasts_[id] = std::move(arguments);
  } catch (const std::bad_alloc&) {
    toasts_.erase(id);
  }
}

void ActivationMatches::Forget(ToastId id) noexcept { toasts_.erase(id); }

bool ActivationMatches::TakeOwnActivation(ToastId id, const WideString& arguments) noexcept {
  const auto delivered = std::find(delivered_.begin(), delivered_.end(), id);
  if (delivered != delivered_.end()) {
    delivered_.erase(delivered);
    return false;
  }
  const auto recorded = toasts_.find(id);
  if (recorded == toasts_.end()) {
    return true;
  }
  toasts_.erase(recorded);
  try {
    PushBounded(told_, WideString(arguments));
  } catch (const std::bad_alloc&) {
    // The copy failed: as PushBounded without room.
  }
  return true;
}

ActivationMatches::Match ActivationMatches::TakeActivation(const WideString& arguments) noexcept {
  // A click whose own event came first comes before any toast with the
  // same arguments: that toast's own click would bring its own event too.
  const auto told = std::find(told_.begin(), told_.end(), arguments);
  if (told != told_.end()) {
    told_.erase(told);
    return Match{Outcome::AlreadyTold, 0};
  }
  // Newest first: ids grow with every toast shown.
  for (auto at = toasts_.rbegin(); at != toasts_.rend(); ++at) {
    if (std::find(at->second.begin(), at->second.end(), arguments) != at->second.end()) {
      const ToastId id = at->first;
      toasts_.erase(id);
      PushBounded(delivered_, id);
      return Match{Outcome::Matched, id};
    }
  }
  return Match{};
}

void ActivationMatches::Clear() noexcept {
  toasts_.clear();
  told_.clear();
  delivered_.clear();
}
