#include "platform/standin/desktop/terminal_toast.h"

#include "platform/interface_ref.h"
#include "platform/standin/apartment.h"
#include "platform/standin/module_singleton.h"
#include "platform/standin/utf8.h"
#include "platform/winrt_notifications.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace standin {
namespace {

using Clock = std::chrono::steady_clock;

// How long a toast stays up on a desktop before it times out.
constexpr std::chrono::milliseconds kDisplayTime{7000};
// At exit, how long the timers are given to end.
constexpr std::chrono::milliseconds kExitGrace{2000};

// BREVANOTE_STANDIN_DISPLAY_MS shortens the display time for scripted runs.
std::chrono::milliseconds DisplayTime() {
  const char* value = std::getenv("BREVANOTE_STANDIN_DISPLAY_MS");
  if (value != nullptr) {
    char* end = nullptr;
    const long milliseconds = std::strtol(value, &end, 10);
    if (end != value && *end == 0 && milliseconds >= 0) {
      return std::chrono::milliseconds(milliseconds);
    }
  }
  return kDisplayTime;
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

// Control characters (C0, DEL and C1) would act on the terminal; each
// becomes U+FFFD, and a line break stays one, indented.
std::string Printable(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    const bool c1 = byte == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0 &&
                    static_cast<unsigned char>(utf8[i + 1]) >= 0x80;
    if (byte == '\n') {
      out += "\n  | ";
    } else if (byte < 0x20 || byte == 0x7F || c1) {
      out += "\xEF\xBF\xBD";
      i += c1 ? 1 : 0;
    } else {
      out += utf8[i];
    }
  }
  return out;
}

std::string Printable(const WideString& text) { return Printable(Narrow(text.data(), text.size())); }

std::string Picture(const ContentView& content, const std::string& appId) {
  std::string text = "+-- toast from " + Printable(appId) + "\n";
  for (const WideString& line : content.texts) {
    text += "  | " + Printable(line) + "\n";
  }
  if (!content.image.empty()) {
    text += "  | image: " + Printable(content.image) + "\n";
  }
  text += "+--\n";
  return text;
}

} // namespace

void PresentOnTerminal(PresentedToast& toast, const ContentView& content, const std::string& appId) {
  try {
    const std::string picture = Picture(content, appId);
    std::fputs(picture.c_str(), stderr);
    std::fflush(stderr);

    Presenter& presenter = ThePresenter();
    const Clock::time_point due = Clock::now() + DisplayTime();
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
