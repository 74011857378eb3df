// Removal of second-interface toasts from the screen and from the
// notification history, the program's notification setting and the
// platform's capabilities. The
// history is asked through its forms with an application id, which serve
// a program without package identity.
#include "manager/names.h"
#include "manager/toast_manager.h"
#include "manager/toast_notifier.h"
#include "platform/activation_factory.h"
#include "platform/string_reference.h"
#include "platform/toast_capabilities.h"
#include "platform/toast_exception.h"

#include <utility>

using winrt_toast::IToastNotification;
using winrt_toast::IToastNotificationHistory;
using winrt_toast::IToastNotificationManagerStatics;
using winrt_toast::IToastNotificationManagerStatics2;

namespace {

InterfaceRef<IToastNotificationHistory> History() {
  const auto statics =
      GetActivationFactory<IToastNotificationManagerStatics2>(kToastNotificationManagerClass);
  InterfaceRef<IToastNotificationHistory> history;
  RaiseIfFailed(statics->get_History(history.Put()));
  return history;
}

} // namespace

void ToastManager::RecordLabelledToast(ToastId id, const InterfaceRef<IToastNotification>& toast,
                                       const ToastLabel& label, MarkedHandler handler,
                                       const BrevanoteToast& content) {
  // Released after the lock is let go.
  std::vector<InterfaceRef<IToastNotification>> replaced;
  const ScopedLock hold(lock_);
  shownToasts_.Put(id, toast);
  RecordClickArguments(id, &content);
  // The platform replaces a toast with the same tag and group in place; the
  // older one is forgotten, and its handler marked so that an event the
  // platform still raises on it reaches no host.
  for (const ToastId older : labels_.Put(id, label, std::move(handler))) {
    ForgetClickArguments(older);
    replaced.push_back(shownToasts_.Take(older));
  }
}

void ToastManager::RemoveFromHistory(const std::vector<ToastId>& ids, const WideString* tag,
                                     const WideString* group) {
  std::vector<InterfaceRef<IToastNotification>> shown;
  {
    const ScopedLock hold(lock_);
    for (const ToastId id : ids) {
      ForgetClickArguments(id);
      if (auto toast = shownToasts_.Take(id)) {
        shown.push_back(std::move(toast));
      }
    }
  }
  // Off the screen first, as HideToast does, so that each still-shown toast
  // ends with the platform's own Dismissed event.
  const AppIdText identity = AppId();
  for (const auto& toast : shown) {
    HideNotification(toast.Get(), identity.c_str());
  }
  const auto history = History();
  const StringReference appId = StringReference::Of(identity.c_str());
  if (group == nullptr) {
    RaiseIfFailed(history->ClearWithId(appId.Get()));
    return;
  }
  const StringReference groupName = StringReference::Of(group->c_str());
  if (tag == nullptr) {
    RaiseIfFailed(history->RemoveGroupWithId(groupName.Get(), appId.Get()));
    return;
  }
  const StringReference tagName = StringReference::Of(tag->c_str());
  RaiseIfFailed(history->RemoveGroupedTagWithId(tagName.Get(), groupName.Get(), appId.Get()));
}

HRESULT ToastManager::RemoveToast(ToastId id) {
  // Without a label of its own (a toast of ShowToast, one shown before
  // the last UnInitializeToasts, or one beyond the labels kept) the toast
  // is looked for under the module's own tag and group: so a toast that
  // carried them is found, and for any other the history answers that it
  // holds none, which is no error.
  ToastLabel label{DefaultTag(id), WideString(kToastGroup)};
  {
    const ScopedLock hold(lock_);
    if (const ToastLabel* found = labels_.Find(id)) {
      label = *found;
    }
  }
  // A failure raised here leaves the label, so that the host may try again.
  RemoveFromHistory({id}, &label.tag, &label.group);
  const ScopedLock hold(lock_);
  labels_.Erase(id);
  return S_OK;
}

HRESULT ToastManager::RemoveToastsByTag(PCWSTR tag, PCWSTR group) {
  if (!HasText(tag)) {
    return E_INVALIDARG;
  }
  const WideString tagName(tag);
  const WideString groupName = GroupOrDefault(group);
  std::vector<ToastId> ids;
  {
    const ScopedLock hold(lock_);
    ids = labels_.Matching(&tagName, groupName);
  }
  RemoveFromHistory(ids, &tagName, &groupName);
  const ScopedLock hold(lock_);
  labels_.EraseMatching(&tagName, groupName);
  return S_OK;
}

HRESULT ToastManager::RemoveToastGroup(PCWSTR group) {
  const WideString groupName = GroupOrDefault(group);
  std::vector<ToastId> ids;
  {
    const ScopedLock hold(lock_);
    ids = labels_.Matching(nullptr, groupName);
  }
  RemoveFromHistory(ids, nullptr, &groupName);
  const ScopedLock hold(lock_);
  labels_.EraseMatching(nullptr, groupName);
  return S_OK;
}

HRESULT ToastManager::RemoveAllToasts() {
  // Every recorded toast, of either interface.
  std::vector<ToastId> ids;
  {
    const ScopedLock hold(lock_);
    shownToasts_.VisitAscending(
        [&ids](ToastId id, const ToastTable::Toast& /*toast*/) { ids.push_back(id); });
  }
  RemoveFromHistory(ids, nullptr, nullptr);
  const ScopedLock hold(lock_);
  labels_.Clear();
  return S_OK;
}

HRESULT ToastManager::GetToastCapabilities(UINT32* capabilities) {
  if (capabilities == nullptr) {
    return E_INVALIDARG;
  }
  static_assert(kToastCapabilityInputs == BrevanoteCapabilityInputs &&
                kToastCapabilityClickAfterExit == BrevanoteCapabilityClickAfterExit);
  UINT32 found = 0;
  RaiseIfFailed(QueryToastCapabilities(&found));
  *capabilities = found;
  return S_OK;
}

HRESULT ToastManager::GetNotificationSetting(INT32* setting) {
  if (setting == nullptr) {
    return E_INVALIDARG;
  }
  const auto statics = GetActivationFactory<IToastNotificationManagerStatics>(kToastNotificationManagerClass);
  const auto notifier = CreateToastNotifier(statics.Get(), AppId().c_str());
  winrt_toast::NotificationSetting value{};
  RaiseIfFailed(notifier->get_Setting(&value));
  *setting = value;
  return S_OK;
}
