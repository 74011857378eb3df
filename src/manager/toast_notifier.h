// The notifier of an application identity (the host's own, or the module's
// shared one), which every show, hide and setting query asks; obtained anew
// each time, never kept.
#pragma once

#include "platform/interface_ref.h"
#include "platform/winrt_notifications.h"

// Raises a failing result as ToastException.
InterfaceRef<winrt_toast::IToastNotifier>
CreateToastNotifier(winrt_toast::IToastNotificationManagerStatics* statics, PCWSTR appId);
