#include "manager/names.h"
#include "manager/toast_manager.h"
#include "platform/activation_factory.h"
#include "platform/module_lifetime.h"
#include "platform/string_reference.h"
#include "platform/toast_exception.h"
#include "toast/toast_content.h"
#include "toast/toast_event_handler.h"

using winrt_dom::IXmlDocument;
using winrt_toast::IToastNotification;
using winrt_toast::IToastNotificationFactory;
using winrt_toast::IToastNotificationManagerStatics;
using winrt_toast::IToastNotifier;

// lifetime has no effect: no expiration time is set on the toast.
HRESULT ToastManager::ShowToast(PCWSTR title, PCWSTR body, PCWSTR imagePath, INT32 /*lifetime*/,
                                ToastId* outId) {
  // A null title or body would be read as a string inside the host's
  // process: refused like a null outId, before anything happens.
  if (outId == nullptr || title == nullptr || body == nullptr) {
    return E_INVALIDARG;
  }
  try {
    InterfaceRef<IToastNotificationManagerStatics> statics;
    HRESULT result = S_OK;
    {
      const StringReference className(kToastNotificationManagerClass);
      result = RoGetActivationFactory(className.Get(), IidOf<IToastNotificationManagerStatics>(),
                                      statics.PutVoid());
    }
    RaiseIfFailed(result);

    InterfaceRef<IXmlDocument> document = BuildToastContent(statics.Get(), title, body, imagePath);

    InterfaceRef<IToastNotifier> notifier;
    {
      const StringReference appId(kToastAppId);
      RaiseIfFailed(statics->CreateToastNotifierWithId(appId.Get(), notifier.Put()));
    }
    InterfaceRef<IToastNotificationFactory> factory =
        GetActivationFactory<IToastNotificationFactory>(kToastNotificationClass);
    InterfaceRef<IToastNotification> toast;
    RaiseIfFailed(factory->CreateToastNotification(document.Get(), toast.Put()));

    // The creation reference is this call's; the registrations hold their
    // own. Its construction takes the next id.
    auto handler = InterfaceRef<ToastEventHandler>::TakeOver(new ToastEventHandler());
    EventRegistrationToken token{}; // never removed, so not kept
    RaiseIfFailed(toast->add_Activated(handler->ActivatedEntry(), &token));
    // From here the platform holds code of the module and may call it after
    // the host's last unload: the module must stay mapped.
    KeepModuleLoaded();
    RaiseIfFailed(toast->add_Dismissed(handler->DismissedEntry(), &token));
    RaiseIfFailed(toast->add_Failed(handler->FailedEntry(), &token));
    RaiseIfFailed(notifier->Show(toast.Get()));

    // On screen: nothing below can fail, so the toast is always recorded and
    // its id always returned. An event may already have been delivered.
    const ToastId id = handler->GetId();
    RecordToast(id, toast);
    handler.Reset();
    toast.Reset();
    factory.Reset();
    notifier.Reset();
    *outId = id;
    return result;
  } catch (const ToastException& failure) {
    // The host learns the failing step's code; outId is left as it was and
    // every reference taken so far has been released.
    return failure.Result();
  }
}
