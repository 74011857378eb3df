#include "platform/standin/desktop/terminal_toast.h"

#include "platform/standin/control.h"
#include "platform/standin/notifications/toast_service.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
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

struct Showing {
  const ToastNotification* toast = nullptr; // identity
  InterfaceRef<ToastNotification> held;     // until its timer takes it
  bool gone = false;                        // hidden, or took an event
  bool finished = false;                    // its timer has let go of everything
};

struct Timer {
  std::shared_ptr<Showing> showing;
  std::thread thread;
};

struct Presenter {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Timer> timers;
  bool ending = false;
  bool exitHookInstalled = false;
};

// Never destroyed: timers may still wake while the process ends.
Presenter& ThePresenter() {
  static auto* presenter = new Presenter;
  return *presenter;
}

// The threads of finished timers, taken out of the list to be joined
// without the mutex.
std::vector<std::thread> TakeFinished(Presenter& presenter) {
  std::vector<std::thread> finished;
  auto& timers = presenter.timers;
  for (Timer& timer : timers) {
    if (timer.showing->finished) {
      finished.push_back(std::move(timer.thread));
    }
  }
  timers.erase(
      std::remove_if(timers.begin(), timers.end(), [](const Timer& t) { return t.showing->finished; }),
      timers.end());
  return finished;
}

void JoinAll(std::vector<std::thread>& threads) {
  for (std::thread& thread : threads) {
    thread.join();
  }
}

// Runs at exit, before the module's own teardown (registered at load, so it
// runs later): no dismissal starts any more, and the timers are joined so
// that none is still running while the process ends. A timer that is
// delivering waits for the module's lock, which the exiting thread might
// hold, so the wait is bounded and such a timer is left detached.
void EndPresentation() {
  Presenter& presenter = ThePresenter();
  std::vector<std::thread> finished;
  {
    std::unique_lock<std::mutex> hold(presenter.mutex);
    presenter.ending = true;
    presenter.changed.notify_all();
    presenter.changed.wait_for(hold, kExitGrace, [&presenter] {
      return std::all_of(presenter.timers.begin(), presenter.timers.end(),
                         [](const Timer& t) { return t.showing->finished; });
    });
    finished = TakeFinished(presenter);
    for (Timer& timer : presenter.timers) {
      timer.thread.detach();
    }
    presenter.timers.clear();
  }
  JoinAll(finished);
}

void DismissWhenDue(const std::shared_ptr<Showing>& showing, Clock::time_point due) {
  Presenter& presenter = ThePresenter();
  InterfaceRef<ToastNotification> toast;
  bool dueNow = false;
  {
    std::unique_lock<std::mutex> hold(presenter.mutex);
    toast = std::move(showing->held);
    dueNow = !presenter.changed.wait_until(hold, due, [&] { return showing->gone || presenter.ending; });
  }
  // Without the presenter's mutex: delivery takes the module's lock, and the
  // module holds that lock while it hides toasts.
  if (dueNow) {
    toast->Deliver(ToastEvent::Dismissed, winrt_toast::ToastDismissalReason_TimedOut);
  }
  toast.Reset();
  {
    const std::lock_guard<std::mutex> hold(presenter.mutex);
    showing->finished = true;
  }
  presenter.changed.notify_all();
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

void PresentOnTerminal(ToastNotification& toast, const std::string& appId) {
  try {
    const std::string picture = Picture(toast.Content(), appId);
    std::fputs(picture.c_str(), stderr);
    std::fflush(stderr);

    Presenter& presenter = ThePresenter();
    auto showing = std::make_shared<Showing>();
    showing->toast = &toast;
    showing->held = InterfaceRef<ToastNotification>(&toast);
    const Clock::time_point due = Clock::now() + DisplayTime();
    std::vector<std::thread> finished;
    {
      const std::lock_guard<std::mutex> hold(presenter.mutex);
      finished = TakeFinished(presenter);
      if (!presenter.ending) {
        if (!presenter.exitHookInstalled) {
          presenter.exitHookInstalled = std::atexit(EndPresentation) == 0;
        }
        presenter.timers.push_back(
            Timer{showing, StartPlatformThread([showing, due] { DismissWhenDue(showing, due); })});
      }
    }
    JoinAll(finished);
  } catch (const std::exception&) {
    // Without a timer the toast simply stays until it is hidden.
  }
}

void LeftTerminal(const ToastNotification* toast) {
  Presenter& presenter = ThePresenter();
  {
    const std::lock_guard<std::mutex> hold(presenter.mutex);
    for (const Timer& timer : presenter.timers) {
      if (timer.showing->toast == toast) {
        timer.showing->gone = true;
      }
    }
  }
  presenter.changed.notify_all();
}

} // namespace standin
