#include "platform/toast_category.h"

// No property of a Windows toast holds a category, and an attribute the
// toast schema does not define would put the toast at risk: it is dropped.
HRESULT SetToastCategory(winrt_toast::IToastNotification* /*toast*/, PCWSTR /*category*/) noexcept {
  return S_OK;
}
