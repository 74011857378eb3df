// The host's own hints of a toast on the Notify call, each of its own
// D-Bus type. Native only.
#pragma once

#include "platform/standin/desktop/session_bus.h"
#include "platform/standin/notifications/content_view.h"

#include <vector>

namespace standin {

// Puts each hint on the call, in the place of a hint of the same name of
// any type that the call had.
void ApplyHostHints(NotifyCall& call, const std::vector<ContentView::Hint>& hints);

} // namespace standin
