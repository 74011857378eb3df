// The notifier of the module's application identity, which every show,
// hide and setting query asks; obtained anew each time, never kept.
#pragma once

#include "platform/interface_ref.h"
#include "platform/winrt_notifications.h"

// Raises a failing result as ToastException.
InterfaceRef<winrt_toast::IToastNotifier>
CreateToastNotifier(winrt_toast::IToastNotificationManagerStatics* statics);
