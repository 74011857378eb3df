// What a freedesktop notification server takes and a Windows toast has no
// place for: which of the content's pictures is the program's logo (Windows
// shows it in the logo's place either way), a low priority, and a toast
// that never expires without a button to make it a reminder. On Windows
// the call does nothing; the native stand-in keeps them on its toast for
// the desktop's presenter.
#pragma once

#include "platform/platform.h"
#include "platform/winrt_notifications.h"

struct ToastDesktopHints {
  bool appLogo = false; // the content's appLogoOverride image is the app logo, not the toast's image
  bool lowPriority = false;
  bool neverExpire = false;
};

// S_OK, or the platform's failure.
HRESULT SetToastDesktopHints(winrt_toast::IToastNotification* toast, const ToastDesktopHints& hints) noexcept;
