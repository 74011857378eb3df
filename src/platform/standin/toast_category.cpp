#include "platform/toast_category.h"

#include "platform/standin/notifications/toast_service.h"
#include "platform/standin/observer.h"

#include <new>

HRESULT SetToastCategory(winrt_toast::IToastNotification* toast, PCWSTR category) noexcept {
  if (const HRESULT injected = standin::EnterCall("SetToastCategory"); FAILED(injected)) {
    return injected;
  }
  standin::ToastNotification* own = standin::AsStandinToast(toast);
  if (own == nullptr || category == nullptr) {
    return E_INVALIDARG;
  }
  try {
    own->SetCategory(category);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}
