// What the user entered in a toast's inputs, as the Activated event's
// arguments hand it out (UserInput, Windows 10 1903 on). A handler keeps
// the input ids of its toast for it, and only a toast with inputs costs
// the allocation.
#pragma once

#include "brevanote.h"
#include "manager/toast_manager.h"
#include "platform/platform.h"

#include <memory>
#include <vector>

class ToastInputIds {
public:
  // The toast's input ids, in its order; none kept for a toast without.
  void Keep(const BrevanoteToast& toast);

  // The string value of each kept id that `args` holds, in the toast's
  // order. Arguments without UserInput (before 1903), an id they lack and
  // a value that is not a string give none: that is no failure.
  std::vector<ToastInputValue> Read(IInspectable* args) const;

private:
  std::unique_ptr<const std::vector<WideString>> ids_;
};
