#include "manager/toast_notifier.h"

#include "platform/string_reference.h"
#include "platform/toast_exception.h"

using winrt_toast::IToastNotificationManagerStatics;
using winrt_toast::IToastNotifier;

namespace {
InterfaceRef<IToastNotifier> NotifierOf(IToastNotificationManagerStatics* statics,
                                        const StringReference& identity) {
  InterfaceRef<IToastNotifier> notifier;
  RaiseIfFailed(statics->CreateToastNotifierWithId(identity.Get(), notifier.Put()));
  return notifier;
}
} // namespace

InterfaceRef<IToastNotifier> CreateToastNotifier(IToastNotificationManagerStatics* statics, PCWSTR appId) {
  // The identity's string reference ends with the call.
  return NotifierOf(statics, StringReference::Of(appId));
}

InterfaceRef<IToastNotifier> CreateToastNotifier(IToastNotificationManagerStatics* statics,
                                                 const AppIdText& appId) {
  return NotifierOf(statics, StringReference(appId.c_str(), appId.Length()));
}
