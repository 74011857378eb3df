// UpdateToastProgress: new values for the progress bar of a shown toast,
// found by tag and group. The platform knows the toasts of every process of
// the program, so one that this process did not show is asked for too; only
// a toast of this process that has no bar is refused here.
#include "manager/names.h"
#include "manager/toast_manager.h"
#include "manager/toast_notifier.h"
#include "platform/activation_factory.h"
#include "platform/string_reference.h"
#include "platform/toast_exception.h"
#include "toast/toast_progress.h"

#include <string>

using winrt_toast::IToastNotificationManagerStatics;
using winrt_toast::IToastNotifier2;
using winrt_toast::NotificationUpdateResult;

namespace {

bool IsLabelText(PCWSTR text) noexcept {
  return text == nullptr || std::char_traits<WCHAR>::length(text) <= BREVANOTE_MAX_LABEL_LENGTH;
}

HRESULT ResultOf(NotificationUpdateResult result) noexcept {
  switch (result) {
  case winrt_toast::NotificationUpdateResult_Succeeded:
    return S_OK;
  case winrt_toast::NotificationUpdateResult_NotificationNotFound:
    return BREVANOTE_ERROR_NOT_FOUND;
  default:
    return BREVANOTE_E_FAIL;
  }
}

} // namespace

HRESULT ToastManager::UpdateToastProgress(PCWSTR tag, PCWSTR group, const BrevanoteProgress* given) {
  if (!HasText(tag) || !IsLabelText(tag) || !IsLabelText(group) || given == nullptr ||
      FAILED(CheckProgress(*given))) {
    return E_INVALIDARG;
  }
  const BrevanoteProgress progress = ProgressOfThisVersion(*given);
  const WideString tagName(tag);
  const WideString groupName = GroupOrDefault(group);
  {
    const ScopedLock hold(lock_);
    if (const auto id = labels_.IdOf(tagName, groupName); id && !labels_.Find(*id)->hasProgress) {
      return BREVANOTE_ERROR_NOT_FOUND;
    }
  }
  const auto statics = GetActivationFactory<IToastNotificationManagerStatics>(kToastNotificationManagerClass);
  const auto notifier = CreateToastNotifier(statics.Get(), AppId().c_str());
  InterfaceRef<IToastNotifier2> updater;
  const HRESULT queried = notifier->QueryInterface(IidOf<IToastNotifier2>(), updater.PutVoid());
  // Builds before 15063 cannot update a toast, and show no progress bar.
  if (queried == E_NOINTERFACE) {
    return BREVANOTE_ERROR_NOT_FOUND;
  }
  RaiseIfFailed(queried);
  const auto data = MakeProgressData(progress, NextProgressSequence());
  auto result = winrt_toast::NotificationUpdateResult_Failed;
  {
    const StringReference tagReference = StringReference::Of(tag);
    const StringReference groupReference = StringReference::Of(groupName.c_str());
    RaiseIfFailed(
        updater->UpdateWithTagAndGroup(data.Get(), tagReference.Get(), groupReference.Get(), &result));
  }
  return ResultOf(result);
}
