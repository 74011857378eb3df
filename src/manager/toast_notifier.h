// The notifier of an application identity (the host's own, or the module's
// shared one), which every show, hide and setting query asks; obtained anew
// each time, never kept.
#pragma once

#include "manager/app_identity.h"
#include "platform/interface_ref.h"
#include "platform/winrt_notifications.h"

// Raises a failing result as ToastException.
InterfaceRef<winrt_toast::IToastNotifier>
CreateToastNotifier(winrt_toast::IToastNotificationManagerStatics* statics, PCWSTR appId);
// The same for an identity whose length is known.
InterfaceRef<winrt_toast::IToastNotifier>
CreateToastNotifier(winrt_toast::IToastNotificationManagerStatics* statics, const AppIdText& appId);
