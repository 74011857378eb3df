// ReplacementMark: set on the handler of a second-interface toast when a
// later toast with its tag and group replaces it, so that no event of the
// older toast reaches the host. The platform may still raise one (a
// server that did not replace it, or an event already on its way), on any
// thread, and the handler lives as long as the platform can call it: so the
// mark lives in the handler, and the manager sets and reads it with its
// lock held, which makes the mark exact without a lookup per event.
#pragma once

#include "platform/interface_ref.h"
#include "platform/platform.h"

class ReplacementMark {
public:
  void Set() noexcept { replaced_ = true; }
  bool IsSet() const noexcept { return replaced_; }

private:
  bool replaced_ = false;
};

// What the manager keeps of a labelled toast's handler while it keeps the
// label: a reference, which keeps the mark alive after the toast left the
// table, and the mark itself.
struct MarkedHandler {
  InterfaceRef<IUnknown> handler;
  ReplacementMark* mark = nullptr;
};
