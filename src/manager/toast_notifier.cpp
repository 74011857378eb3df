#include "manager/toast_notifier.h"

#include "platform/string_reference.h"
#include "platform/toast_exception.h"

using winrt_toast::IToastNotificationManagerStatics;
using winrt_toast::IToastNotifier;

InterfaceRef<IToastNotifier> CreateToastNotifier(IToastNotificationManagerStatics* statics, PCWSTR appId) {
  InterfaceRef<IToastNotifier> notifier;
  // The identity's string reference ends with the call.
  const StringReference identity = StringReference::Of(appId);
  RaiseIfFailed(statics->CreateToastNotifierWithId(identity.Get(), notifier.Put()));
  return notifier;
}
