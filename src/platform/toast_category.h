// A toast's category ("email.arrived", as the freedesktop notification
// categories name them). Windows toasts have none: there the call does
// nothing. The native stand-in keeps it on its toast, and the desktop's
// notification server receives it as the "category" hint.
#pragma once

#include "platform/platform.h"
#include "platform/winrt_notifications.h"

// S_OK, or the platform's failure; category is neither null nor empty.
HRESULT SetToastCategory(winrt_toast::IToastNotification* toast, PCWSTR category) noexcept;
