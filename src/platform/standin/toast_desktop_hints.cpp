#include "platform/toast_desktop_hints.h"

#include "platform/standin/notifications/toast_service.h"
#include "platform/standin/observer.h"

HRESULT SetToastDesktopHints(winrt_toast::IToastNotification* toast,
                             const ToastDesktopHints& hints) noexcept {
  if (const HRESULT injected = standin::EnterCall("SetToastDesktopHints"); FAILED(injected)) {
    return injected;
  }
  standin::ToastNotification* own = standin::AsStandinToast(toast);
  if (own == nullptr) {
    return E_INVALIDARG;
  }
  return own->SetDesktopHints(hints);
}
