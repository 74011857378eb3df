#include "platform/standin/desktop/desktop_notifications.h"

#include "platform/interface_ref.h"
#include "platform/standin/apartment.h"
#include "platform/standin/desktop/session_bus.h"
#include "platform/standin/shortcut_names.h"
#include "platform/standin/utf8.h"
#include "platform/winrt_notifications.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace standin {
namespace {

// The protocol's close reasons.
constexpr std::uint32_t kClosedExpired = 1;
constexpr std::uint32_t kClosedByUser = 2;
constexpr std::uint32_t kClosedByCall = 3;

// How long Show waits for the server's answer, unless set otherwise.
constexpr std::chrono::milliseconds kDefaultShowWait{10'000};
// At exit, how long the delivering thread is given to finish an event.
constexpr std::chrono::milliseconds kExitGrace{2000};

constexpr char kDefaultAction[] = "default";

// A toast that the server holds, by the server's unique name and its id:
// a restarted server counts its ids anew.
struct OnServer {
  InterfaceRef<PresentedToast> toast;
  std::string server;
  std::uint32_t id = 0;
  bool activated = false; // the close that follows is no second event
};

struct Delivery {
  InterfaceRef<PresentedToast> toast;
  ToastEvent event = ToastEvent::Activated;
  INT32 detail = 0;
};

// One Show waiting for the server's answer. The answer and the end of the
// wait both come on the bus thread, so whichever is first decides.
struct PendingShow {
  std::mutex mutex;
  std::condition_variable answered;
  bool done = false;
  BusReply reply;
};

struct Desktop {
  std::mutex mutex;
  std::condition_variable changed;
  std::shared_ptr<SessionBus> bus; // null once ended
  bool bodyMarkup = false;         // the server reads the body as markup
  std::vector<OnServer> shown;
  std::vector<std::shared_ptr<PendingShow>> pending;
  std::deque<Delivery> queue;
  std::thread deliverer;
  bool ending = false;
  bool delivererDone = false;
  std::chrono::milliseconds showWait = kDefaultShowWait;
};

// Never destroyed: the module's teardown at exit still hides toasts here.
Desktop& TheDesktop() {
  static auto* desktop = new Desktop;
  return *desktop;
}

// False when the Show was decided before.
bool Complete(PendingShow& pending, const BusReply& reply) {
  {
    const std::lock_guard<std::mutex> hold(pending.mutex);
    if (pending.done) {
      return false;
    }
    pending.done = true;
    pending.reply = reply;
  }
  pending.answered.notify_all();
  return true;
}

// Under the desktop's mutex.
void Queue(Desktop& desktop, InterfaceRef<PresentedToast> toast, ToastEvent event, INT32 detail) {
  desktop.queue.push_back(Delivery{std::move(toast), event, detail});
  desktop.changed.notify_all();
}

void DeliverEvents() {
  Desktop& desktop = TheDesktop();
  for (;;) {
    Delivery next;
    {
      std::unique_lock<std::mutex> hold(desktop.mutex);
      desktop.changed.wait(hold, [&desktop] { return desktop.ending || !desktop.queue.empty(); });
      if (desktop.ending) {
        break;
      }
      next = std::move(desktop.queue.front());
      desktop.queue.pop_front();
    }
    // Without the mutex: the toast's handlers take the module's lock.
    next.toast->Deliver(next.event, next.detail);
  }
  // Undelivered events, released after the mutex, at the end, as in
  // OnNotificationClosed.
  std::deque<Delivery> dropped;
  {
    const std::lock_guard<std::mutex> hold(desktop.mutex);
    dropped.swap(desktop.queue);
    desktop.delivererDone = true;
  }
  desktop.changed.notify_all();
}

INT32 DismissalReason(std::uint32_t closeReason) {
  switch (closeReason) {
  case kClosedExpired:
    return winrt_toast::ToastDismissalReason_TimedOut;
  case kClosedByCall:
    return winrt_toast::ToastDismissalReason_ApplicationHidden;
  case kClosedByUser:
  default:
    // Undefined reasons: the toast went away, and not through the program.
    return winrt_toast::ToastDismissalReason_UserCanceled;
  }
}

// The bus thread's part: it only looks up and queues, never waits.
void OnActionInvoked(const std::string& sender, std::uint32_t id, const std::string& key) {
  if (key != kDefaultAction) {
    return;
  }
  Desktop& desktop = TheDesktop();
  std::shared_ptr<SessionBus> bus;
  {
    const std::lock_guard<std::mutex> hold(desktop.mutex);
    for (OnServer& each : desktop.shown) {
      if (each.id == id && each.server == sender && !each.activated) {
        each.activated = true;
        Queue(desktop, each.toast, ToastEvent::Activated, 0);
        bus = desktop.bus;
        break;
      }
    }
  }
  // An activated toast leaves the screen, as on Windows; not every server
  // takes it down by itself.
  if (bus) {
    bus->CloseNotification(id);
  }
}

void OnNotificationClosed(const std::string& sender, std::uint32_t id, std::uint32_t reason) {
  Desktop& desktop = TheDesktop();
  // Released after the mutex, at the end: the last reference to a toast
  // may end it, and its end releases the module's handlers.
  std::vector<OnServer> gone;
  {
    const std::lock_guard<std::mutex> hold(desktop.mutex);
    const auto found = std::find_if(desktop.shown.begin(), desktop.shown.end(), [&](const OnServer& each) {
      return each.id == id && each.server == sender;
    });
    if (found == desktop.shown.end()) {
      return; // not ours, or closed before
    }
    if (!found->activated) {
      Queue(desktop, found->toast, ToastEvent::Dismissed, DismissalReason(reason));
    }
    gone.push_back(std::move(*found));
    desktop.shown.erase(found);
  }
}

// A server that leaves the bus takes its toasts along, without a close.
void OnServerChanged(const std::string& oldOwner, const std::string& /*newOwner*/) {
  if (oldOwner.empty()) {
    return;
  }
  Desktop& desktop = TheDesktop();
  // Released after the mutex, at the end, as in OnNotificationClosed.
  std::vector<OnServer> gone;
  {
    const std::lock_guard<std::mutex> hold(desktop.mutex);
    for (auto it = desktop.shown.begin(); it != desktop.shown.end();) {
      if (it->server == oldOwner) {
        if (!it->activated) {
          Queue(desktop, it->toast, ToastEvent::Failed, kNoNotificationServer);
        }
        gone.push_back(std::move(*it));
        it = desktop.shown.erase(it);
      } else {
        ++it;
      }
    }
  }
}

// Runs at exit, before the module's own teardown (registered at load, so
// it runs later): the bus ends, Shows still waiting are answered, and the
// delivering thread is joined, or left detached when it is stuck behind
// the module's lock, which the exiting thread might hold.
void EndDesktop() {
  Desktop& desktop = TheDesktop();
  std::shared_ptr<SessionBus> bus;
  std::vector<std::shared_ptr<PendingShow>> pending;
  // The toasts still up, released after the mutex, at the end, as in
  // OnNotificationClosed.
  std::vector<OnServer> shown;
  std::thread deliverer;
  bool finished = false;
  {
    std::unique_lock<std::mutex> hold(desktop.mutex);
    bus.swap(desktop.bus);
    pending.swap(desktop.pending);
    shown.swap(desktop.shown);
    desktop.ending = true;
    desktop.changed.notify_all();
    finished = desktop.changed.wait_for(hold, kExitGrace, [&desktop] { return desktop.delivererDone; });
    deliverer = std::move(desktop.deliverer);
  }
  if (deliverer.joinable()) {
    if (finished) {
      deliverer.join();
    } else {
      deliverer.detach();
    }
  }
  bus.reset();
  for (const auto& each : pending) {
    BusReply ended;
    ended.errorName = "org.freedesktop.DBus.Error.Disconnected";
    Complete(*each, ended);
  }
}

std::string EscapeMarkup(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    default:
      out += c;
    }
  }
  return out;
}

