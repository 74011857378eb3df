#include "platform/standin/desktop/presentation.h"

#include "platform/standin/desktop/desktop_notifications.h"
#include "platform/standin/desktop/terminal_toast.h"

#include <cstdio>
#include <mutex>

namespace standin {

Presentation ThePresentation() {
  static Presentation chosen = Presentation::Terminal;
  static std::once_flag once;
  std::call_once(once, [] {
    std::string description;
    chosen = OpenDesktopNotifications(description) ? Presentation::Desktop : Presentation::Terminal;
    // Which one a person gets, and why, on one line.
    if (chosen == Presentation::Desktop) {
      std::fprintf(stderr, "brevanote: toasts go to the desktop: %s\n", description.c_str());
    } else {
      std::fprintf(stderr, "brevanote: toasts go to this terminal: %s\n", description.c_str());
    }
    std::fflush(stderr);
  });
  return chosen;
}

HRESULT Present(ToastNotification& toast, const std::string& appId) {
  if (ThePresentation() == Presentation::Desktop) {
    return ShowOnDesktop(toast, appId);
  }
  PresentOnTerminal(toast, appId);
  return S_OK;
}

HRESULT PresentationSetting(winrt_toast::NotificationSetting* value) {
  // The terminal shows every toast.
  ThePresentation();
  *value = winrt_toast::NotificationSetting_Enabled;
  return S_OK;
}

void Withdraw(const ToastNotification* toast) {
  if (ThePresentation() == Presentation::Desktop) {
    HideFromDesktop(toast);
  }
}

void Left(const ToastNotification* toast) { LeftTerminal(toast); }

} // namespace standin
