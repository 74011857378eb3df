// How the native stand-in shows toasts outside tests: on the desktop's
// notification server when the session bus has one, else on the terminal
// (terminal_toast.h). Chosen once per process, at the first toast, and
// told on stderr. Native only.
#pragma once

#include "platform/platform.h"
#include "platform/winrt_notifications.h"

#include <string>

namespace standin {

class ToastNotification;

enum class Presentation { Terminal, Desktop };

// The presentation of this process, chosen on the first call.
Presentation ThePresentation();

// Shows a toast that the notifier put on screen; a failure means it is not.
HRESULT Present(ToastNotification& toast, const std::string& appId);
// Whether toasts reach a person: Enabled when the presentation has somewhere
// to show them, else the failure that Show would answer.
HRESULT PresentationSetting(winrt_toast::NotificationSetting* value);
// The notifier hid the toast.
void Withdraw(const ToastNotification* toast);
// The toast left the screen (hidden, or an event): no more timed dismissal.
void Left(const ToastNotification* toast);

} // namespace standin
