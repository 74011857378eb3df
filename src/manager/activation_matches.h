// ActivationMatches: which toast a click brought through the activator
// belongs to. A click on a toast of this initialization may reach the
// module twice, as the toast's own Activated event and as the activator's
// Activate, in either order; the host is told once. So while an activator
// is registered this keeps, for every toast in the table, the arguments a
// click on it can carry (its launch arguments and each button's), and two
// short lists: the toasts whose click Activate delivered (their own event
// is then dropped) and the arguments of clicks that a toast's own event
// delivered (the Activate that follows is then swallowed). A host without
// an activator records nothing. The manager's lock guards it.
#pragma once

#include "brevanote.h"
#include "platform/platform.h"

#include <cstddef>
#include <map>
#include <vector>

class ActivationMatches {
public:
  // A click's two deliveries arrive within moments of each other; older
  // ones than this many are let go.
  static constexpr std::size_t kPendingKept = 8;

  // What a click on toast `id` may carry. Without memory the toast is not
  // recorded, and its click arrives as one after exit.
  void Record(ToastId id, std::vector<WideString> arguments) noexcept;
  // The toast left the table.
  void Forget(ToastId id) noexcept;

  // The toast's own Activated event, with the arguments it carries: false
  // when Activate delivered its click already (the event is dropped).
  // Forgets the toast.
  bool TakeOwnActivation(ToastId id, const WideString& arguments) noexcept;

  enum class Outcome {
    Matched,     // a recorded toast's click, delivered with its id
    AlreadyTold, // its own event delivered it first
    Unknown      // a click this initialization knows nothing of
  };
  struct Match {
    Outcome outcome = Outcome::Unknown;
    ToastId id = 0;
  };
  // Activate's click: one pending own event's arguments, consumed, else the
  // newest recorded toast with these arguments, forgotten.
  Match TakeActivation(const WideString& arguments) noexcept;

  void Clear() noexcept;
  bool Empty() const noexcept { return toasts_.empty() && told_.empty() && delivered_.empty(); }

private:
  template <class Item> static void PushBounded(std::vector<Item>& list, Item item) noexcept;

  std::map<ToastId, std::vector<WideString>> toasts_;
  // Oldest first, at most kPendingKept each: vectors, which the manager
  // holds in less room than deques.
  std::vector<WideString> told_;   // arguments of clicks that own events delivered
  std::vector<ToastId> delivered_; // toasts whose click Activate delivered
};
