#include "platform/toast_desktop_hints.h"

// Windows has no low priority and no other way to keep a toast than its
// reminder scenario, which the content already carries; its logo is the
// appLogoOverride image itself; a click on a toast always activates it,
// and a toast has no hints.
HRESULT SetToastDesktopHints(winrt_toast::IToastNotification* /*toast*/,
                             const ToastDesktopHints& /*hints*/) noexcept {
  return S_OK;
}
