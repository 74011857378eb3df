#include "toast/toast_event_handler.h"

#include "manager/toast_manager.h"
#include "toast/toast_id_counter.h"

using winrt_toast::IToastActivatedHandler;
using winrt_toast::IToastDismissedHandler;
using winrt_toast::IToastFailedHandler;

ToastEventHandler::ToastEventHandler() noexcept : id_(toast_id_counter::Next()) {}

HRESULT STDMETHODCALLTYPE ToastEventHandler::QueryInterface(REFIID riid, void** object) noexcept {
  if (object == nullptr) {
    return E_POINTER;
  }
  // The Activated entry is the object's IUnknown identity. IInspectable is
  // refused: the delegates derive from IUnknown alone.
  if (riid == IID_IUnknown || riid == IidOf<IToastActivatedHandler>()) {
    *object = static_cast<IToastActivatedHandler*>(this);
  } else if (riid == IidOf<IToastDismissedHandler>()) {
    *object = static_cast<IToastDismissedHandler*>(this);
  } else if (riid == IidOf<IToastFailedHandler>()) {
    *object = static_cast<IToastFailedHandler*>(this);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG STDMETHODCALLTYPE ToastEventHandler::AddRef() noexcept {
  return static_cast<ULONG>(references_.fetch_add(1, std::memory_order_relaxed) + 1);
}

ULONG STDMETHODCALLTYPE ToastEventHandler::Release() noexcept {
  const LONG remaining = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (remaining == 0) {
    delete this;
  }
  return static_cast<ULONG>(remaining);
}

HRESULT STDMETHODCALLTYPE ToastEventHandler::Invoke(winrt_toast::IToastNotification* /*sender*/,
                                                    IInspectable* /*args*/) noexcept {
  TheToastManager().DispatchToastEvent(id_, ToastEventActivated);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ToastEventHandler::Invoke(
    winrt_toast::IToastNotification* /*sender*/, winrt_toast::IToastDismissedEventArgs* /*args*/) noexcept {
  // Every dismissal reason reaches the host as the one kind.
  TheToastManager().DispatchToastEvent(id_, ToastEventDismissed);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ToastEventHandler::Invoke(winrt_toast::IToastNotification* /*sender*/,
                                                    winrt_toast::IToastFailedEventArgs* /*args*/) noexcept {
  TheToastManager().DispatchToastEvent(id_, ToastEventFailed);
  return S_OK;
}
