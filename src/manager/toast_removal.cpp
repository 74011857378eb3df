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

#include <algorithm>
#include <optional>
#include <string>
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
                                       const ToastLabelView& label, MarkedHandler handler,
                                       const BrevanoteToast& content) {
  // Released after the lock is let go.
  InterfaceRef<IToastNotification> replaced;
  const ScopedLock hold(lock_);
  shownToasts_.Put(id, toast);
  RecordClickArguments(id, &content);
  // The platform replaces a toast with the same tag and group in place; the
  // older one is forgotten, and its handler marked so that an event the
  // platform still raises on it reaches no host.
  if (const auto older = labels_.Put(id, label, std::move(handler))) {
    ForgetClickArguments(*older);
    replaced = shownToasts_.Take(*older);
  }
}

void ToastManager::RemoveFromHistory(const InterfaceRef<IToastNotification>* shown, std::size_t count,
                                     const AppIdText& identity, const LabelText* tag,
                                     const LabelText* group) {
  // Off the screen first, as HideToast does, so that each still-shown toast
  // ends with the platform's own Dismissed event.
  for (std::size_t at = 0; at < count; ++at) {
    HideNotification(shown[at].Get(), identity.c_str());
  }
  const auto history = History();
  const StringReference appId = StringReference::Of(identity.c_str());
  if (group == nullptr) {
    RaiseIfFailed(history->ClearWithId(appId.Get()));
    return;
  }
  // Both views end at a terminator.
  const StringReference groupName(group->data(), group->size());
  if (tag == nullptr) {
    RaiseIfFailed(history->RemoveGroupWithId(groupName.Get(), appId.Get()));
    return;
  }
  const StringReference tagName(tag->data(), tag->size());
  RaiseIfFailed(history->RemoveGroupedTagWithId(tagName.Get(), groupName.Get(), appId.Get()));
}

InterfaceRef<IToastNotification> ToastManager::TakeRemoved(ToastId id) noexcept {
  ForgetClickArguments(id);
  return shownToasts_.Take(id);
}

std::vector<InterfaceRef<IToastNotification>> ToastManager::TakeRemoved(const std::vector<ToastId>& ids) {
  std::vector<InterfaceRef<IToastNotification>> shown;
  shown.reserve(ids.size());
  for (const ToastId id : ids) {
    if (auto toast = TakeRemoved(id)) {
      shown.push_back(std::move(toast));
    }
  }
  return shown;
}

namespace {

// A label copied out under the lock without allocating: the module's tag
// and every tag and group a host may give fit.
class LabelCopy {
public:
  void Assign(LabelText tag, LabelText group) noexcept {
    tagView_ = Copy(tag, tag_);
    groupView_ = Copy(group, group_);
  }
  // Each ends at a terminator.
  const LabelText& Tag() const noexcept { return tagView_; }
  const LabelText& Group() const noexcept { return groupView_; }

private:
  static constexpr std::size_t kCapacity = BREVANOTE_MAX_LABEL_LENGTH + 1;
  static LabelText Copy(LabelText text, WCHAR (&into)[kCapacity]) noexcept {
    const std::size_t length = std::min(text.size(), kCapacity - 1);
    std::char_traits<WCHAR>::copy(into, text.data(), length);
    into[length] = 0;
    return {into, length};
  }
  WCHAR tag_[kCapacity] = {};
  WCHAR group_[kCapacity] = {};
  LabelText tagView_;
  LabelText groupView_;
};

LabelText GroupOrOwn(PCWSTR group) noexcept {
  return HasText(group) ? LabelText(group) : LabelText(kToastGroup);
}

} // namespace

HRESULT ToastManager::RemoveToast(ToastId id) {
  LabelCopy label;
  bool labelled = false;
  InterfaceRef<IToastNotification> shown;
  // Copied in the same hold.
  std::optional<AppIdText> identity;
  {
    const ScopedLock hold(lock_);
    if (const ToastLabel* found = labels_.Find(id)) {
      label.Assign(found->tag, found->group);
      labelled = true;
    }
    shown = TakeRemoved(id);
    identity.emplace(appId_);
  }
  // Without a label of its own (a toast of ShowToast, one shown before
  // the last UnInitializeToasts, or one beyond the labels kept) the toast
  // is looked for under the module's own tag and group: so a toast that
  // carried them is found, and for any other the history answers that it
  // holds none, which is no error.
  if (!labelled) {
    label.Assign(DefaultTag(id), kToastGroup);
  }
  // A failure raised here leaves the label, so that the host may try again.
  RemoveFromHistory(&shown, shown ? 1 : 0, *identity, &label.Tag(), &label.Group());
  const ScopedLock hold(lock_);
  labels_.Erase(id);
  return S_OK;
}

HRESULT ToastManager::RemoveToastsByTag(PCWSTR tag, PCWSTR group) {
  if (!HasText(tag)) {
    return E_INVALIDARG;
  }
  // The host's strings, read in place for the call.
  const LabelText tagName(tag);
  const LabelText groupName = GroupOrOwn(group);
  std::optional<ToastId> labelled;
  InterfaceRef<IToastNotification> shown;
  // Copied in the same hold.
  std::optional<AppIdText> identity;
  {
    const ScopedLock hold(lock_);
    labelled = labels_.IdOf(tagName, groupName);
    if (labelled) {
      shown = TakeRemoved(*labelled);
    }
    identity.emplace(appId_);
  }
  RemoveFromHistory(&shown, shown ? 1 : 0, *identity, &tagName, &groupName);
  if (labelled) {
    // By its id: a toast that took the label meanwhile was shown after
    // this call began, and keeps it.
    const ScopedLock hold(lock_);
    labels_.Erase(*labelled);
  }
  return S_OK;
}

HRESULT ToastManager::RemoveToastGroup(PCWSTR group) {
  const LabelText groupName = GroupOrOwn(group);
  std::vector<InterfaceRef<IToastNotification>> shown;
  // Copied in the same hold.
  std::optional<AppIdText> identity;
  {
    const ScopedLock hold(lock_);
    shown = TakeRemoved(labels_.InGroup(groupName));
    identity.emplace(appId_);
  }
  RemoveFromHistory(shown.data(), shown.size(), *identity, nullptr, &groupName);
  const ScopedLock hold(lock_);
  labels_.EraseGroup(groupName);
  return S_OK;
}

HRESULT ToastManager::RemoveAllToasts() {
  // Every recorded toast, of either interface.
  std::vector<InterfaceRef<IToastNotification>> shown;
  // Copied in the same hold.
  std::optional<AppIdText> identity;
  {
    const ScopedLock hold(lock_);
    std::vector<ToastId> ids;
    shownToasts_.VisitAscending(
        [&ids](ToastId id, const ToastTable::Toast& /*toast*/) { ids.push_back(id); });
    shown = TakeRemoved(ids);
    identity.emplace(appId_);
  }
  RemoveFromHistory(shown.data(), shown.size(), *identity, nullptr, nullptr);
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