// The shortcut's name, which the program's user knows it by.
std::string AppNameFor(const std::string& appId) {
  std::string name = ShortcutNameFor(appId);
  return name.empty() ? appId : name;
}

HRESULT ResultOf(const BusReply& reply) {
  if (reply.ok) {
    return S_OK;
  }
  if (MeansTimeout(reply.errorName)) {
    return kNotificationServerTimedOut;
  }
  return MeansNoServer(reply.errorName) ? kNoNotificationServer : kNotificationRefused;
}

// The Notify call for the toast: its first text as the summary, the second
// as the body, its image as the image-path hint, one default action.
NotifyCall CallFor(const ContentView& content, const std::string& appId) {
  NotifyCall call;
  call.appName = AppNameFor(appId);
  if (!content.texts.empty()) {
    call.summary = Narrow(content.texts[0].data(), content.texts[0].size());
  }
  if (content.texts.size() > 1) {
    call.body = Narrow(content.texts[1].data(), content.texts[1].size());
  }
  if (!content.image.empty()) {
    call.hints["image-path"] = Narrow(content.image.data(), content.image.size());
  }
  call.actions = {kDefaultAction, "Open"};
  call.expireTimeout = -1;
  return call;
}

// Under the desktop's mutex: the server shows a toast under `id`. A toast
// that it showed under the same id before is no longer its own: the
// server counted its ids anew (restarted, or forgot it) and that toast
// went with the rest of what it forgot. Returned, to be released after
// the mutex.
std::vector<OnServer> ForgetReusedId(Desktop& desktop, const std::string& server, std::uint32_t id) {
  std::vector<OnServer> gone;
  const auto found = std::find_if(desktop.shown.begin(), desktop.shown.end(), [&](const OnServer& each) {
    return each.id == id && each.server == server;
  });
  if (found != desktop.shown.end()) {
    if (!found->activated) {
      Queue(desktop, found->toast, ToastEvent::Failed, kNoNotificationServer);
    }
    gone.push_back(std::move(*found));
    desktop.shown.erase(found);
  }
  return gone;
}

