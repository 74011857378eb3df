#include "platform/standin/terminal_toast.h"

#include "platform/standin/control.h"
#include "platform/standin/notifications/toast_service.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace standin {
namespace {

using Clock = std::chrono::steady_clock;

// How long a toast stays up on a desktop before it times out.
constexpr std::chrono::milliseconds kDisplayTime{7000};
// At exit, how long a dismissal already on its way is waited for.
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
  const ToastNotification* toast = nullptr; // identity only
  bool gone = false;
};

struct Presenter {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::shared_ptr<Showing>> showing;
  bool ending = false;
  int delivering = 0;
  bool exitHookInstalled = false;
};

// Never destroyed: timers may still wake while the process ends.
Presenter& ThePresenter() {
  static auto* presenter = new Presenter;
  return *presenter;
}

void Forget(Presenter& presenter, const Showing* entry) {
  presenter.showing.erase(
      std::remove_if(presenter.showing.begin(), presenter.showing.end(),
                     [entry](const std::shared_ptr<Showing>& s) { return s.get() == entry; }),
      presenter.showing.end());
}

// Runs at exit before the module's own teardown, which was registered at
// load: from now on no dismissal starts, and one already delivering is
// waited for, with a bound, since it waits for the module's lock and the
// exiting thread might hold that.
void EndPresentation() {
  Presenter& presenter = ThePresenter();
  std::unique_lock<std::mutex> hold(presenter.mutex);
  presenter.ending = true;
  presenter.changed.notify_all();
  presenter.changed.wait_for(hold, kExitGrace, [&presenter] { return presenter.delivering == 0; });
}

void DismissWhenDue(const std::shared_ptr<Showing>& entry, const InterfaceRef<ToastNotification>& toast,
                    Clock::time_point due) {
  Presenter& presenter = ThePresenter();
  {
    std::unique_lock<std::mutex> hold(presenter.mutex);
    const bool goneFirst =
        presenter.changed.wait_until(hold, due, [&] { return entry->gone || presenter.ending; });
    Forget(presenter, entry.get());
    if (goneFirst) {
      return;
    }
    ++presenter.delivering;
  }
  // Without the presenter's mutex: delivery takes the module's lock, and the
  // module holds that lock while it hides toasts.
  toast->Deliver(ToastEvent::Dismissed, winrt_toast::ToastDismissalReason_TimedOut);
  {
    const std::lock_guard<std::mutex> hold(presenter.mutex);
    --presenter.delivering;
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
    auto entry = std::make_shared<Showing>();
    entry->toast = &toast;
    {
      const std::lock_guard<std::mutex> hold(presenter.mutex);
      if (presenter.ending) {
        return;
      }
      if (!presenter.exitHookInstalled) {
        presenter.exitHookInstalled = std::atexit(EndPresentation) == 0;
      }
      presenter.showing.push_back(entry);
    }
    const Clock::time_point due = Clock::now() + DisplayTime();
    const InterfaceRef<ToastNotification> held(&toast);
    // Detached: a toast still up never keeps the process from ending.
    StartPlatformThread([entry, held, due] { DismissWhenDue(entry, held, due); }).detach();
  } catch (const std::exception&) {
    // Without a thread the toast simply stays until it is hidden.
  }
}

void LeftTerminal(const ToastNotification* toast) {
  Presenter& presenter = ThePresenter();
  {
    const std::lock_guard<std::mutex> hold(presenter.mutex);
    for (const std::shared_ptr<Showing>& entry : presenter.showing) {
      if (entry->toast == toast) {
        entry->gone = true;
      }
    }
  }
  presenter.changed.notify_all();
}

} // namespace standin
