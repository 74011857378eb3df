// The stand-in's notification history, inside the service: what the
// notifier adds and takes out, and the history object that the manager's
// second statics hand out. The public view is History() in toast_service.h.
#pragma once

#include "platform/standin/notifications/toast_service.h"

namespace standin {

// The platform keeps this many toasts of one program (the notification
// center's default on Windows 10); the oldest go first.
inline constexpr std::size_t kHistoryPerProgram = 20;

// A shown toast with a tag joins; one with the same tag and group of the
// same program leaves, replaced. Returns the replaced one, or null.
InterfaceRef<ToastNotification> AddToHistory(ToastNotification& toast, const std::string& appId);
void LeaveHistory(const ToastNotification& toast);

// A new IToastNotificationHistory.
HRESULT MakeHistory(winrt_toast::IToastNotificationHistory** history);

} // namespace standin
