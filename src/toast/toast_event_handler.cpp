#include "toast/toast_event_handler.h"

#include "manager/toast_manager.h"
#include "platform/owned_string.h"
#include "platform/toast_exception.h"
#include "toast/handler_pool.h"
#include "toast/toast_id_counter.h"

#include <new>

using winrt_toast::IToastActivatedHandler;
using winrt_toast::IToastDismissedHandler;
using winrt_toast::IToastFailedHandler;

template <ToastEventDetail kDetail>
BasicToastEventHandler<kDetail>::BasicToastEventHandler() noexcept : id_(toast_id_counter::Next()) {}

template <ToastEventDetail kDetail> MarkedHandler BasicToastEventHandler<kDetail>::Marked() noexcept {
  if constexpr (kDetail == ToastEventDetail::Full) {
    return MarkedHandler{InterfaceRef<IUnknown>(ActivatedEntry()), static_cast<ReplacementMark*>(this)};
  } else {
    return MarkedHandler{}; // a first-interface toast is never replaced
  }
}

template <ToastEventDetail kDetail>
void BasicToastEventHandler<kDetail>::KeepInputIds(const BrevanoteToast& toast) {
  if constexpr (kDetail == ToastEventDetail::Full) {
    static_cast<ToastInputIds*>(this)->Keep(toast);
  } else {
    static_cast<void>(toast); // a first-interface toast has no inputs
  }
}

template <ToastEventDetail kDetail> void* BasicToastEventHandler<kDetail>::operator new(std::size_t size) {
  if constexpr (kDetail == ToastEventDetail::KindOnly) {
    static_cast<void>(size); // the slot's, as the checks below make sure
    return TheHandlerPool().Allocate();
  } else {
    return ::operator new(size);
  }
}

template <ToastEventDetail kDetail>
void BasicToastEventHandler<kDetail>::operator delete(void* object) noexcept {
  if constexpr (kDetail == ToastEventDetail::KindOnly) {
    TheHandlerPool().Free(object);
  } else {
    ::operator delete(object);
  }
}

template <ToastEventDetail kDetail>
HRESULT STDMETHODCALLTYPE BasicToastEventHandler<kDetail>::QueryInterface(REFIID riid,
                                                                          void** object) noexcept {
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

template <ToastEventDetail kDetail>
ULONG STDMETHODCALLTYPE BasicToastEventHandler<kDetail>::AddRef() noexcept {
  return static_cast<ULONG>(references_.fetch_add(1, std::memory_order_relaxed) + 1);
}

template <ToastEventDetail kDetail>
ULONG STDMETHODCALLTYPE BasicToastEventHandler<kDetail>::Release() noexcept {
  const LONG remaining = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (remaining == 0) {
    delete this;
  }
  return static_cast<ULONG>(remaining);
}

template <ToastEventDetail kDetail>
HRESULT STDMETHODCALLTYPE BasicToastEventHandler<kDetail>::Invoke(winrt_toast::IToastNotification* /*sender*/,
                                                                  IInspectable* args) noexcept {
  if constexpr (kDetail == ToastEventDetail::KindOnly) {
    TheToastManager().DispatchToastEvent(id_, ToastEventActivated);
  } else {
    ToastEventDetails details;
    // The button's arguments, or the toast's launch arguments; none when the
    // platform cannot tell them.
    try {
      InterfaceRef<winrt_toast::IToastActivatedEventArgs> activated;
      if (args != nullptr && SUCCEEDED(args->QueryInterface(IidOf<winrt_toast::IToastActivatedEventArgs>(),
                                                            activated.PutVoid()))) {
        OwnedString arguments;
        if (SUCCEEDED(activated->get_Arguments(arguments.Put()))) {
          details.arguments = arguments.Text();
        }
      }
    } catch (const std::bad_alloc&) {
      details.arguments.clear();
    }
    // What the user entered; the event goes out without it when it cannot
    // be read.
    try {
      details.inputs = static_cast<const ToastInputIds*>(this)->Read(args);
    } catch (const std::bad_alloc&) {
      details.inputs.clear();
    } catch (const ToastException&) {
      details.inputs.clear();
    }
    TheToastManager().DispatchToastEvent(id_, ToastEventActivated, details, *this);
  }
  return S_OK;
}

template <ToastEventDetail kDetail>
HRESULT STDMETHODCALLTYPE BasicToastEventHandler<kDetail>::Invoke(
    winrt_toast::IToastNotification* /*sender*/, winrt_toast::IToastDismissedEventArgs* args) noexcept {
  if constexpr (kDetail == ToastEventDetail::KindOnly) {
    // Every dismissal reason reaches the host as the one kind.
    TheToastManager().DispatchToastEvent(id_, ToastEventDismissed);
  } else {
    ToastEventDetails details;
    winrt_toast::ToastDismissalReason reason{};
    // Only the reasons the host knows; any other stays "not told".
    if (args != nullptr && SUCCEEDED(args->get_Reason(&reason)) &&
        reason >= winrt_toast::ToastDismissalReason_UserCanceled &&
        reason <= winrt_toast::ToastDismissalReason_TimedOut) {
      details.reason = reason;
    }
    TheToastManager().DispatchToastEvent(id_, ToastEventDismissed, details, *this);
  }
  return S_OK;
}

template <ToastEventDetail kDetail>
HRESULT STDMETHODCALLTYPE BasicToastEventHandler<kDetail>::Invoke(
    winrt_toast::IToastNotification* /*sender*/, winrt_toast::IToastFailedEventArgs* args) noexcept {
  if constexpr (kDetail == ToastEventDetail::KindOnly) {
    TheToastManager().DispatchToastEvent(id_, ToastEventFailed);
  } else {
    ToastEventDetails details;
    // A failure whose code the platform cannot tell, or tells as a success,
    // is still a failure.
    details.errorCode = E_FAIL;
    HRESULT code = S_OK;
    if (args != nullptr && SUCCEEDED(args->get_ErrorCode(&code)) && FAILED(code)) {
      details.errorCode = code;
    }
    TheToastManager().DispatchToastEvent(id_, ToastEventFailed, details, *this);
  }
  return S_OK;
}

template class BasicToastEventHandler<ToastEventDetail::KindOnly>;
template class BasicToastEventHandler<ToastEventDetail::Full>;

// Three entries, the count and the id: nothing more is allocated per toast
// of the first interface; the second's mark and its input ids (null for a
// toast without inputs) take two more words.
static_assert(sizeof(ToastEventHandler) == 3 * sizeof(void*) + 8);
static_assert(sizeof(ToastEventHandler) <= HandlerPool::kSlotSize &&
              alignof(ToastEventHandler) <= alignof(void*));
static_assert(sizeof(DetailedToastEventHandler) == 5 * sizeof(void*) + 8);
