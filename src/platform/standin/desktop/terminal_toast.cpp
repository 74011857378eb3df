#include "platform/standin/desktop/terminal_toast.h"

#include "platform/interface_ref.h"
#include "platform/standin/apartment.h"
#include "platform/standin/desktop/display_time.h"
#include "platform/standin/desktop/terminal_picture.h"
#include "platform/standin/module_singleton.h"
#include "platform/winrt_notifications.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace standin {
namespace {

using Clock = std::chrono::steady_clock;

// At exit, how long the timers are given to end.
constexpr std::chrono::milliseconds kExitGrace{2000};

// BREVANOTE_STANDIN_DISPLAY_MS fixes the platform's own display time for
// scripted runs.
std::optional<std::chrono::milliseconds> FixedDisplayTime() {
  return DisplayTimeFromText(std::getenv("BREVANOTE_STANDIN_DISPLAY_MS"));
}

// One timer thread for every toast on the terminal: it sleeps until the
// earliest is due, takes it out and dismisses it.
struct Presenter {
  std::mutex mutex;
  std::condition_variable changed;
  // Due time to toast; equal times keep the order in which they came.
  std::multimap<Clock::time_point, InterfaceRef<PresentedToast>> due;
  std::thread timer; // started with the first toast
  bool ending = false;
  bool timerDone = false;
  bool exitHookInstalled = false;
};

// Outlives the module's teardown; the timer ends at EndPresentation first.
Presenter& ThePresenter() { return ModuleSingleton<Presenter>(); }

void RunTimer() {
  Presenter& presenter = ThePresenter();
  std::unique_lock<std::mutex> hold(presenter.mutex);
  while (!presenter.ending) {
    if (presenter.due.empty()) {
      presenter.changed.wait(hold);
      continue;
    }
    const auto first = presenter.due.begin();
    // A copy: a hide may erase this entry, key and all, while the wait has
    // the mutex released.
    const Clock::time_point deadline = first->first;
    if (Clock::now() < deadline) {
      presenter.changed.wait_until(hold, deadline);
      continue;
    }
    InterfaceRef<PresentedToast> toast = std::move(first->second);
    presenter.due.erase(first);
    // Without the presenter's mutex: delivery takes the module's lock, and
    // the module holds that lock while it hides toasts.
    hold.unlock();
    toast->Deliver(ToastEvent::Dismissed, winrt_toast::ToastDismissalReason_TimedOut);
    toast.Reset();
    hold.lock();
  }
  auto dropped = std::move(presenter.due);
  presenter.due.clear();
  presenter.timerDone = true;
  presenter.changed.notify_all();
  hold.unlock();
  // The toasts' last references, released without the mutex.
  dropped.clear();
}

// Runs at exit, before the module's own teardown (registered at load, so it
// runs later): no dismissal starts any more, and the timer is joined so that
// it is not running while the process ends. A timer that is delivering
// waits for the module's lock, which the exiting thread might hold, so the
// wait is bounded and such a timer is left detached.
void EndPresentation() {
  Presenter& presenter = ThePresenter();
  std::thread timer;
  bool finished = false;
  {
    std::unique_lock<std::mutex> hold(presenter.mutex);
    presenter.ending = true;
    presenter.changed.notify_all();
    finished = presenter.changed.wait_for(hold, kExitGrace, [&presenter] { return presenter.timerDone; });
    timer = std::move(presenter.timer);
  }
  if (timer.joinable()) {
    if (finished) {
      timer.join();
    } else {
      timer.detach();
    }
  }
}

} // namespace

void PresentOnTerminal(PresentedToast& toast, const ContentView& content, const std::string& appId) {
  try {
    const std::string picture = TerminalPicture(content, appId);
    std::fputs(picture.c_str(), stderr);
    std::fflush(stderr);

    const std::optional<std::chrono::milliseconds> displayTime =
        TerminalDisplayTime(content, FixedDisplayTime());
    if (!displayTime) {
      return; // up until it is hidden: nothing to time
    }
    Presenter& presenter = ThePresenter();
    const Clock::time_point due = Clock::now() + *displayTime;
    {
      const std::lock_guard<std::mutex> hold(presenter.mutex);
      if (presenter.ending) {
        return;
      }
      if (!presenter.exitHookInstalled) {
        presenter.exitHookInstalled = std::atexit(EndPresentation) == 0;
      }
      if (!presenter.timer.joinable()) {
        presenter.timer = StartPlatformThread(RunTimer);
      }
      presenter.due.emplace(due, InterfaceRef<PresentedToast>(&toast));
    }
    presenter.changed.notify_all();
  } catch (const std::exception&) {
    // Without a timer the toast simply stays until it is hidden.
  }
}

void LeftTerminal(const PresentedToast* toast) {
  Presenter& presenter = ThePresenter();
  // Released after the mutex, at the end: the last reference to a toast
  // may end it, and its end releases the module's handlers.
  std::vector<InterfaceRef<PresentedToast>> left;
  {
    const std::lock_guard<std::mutex> hold(presenter.mutex);
    for (auto it = presenter.due.begin(); it != presenter.due.end();) {
      if (it->second.Get() == toast) {
        left.push_back(std::move(it->second));
        it = presenter.due.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Released without the mutex; the timer need not wake for it.
}

} // namespace standin
