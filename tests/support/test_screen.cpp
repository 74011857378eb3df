#include "support/test_screen.h"

#include "platform/standin/originated_error.h"
#include "platform/standin/utf8.h"

#include <algorithm>
#include <mutex>

namespace standin {
namespace {

// Guarded by its own mutex: the stand-in is called from the module's
// threads and from the tests' delivering threads.
class Screen final : public ToastPresenter {
public:
  HRESULT Show(PresentedToast& presented, const ContentView& /*content*/,
               const std::string& appId) noexcept override {
    // Every toast the service presents is one of its own.
    auto& toast = static_cast<ToastNotification&>(presented);
    std::function<void(ToastNotification&)> hook;
    try {
      const std::string xml = toast.ContentXml();
      std::unique_lock<std::mutex> hold(mutex);
      if (FAILED(refusal)) {
        const HRESULT answer = refusal;
        const HRESULT wordsFor = refusalWordsFor;
        const WideString words = refusalWords;
        hold.unlock();
        if (!words.empty()) {
          OriginateError(wordsFor, words);
        }
        return answer;
      }
      shown.emplace_back(&toast);
      log.push_back(ScreenAction{ScreenAction::Shown, &toast, appId, xml});
      hook = showHook;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    if (hook) {
      hook(toast);
    }
    return S_OK;
  }

  void Hide(PresentedToast& presented, const std::string& appId) noexcept override {
    auto& toast = static_cast<ToastNotification&>(presented);
    std::function<void(ToastNotification&)> hook;
    InterfaceRef<ToastNotification> hidden;
    try {
      const std::lock_guard<std::mutex> hold(mutex);
      log.push_back(ScreenAction{ScreenAction::Hidden, &toast, appId, {}});
      hidden = TakeOff(toast);
      hook = hideHook;
    } catch (const std::bad_alloc&) {
      return;
    }
    if (hook) {
      hook(toast);
    }
  }

  void Left(PresentedToast& presented) noexcept override {
    InterfaceRef<ToastNotification> gone;
    const std::lock_guard<std::mutex> hold(mutex);
    gone = TakeOff(static_cast<ToastNotification&>(presented));
  }

  HRESULT UpdateProgress(PresentedToast* presented, const std::string& appId, const WideString& /*tag*/,
                         const WideString& /*group*/, const ContentView::Progress& progress,
                         INT32* result) noexcept override {
    auto* toast = static_cast<ToastNotification*>(presented);
    const std::lock_guard<std::mutex> hold(mutex);
    const bool onScreen =
        toast != nullptr &&
        std::any_of(shown.begin(), shown.end(), [toast](const auto& each) { return each.Get() == toast; });
    *result = onScreen ? updateResult : 2;
    if (onScreen && updateResult == 0) {
      try {
        log.push_back(ScreenAction{ScreenAction::Updated, toast, appId,
                                   Narrow(progress.value) + "|" + Narrow(progress.valueText) + "|" +
                                       Narrow(progress.status) + "|" + Narrow(progress.title)});
      } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
      }
    }
    return S_OK;
  }

  HRESULT Setting(winrt_toast::NotificationSetting* value) noexcept override {
    const std::lock_guard<std::mutex> hold(mutex);
    *value = setting;
    return S_OK;
  }

  // Under the mutex; the caller releases what it answers after the mutex,
  // since a toast's end releases the module's handlers.
  InterfaceRef<ToastNotification> TakeOff(ToastNotification& toast) {
    InterfaceRef<ToastNotification> taken;
    const auto found =
        std::find_if(shown.begin(), shown.end(), [&toast](const auto& each) { return each.Get() == &toast; });
    if (found != shown.end()) {
      taken = std::move(*found);
      shown.erase(found);
    }
    return taken;
  }

  std::mutex mutex;
  std::vector<InterfaceRef<ToastNotification>> shown;
  std::vector<ScreenAction> log;
  std::function<void(ToastNotification&)> showHook;
  std::function<void(ToastNotification&)> hideHook;
  winrt_toast::NotificationSetting setting = winrt_toast::NotificationSetting_Enabled;
  INT32 updateResult = 0;
  HRESULT refusal = S_OK;
  HRESULT refusalWordsFor = S_OK;
  WideString refusalWords;
};

Screen& TheScreen() {
  static auto* screen = new Screen; // outlives the module's teardown at exit
  return *screen;
}

} // namespace

ToastPresenter& TestScreen() { return TheScreen(); }

std::vector<InterfaceRef<ToastNotification>> OnScreen() {
  Screen& screen = TheScreen();
  const std::lock_guard<std::mutex> hold(screen.mutex);
  return screen.shown;
}

InterfaceRef<ToastNotification> LatestShown() {
  Screen& screen = TheScreen();
  const std::lock_guard<std::mutex> hold(screen.mutex);
  return screen.shown.empty() ? InterfaceRef<ToastNotification>() : screen.shown.back();
}

std::vector<ScreenAction> ScreenLog() {
  Screen& screen = TheScreen();
  const std::lock_guard<std::mutex> hold(screen.mutex);
  return screen.log;
}

void ClearScreen() {
  Screen& screen = TheScreen();
  std::vector<InterfaceRef<ToastNotification>> released;
  std::function<void(ToastNotification&)> showHook;
  std::function<void(ToastNotification&)> hideHook;
  {
    const std::lock_guard<std::mutex> hold(screen.mutex);
    released.swap(screen.shown);
    screen.log.clear();
    showHook.swap(screen.showHook);
    hideHook.swap(screen.hideHook);
    screen.setting = winrt_toast::NotificationSetting_Enabled;
    screen.updateResult = 0;
    screen.refusal = S_OK;
    screen.refusalWords.clear();
  }
  // Released outside the mutex: a toast's end releases the module's handlers.
  ClearHistory();
}

void SetShowHook(std::function<void(ToastNotification&)> hook) {
  Screen& screen = TheScreen();
  const std::lock_guard<std::mutex> hold(screen.mutex);
  screen.showHook = std::move(hook);
}

void SetNotificationSetting(winrt_toast::NotificationSetting setting) {
  Screen& screen = TheScreen();
  const std::lock_guard<std::mutex> hold(screen.mutex);
  screen.setting = setting;
}

void SetUpdateResult(INT32 result) {
  Screen& screen = TheScreen();
  const std::lock_guard<std::mutex> hold(screen.mutex);
  screen.updateResult = result;
}

void SetHideHook(std::function<void(ToastNotification&)> hook) {
  Screen& screen = TheScreen();
  const std::lock_guard<std::mutex> hold(screen.mutex);
  screen.hideHook = std::move(hook);
}

void SetShowRefusal(HRESULT answer, WideString words, HRESULT wordsFor) {
  Screen& screen = TheScreen();
  const std::lock_guard<std::mutex> hold(screen.mutex);
  screen.refusal = answer;
  screen.refusalWords = std::move(words);
  screen.refusalWordsFor = wordsFor != 0 ? wordsFor : answer;
}

} // namespace standin
