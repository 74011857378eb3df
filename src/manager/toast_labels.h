// ToastLabels: the tag and group of every toast of the second interface
// that may still be in the notification history, so that a host can remove
// one by its id after it left the screen, and so that a toast given the tag
// and group of a shown one replaces it, with the handler of each, so that
// a replaced toast's handler is marked. The manager's lock guards it.
#pragma once

#include "brevanote.h"
#include "manager/replacement_mark.h"
#include "platform/platform.h"

#include <cstddef>
#include <map>
#include <vector>

// The group named, or the module's own for none.
WideString GroupOrDefault(PCWSTR group);
// The module's tag for a toast the host gave none: "bn", a mark of this
// process, "-" and the id ("bn3k9zq-17"); 16 characters, the older
// platforms' limit, up to id 99,999,999.
WideString DefaultTag(ToastId id);

struct ToastLabel {
  WideString tag;
  WideString group;
  // The toast has a progress bar, which UpdateToastProgress may move; not
  // part of the label's identity.
  bool hasProgress = false;
  bool operator==(const ToastLabel& other) const { return tag == other.tag && group == other.group; }
};

class ToastLabels {
public:
  // The notification center keeps only the latest few toasts of a program
  // (20 on Windows 10), so older labels are let go beyond this many.
  static constexpr std::size_t kKept = 100;

  // Records the label of `id` and its handler; the ids that carried the
  // same label before are replaced: their handlers are marked, they are
  // forgotten, and their ids returned. May raise std::bad_alloc, and then
  // nothing has changed.
  std::vector<ToastId> Put(ToastId id, const ToastLabel& label, MarkedHandler handler);
  const ToastLabel* Find(ToastId id) const noexcept;
  void Erase(ToastId id) noexcept;
  // The ids whose label matches; a null tag matches any tag.
  std::vector<ToastId> Matching(const WideString* tag, const WideString& group) const;
  void EraseMatching(const WideString* tag, const WideString& group) noexcept;
  void Clear() noexcept { labels_.clear(); }

private:
  struct Entry {
    ToastLabel label;
    MarkedHandler handler;
  };
  std::map<ToastId, Entry> labels_;
};
