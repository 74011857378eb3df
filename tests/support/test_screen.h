// The tests' screen: the presenter that ResetForTest installs. Shown toasts
// stay on it until they are hidden or an event takes them off, and it
// logs what it saw, in order.
#pragma once

#include "platform/interface_ref.h"
#include "platform/standin/notifications/presenter.h"
#include "platform/standin/notifications/toast_service.h"

#include <functional>
#include <string>
#include <vector>

namespace standin {

ToastPresenter& TestScreen();

// One line of what the screen saw.
struct ScreenAction {
  enum Kind { Shown, Hidden, Updated } kind;
  ToastNotification* toast; // identity only; the log holds no reference
  std::string appId;
  std::string xml; // Updated: "value|valueText|status|title" of the progress
};

// The toasts shown and not yet taken off.
std::vector<InterfaceRef<ToastNotification>> OnScreen();
InterfaceRef<ToastNotification> LatestShown();
std::vector<ScreenAction> ScreenLog();
// Nothing on screen or in the history, an empty log, no hooks.
void ClearScreen();

// What every notifier's Setting answers; Enabled after ClearScreen.
void SetNotificationSetting(winrt_toast::NotificationSetting setting);

// Called inside every successful Show, after the toast is on screen; a test
// uses it to deliver an event before ShowToast has returned.
void SetShowHook(std::function<void(ToastNotification&)> hook);
// From now on every Show is refused with `answer`, and the refusal leaves
// `words` in the showing thread's error object, as the platform leaves its
// own text there, naming the code `wordsFor` (0: `answer`); S_OK shows
// again. ClearScreen ends it.
void SetShowRefusal(HRESULT answer, WideString words = {}, HRESULT wordsFor = 0);
// What the screen answers to an update of a toast on it (a
// NotificationUpdateResult; 0, succeeded, after ClearScreen). An update of
// a toast not on it is not found.
void SetUpdateResult(INT32 result);

// Called inside every successful Hide, after the toast left the screen, on
// the hiding thread: a platform may deliver the toast's Dismissed event there.
void SetHideHook(std::function<void(ToastNotification&)> hook);

} // namespace standin
