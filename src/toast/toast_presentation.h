// The platform steps that both show paths share, in the order the platform
// sees them: the notification manager statics, then a notifier for the
// program's identity and a toast made from the content, then the handler's
// three registrations and the show. Each step raises a failing result as
// ToastException.
#pragma once

#include "platform/interface_ref.h"
#include "platform/winrt_notifications.h"
#include "toast/toast_event_handler.h"

struct ToastManagerStatics {
  InterfaceRef<winrt_toast::IToastNotificationManagerStatics> object;
  // Non-negative: the result of the whole show call.
  HRESULT result = S_OK;
};

ToastManagerStatics GetToastManagerStatics();

// Everything a show call holds of the toast until it is on record.
struct PreparedToast {
  InterfaceRef<winrt_toast::IToastNotifier> notifier;
  InterfaceRef<winrt_toast::IToastNotificationFactory> factory;
  InterfaceRef<winrt_toast::IToastNotification> toast;

  // Toast, factory, notifier: the reverse of how they were obtained.
  void Reset() noexcept {
    toast.Reset();
    factory.Reset();
    notifier.Reset();
  }
};

// The notifier is for `appId`, the identity of the current initialization.
PreparedToast PrepareToast(winrt_toast::IToastNotificationManagerStatics* statics,
                           winrt_dom::IXmlDocument* document, PCWSTR appId);

// Registers `handler` for Activated, Dismissed and Failed, then shows the
// toast. The registrations are never removed.
template <ToastEventDetail kDetail>
void RegisterAndShow(const PreparedToast& prepared, BasicToastEventHandler<kDetail>* handler);

extern template void RegisterAndShow(const PreparedToast&, ToastEventHandler*);
extern template void RegisterAndShow(const PreparedToast&, DetailedToastEventHandler*);
