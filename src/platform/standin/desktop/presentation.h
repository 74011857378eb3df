// How the native product shows toasts: on the desktop's notification
// server when the session bus has one (desktop_notifications.h), else on
// the terminal (terminal_toast.h). Chosen once per process, at the first
// toast, and told on stderr: this is the build's DefaultPresenter
// (notifications/presenter.h). Native only.
#pragma once

#include "platform/standin/notifications/presenter.h"

namespace standin {

enum class Presentation { Terminal, Desktop };

// The presentation of this process, chosen on the first call.
Presentation ThePresentation();

} // namespace standin
