#include "platform/standin/desktop/presentation.h"

#include "platform/standin/desktop/desktop_notifications.h"
#include "platform/standin/desktop/terminal_toast.h"

#include <cstdio>
#include <mutex>

namespace standin {
namespace {

// Both show every toast: nothing on Linux turns one application's off.
HRESULT EveryToastShown(winrt_toast::NotificationSetting* value) {
  *value = winrt_toast::NotificationSetting_Enabled;
  return S_OK;
}

class DesktopPresenter final : public ToastPresenter {
public:
  HRESULT Show(PresentedToast& toast, const ContentView& content,
               const std::string& appId) noexcept override {
    return ShowOnDesktop(toast, content, appId);
  }
  void Hide(PresentedToast& toast, const std::string& /*appId*/) noexcept override {
    HideFromDesktop(&toast);
  }
  // The server's close or signal took the toast off already.
  void Left(PresentedToast& /*toast*/) noexcept override {}
  HRESULT Setting(winrt_toast::NotificationSetting* value) noexcept override {
    return EveryToastShown(value);
  }
};

class TerminalPresenter final : public ToastPresenter {
public:
  HRESULT Show(PresentedToast& toast, const ContentView& content,
               const std::string& appId) noexcept override {
    PresentOnTerminal(toast, content, appId);
    return S_OK;
  }
  void Hide(PresentedToast& toast, const std::string& /*appId*/) noexcept override { LeftTerminal(&toast); }
  void Left(PresentedToast& toast) noexcept override { LeftTerminal(&toast); }
  HRESULT Setting(winrt_toast::NotificationSetting* value) noexcept override {
    return EveryToastShown(value);
  }
};

} // namespace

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

ToastPresenter* DefaultPresenter() noexcept {
  // Stateless, so nothing of them ends at exit, when toasts may still be hidden.
  static DesktopPresenter desktop;
  static TerminalPresenter terminal;
  try {
    return ThePresentation() == Presentation::Desktop ? static_cast<ToastPresenter*>(&desktop) : &terminal;
  } catch (const std::exception&) {
    return &terminal;
  }
}

} // namespace standin
