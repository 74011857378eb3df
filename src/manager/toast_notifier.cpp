#include "manager/toast_notifier.h"

#include "manager/names.h"
#include "platform/string_reference.h"
#include "platform/toast_exception.h"

using winrt_toast::IToastNotificationManagerStatics;
using winrt_toast::IToastNotifier;

InterfaceRef<IToastNotifier> CreateToastNotifier(IToastNotificationManagerStatics* statics) {
  InterfaceRef<IToastNotifier> notifier;
  // The identity's string reference ends with the call.
  const StringReference appId(kToastAppId);
  RaiseIfFailed(statics->CreateToastNotifierWithId(appId.Get(), notifier.Put()));
  return notifier;
}