// On the bus thread, with Notify's answer: the toast is recorded as on the
// server before any later signal of the server is looked at. An answer
// that comes after the Show was decided, or that the Show cannot succeed
// with, may still name a toast the server put up: it is closed again,
// since the host was told that it failed.
void OnNotifyAnswered(PendingShow& pending, const InterfaceRef<PresentedToast>& toast,
                      const std::weak_ptr<SessionBus>& weakBus, const BusReply& reply) {
  Desktop& desktop = TheDesktop();
  std::vector<OnServer> gone;
  bool stray = false;
  {
    const std::lock_guard<std::mutex> hold(desktop.mutex);
    if (reply.id != 0) {
      gone = ForgetReusedId(desktop, reply.sender, reply.id);
    }
    const bool decided = !Complete(pending, reply);
    if (reply.ok && !decided) {
      desktop.shown.push_back(OnServer{toast, reply.sender, reply.id, false});
    } else {
      stray = reply.id != 0;
    }
  }
  if (stray) {
    if (const auto live = weakBus.lock()) {
      live->CloseNotification(reply.id);
    }
  }
}

} // namespace

bool OpenDesktopNotifications(std::string& description) {
  std::string why;
  std::shared_ptr<SessionBus> bus = SessionBus::Open(why);
  if (!bus) {
    description = "no session bus (" + why + ")";
    return false;
  }
  NotificationSignals signals;
  signals.actionInvoked = OnActionInvoked;
  signals.notificationClosed = OnNotificationClosed;
  signals.serverChanged = OnServerChanged;
  if (!bus->Subscribe(std::move(signals))) {
    description = "the session bus refused to pass on the notification signals";
    return false;
  }
  if (!bus->NameHasOwner(kNotificationsName) && !bus->IsActivatable(kNotificationsName)) {
    description = "no notification server on the session bus";
    return false;
  }
  const auto server = bus->GetServerInformation();
  description = server ? server->name + " " + server->version + " on the session bus"
                       : std::string("the notification server on the session bus");
  bool bodyMarkup = false;
  for (const std::string& capability : bus->GetCapabilities()) {
    bodyMarkup = bodyMarkup || capability == "body-markup";
  }

  Desktop& desktop = TheDesktop();
  {
    const std::lock_guard<std::mutex> hold(desktop.mutex);
    desktop.bus = std::move(bus);
    desktop.bodyMarkup = bodyMarkup;
    desktop.deliverer = StartPlatformThread(DeliverEvents);
  }
  static_cast<void>(std::atexit(EndDesktop));
  return true;
}

