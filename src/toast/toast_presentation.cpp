#include "toast/toast_presentation.h"

#include "manager/names.h"
#include "manager/toast_notifier.h"
#include "platform/activation_factory.h"
#include "platform/module_lifetime.h"
#include "platform/string_reference.h"
#include "platform/toast_exception.h"

using winrt_dom::IXmlDocument;
using winrt_toast::IToastNotificationFactory;
using winrt_toast::IToastNotificationManagerStatics;

ToastManagerStatics GetToastManagerStatics() {
  // Not GetActivationFactory: a non-negative result is kept, not dropped.
  ToastManagerStatics statics;
  {
    const StringReference className(kToastNotificationManagerClass);
    statics.result = RoGetActivationFactory(className.Get(), IidOf<IToastNotificationManagerStatics>(),
                                            statics.object.PutVoid());
  }
  RaiseIfFailed(statics.result);
  return statics;
}

PreparedToast PrepareToast(IToastNotificationManagerStatics* statics, IXmlDocument* document, PCWSTR appId) {
  PreparedToast prepared;
  prepared.notifier = CreateToastNotifier(statics, appId);
  prepared.factory = GetActivationFactory<IToastNotificationFactory>(kToastNotificationClass);
  RaiseIfFailed(prepared.factory->CreateToastNotification(document, prepared.toast.Put()));
  return prepared;
}

template <ToastEventDetail kDetail>
void RegisterAndShow(const PreparedToast& prepared, BasicToastEventHandler<kDetail>* handler) {
  EventRegistrationToken token{}; // never removed, so not kept
  RaiseIfFailed(prepared.toast->add_Activated(handler->ActivatedEntry(), &token));
  // From here the platform holds code of the module and may call it after
  // the host's last unload: the module must stay mapped.
  KeepModuleLoaded();
  RaiseIfFailed(prepared.toast->add_Dismissed(handler->DismissedEntry(), &token));
  RaiseIfFailed(prepared.toast->add_Failed(handler->FailedEntry(), &token));
  RaiseIfFailed(prepared.notifier->Show(prepared.toast.Get()));
}

template void RegisterAndShow(const PreparedToast&, ToastEventHandler*);
template void RegisterAndShow(const PreparedToast&, DetailedToastEventHandler*);
