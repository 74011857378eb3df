#include "platform/toast_capabilities.h"

#include "platform/standin/notifications/presenter.h"
#include "platform/standin/observer.h"

// The presenter knows: the desktop's notification server is asked, a
// test's screen says what it was told to.
HRESULT QueryToastCapabilities(UINT32* capabilities) noexcept {
  if (const HRESULT injected = standin::EnterCall("QueryToastCapabilities"); FAILED(injected)) {
    return injected;
  }
  standin::ToastPresenter* presenter = standin::CurrentPresenter();
  if (presenter == nullptr) {
    *capabilities = 0;
    return S_OK;
  }
  return presenter->Capabilities(capabilities);
}