HRESULT ShowOnDesktop(PresentedToast& toast, const ContentView& content, const std::string& appId) {
  NotifyCall call;
  try {
    call = CallFor(content, appId);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  Desktop& desktop = TheDesktop();
  std::shared_ptr<SessionBus> bus;
  std::chrono::milliseconds showWait{};
  auto pending = std::make_shared<PendingShow>();
  {
    const std::lock_guard<std::mutex> hold(desktop.mutex);
    bus = desktop.bus;
    showWait = desktop.showWait;
    if (!bus) {
      return kNoNotificationServer;
    }
    if (desktop.bodyMarkup) {
      call.body = EscapeMarkup(call.body);
    }
    desktop.pending.push_back(pending);
  }
  bus->Notify(std::move(call), [pending, held = InterfaceRef<PresentedToast>(&toast),
                                weakBus = std::weak_ptr<SessionBus>(bus)](const BusReply& reply) {
    OnNotifyAnswered(*pending, held, weakBus, reply);
  });
  // The one decision of how long the answer is waited for, on the bus
  // thread like the answer itself.
  BusReply unanswered;
  unanswered.errorName = "org.freedesktop.DBus.Error.NoReply";
  unanswered.errorMessage = "the notification server did not answer in time";
  if (!bus->PostAfter(showWait, [pending, unanswered] { Complete(*pending, unanswered); })) {
    Complete(*pending, unanswered);
  }
  BusReply reply;
  {
    std::unique_lock<std::mutex> hold(pending->mutex);
    pending->answered.wait(hold, [&pending] { return pending->done; });
    reply = pending->reply;
  }
  {
    const std::lock_guard<std::mutex> hold(desktop.mutex);
    desktop.pending.erase(std::remove(desktop.pending.begin(), desktop.pending.end(), pending),
                          desktop.pending.end());
  }
  return ResultOf(reply);
}

void HideFromDesktop(const PresentedToast* toast) {
  Desktop& desktop = TheDesktop();
  std::shared_ptr<SessionBus> bus;
  std::vector<std::uint32_t> ids;
  {
    const std::lock_guard<std::mutex> hold(desktop.mutex);
    bus = desktop.bus;
    for (const OnServer& each : desktop.shown) {
      if (each.toast.Get() == toast) {
        ids.push_back(each.id);
      }
    }
  }
  // Not waited for: the module may hold its lock here, and the server's
  // close comes back later as the toast's Dismissed event.
  if (bus) {
    for (const std::uint32_t id : ids) {
      bus->CloseNotification(id);
    }
  }
}

void SetShowAnswerWait(std::chrono::milliseconds wait) {
  Desktop& desktop = TheDesktop();
  const std::lock_guard<std::mutex> hold(desktop.mutex);
  desktop.showWait = wait;
}

std::uint64_t IgnoredDesktopSignals() {
  Desktop& desktop = TheDesktop();
  const std::lock_guard<std::mutex> hold(desktop.mutex);
  return desktop.bus ? desktop.bus->MalformedSignals() : 0;
}

} // namespace standin
