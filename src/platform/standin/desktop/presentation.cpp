#include "platform/standin/desktop/presentation.h"

#include "platform/standin/desktop/desktop_notifications.h"
#include "platform/standin/desktop/terminal_toast.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace standin {
namespace {

// The terminal shows every toast: nothing on Linux turns one program's off.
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
  void Removed(const std::string& appId, const WideString* tag, const WideString* group) noexcept override {
    try {
      RemoveFromDesktop(appId, tag, group);
    } catch (const std::exception&) {
      // Out of memory: the earlier processes' toasts stay up.
    }
  }
  HRESULT UpdateProgress(PresentedToast* toast, const std::string& appId, const WideString& tag,
                         const WideString& group, const ContentView::Progress& progress,
                         INT32* result) noexcept override {
    try {
      return UpdateProgressOnDesktop(toast, appId, tag, group, progress, result);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }
  HRESULT Setting(winrt_toast::NotificationSetting* value) noexcept override {
    try {
      return DesktopSetting(value);
    } catch (const std::exception&) {
      return kNoNotificationServer;
    }
  }
  HRESULT Capabilities(UINT32* capabilities) noexcept override {
    try {
      return DesktopCapabilities(capabilities);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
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
  // It prints no inputs and takes no typed answer.
  HRESULT Capabilities(UINT32* capabilities) noexcept override {
    *capabilities = 0;
    return S_OK;
  }
};

} // namespace

// What the host asked for in BREVANOTE_TOASTS: "terminal", or
// "desktop-or-terminal" (the terminal when no server is on the bus, as
// brevanote-toast asks). Anything else, or nothing, is the desktop alone:
// without a server a toast then fails to show, and nothing is printed.
Presentation ThePresentation() {
  static Presentation chosen = Presentation::Desktop;
  static std::once_flag once;
  std::call_once(once, [] {
    const char* asked = std::getenv("BREVANOTE_TOASTS");
    const std::string wanted = asked == nullptr ? "" : asked;
    std::string description = "asked for by BREVANOTE_TOASTS";
    // The bus is opened unless the terminal alone was asked for.
    const bool terminal = wanted == "terminal" || (!OpenDesktopNotifications(description, asked != nullptr) &&
                                                   wanted == "desktop-or-terminal");
    chosen = terminal ? Presentation::Terminal : Presentation::Desktop;
    // Which one a person gets, and why, on one line, for a host that asked.
    if (asked != nullptr) {
      std::fprintf(stderr, "brevanote: toasts go to %s: %s\n",
                   chosen == Presentation::Desktop ? "the desktop" : "this terminal", description.c_str());
      std::fflush(stderr);
    }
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
