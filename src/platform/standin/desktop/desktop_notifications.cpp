#include "platform/standin/desktop/desktop_notifications.h"

#include "platform/interface_ref.h"
#include "platform/standin/apartment.h"
#include "platform/standin/desktop/call_hints.h"
#include "platform/standin/desktop/display_time.h"
#include "platform/standin/desktop/image_path.h"
#include "platform/standin/desktop/progress_call.h"
#include "platform/standin/desktop/session_bus.h"
#include "platform/standin/desktop/shown_labels.h"
#include "platform/standin/module_singleton.h"
#include "platform/standin/originated_error.h"
#include "platform/standin/shortcut_names.h"
#include "platform/standin/utf8.h"
#include "platform/standin/xml_escape.h"
#include "platform/toast_capabilities.h"
#include "platform/winrt_notifications.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace standin {
namespace {

// The protocol's close reasons.
constexpr std::uint32_t kClosedExpired = 1;
constexpr std::uint32_t kClosedByUser = 2;
constexpr std::uint32_t kClosedByCall = 3;

// The dismissal reason of a close whose reason the server did not tell.
constexpr INT32 kDismissalNotTold = -1;

// HRESULT_FROM_WIN32(ERROR_LOCK_VIOLATION): the words' code when another
// process held the file of shown labels.
constexpr HRESULT kLabelsFileLocked = static_cast<HRESULT>(0x80070021u);

// How long Show waits for the server's answer, unless set otherwise.
constexpr std::chrono::milliseconds kDefaultShowWait{10'000};

constexpr char kDefaultAction[] = "default";
// The action whose label a server with the "inline-reply" capability shows
// as the toast's reply field's submit button, not as a button of its own.
constexpr char kReplyAction[] = "inline-reply";

// A toast that the server holds, by the server's unique name and its id:
// a restarted server counts its ids anew.
struct OnServer {
  InterfaceRef<PresentedToast> toast;
  std::string server;
  std::uint32_t id = 0;
  bool activated = false; // the close that follows is no second event
  // What replaces it: a toast of the same program with the same tag and group.
  std::string appId;
  WideString tag;
  WideString group;
  // Each action key's activation arguments.
  std::map<std::string, WideString> actions;
  // The reply field's: the text box the reply is the value of (empty: the
  // toast has no reply field), and the activation's arguments.
  WideString replyInputId;
  WideString replyArguments;
  // A toast with a progress bar: its call without the progress, which each
  // update sends again. At most one update is in flight (`updating`); the
  // latest of those that came meanwhile waits for its answer.
  std::optional<ProgressCall> progress;
  bool updating = false;
  std::optional<ContentView::Progress> nextUpdate;
};

struct Delivery {
  InterfaceRef<PresentedToast> toast;
  ToastEvent event = ToastEvent::Activated;
  INT32 detail = 0;
  WideString arguments; // of an activation
  InputValues inputs;   // of an activation: what the user entered
};

// One Show waiting for the server's answer. The answer (on the bus's
// connection thread) and the end of the wait (on the Show's thread) each decide under the mutex,
// so whichever is first decides.
struct PendingShow {
  std::mutex mutex;
  std::condition_variable answered;
  bool done = false;
  BusReply reply;
};

struct Desktop {
  std::mutex mutex;
  std::shared_ptr<SessionBus> bus; // null once ended
  std::string busId;               // a unique name names a server on this bus alone
  bool bodyMarkup = false;         // the server reads the body as markup
  bool actions = false;            // the server shows actions beside the default one
  bool inlineReply = false;        // the server shows a reply field ("inline-reply")
  std::vector<OnServer> shown;
  // Tagged toasts (by server and id) that closed, whose labels are still
  // to leave the file.
  std::vector<std::pair<std::string, std::uint32_t>> forgetting;
  std::vector<std::shared_ptr<PendingShow>> pending;
  std::chrono::milliseconds showWait = kDefaultShowWait;
  std::string unavailable; // why there is no bus, when opening it failed
};

// Outlives the module's teardown, which still hides toasts here; the bus
// and its threads end at EndDesktop first (at exit, or at the unload of a
// module that asked for the notification setting but showed no toast).
Desktop& TheDesktop() { return ModuleSingleton<Desktop>(); }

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

// How the file of shown labels names the server `name` on the bus
// `busId`: a unique name alone might be another bus's. Empty when either
// is unknown, and nothing is kept.
std::string ServerKey(const std::string& busId, const std::string& name) {
  if (busId.empty() || name.empty()) {
    return {};
  }
  std::string key = busId;
  key.append(" ").append(name);
  return key;
}

// Under the desktop's mutex, from a callback of the bus: the event goes to
// the toast's handlers on the delivery thread, since they take the
// module's lock.
void Queue(Desktop& desktop, InterfaceRef<PresentedToast> toast, ToastEvent event, INT32 detail,
           WideString arguments = {}, InputValues inputs = {}) {
  if (!desktop.bus) {
    return; // ended: `shown` is empty, and no event is due
  }
  desktop.bus->Deliver(
      [delivery = Delivery{std::move(toast), event, detail, std::move(arguments), std::move(inputs)}] {
        if (delivery.event == ToastEvent::Activated) {
          delivery.toast->DeliverActivation(delivery.arguments, delivery.inputs);
        } else {
          delivery.toast->Deliver(delivery.event, delivery.detail);
        }
      });
}

INT32 DismissalReason(std::uint32_t closeReason) {
  switch (closeReason) {
  case kClosedExpired:
    return winrt_toast::ToastDismissalReason_TimedOut;
  case kClosedByUser:
    return winrt_toast::ToastDismissalReason_UserCanceled;
  case kClosedByCall:
    return winrt_toast::ToastDismissalReason_ApplicationHidden;
  default:
    // Reason 4 ("undefined") and any other: the server told none.
    return kDismissalNotTold;
  }
}

// What a signal makes of the toast it names: an activation with these
// arguments and inputs, or none when the signal is not the toast's.
struct Activation {
  WideString arguments;
  InputValues inputs;
};
using ActivationOf = std::optional<Activation> (*)(const OnServer& toast, const std::string& told);

// The callbacks of the bus, on its connection thread: they only look up
// and hand on (session_bus.h). They take no reference to the bus, whose
// end would then come from its own thread; the bus lives while they run.
// The toast the server shows under `id`, once, activated as `activation`
// tells from what the signal told.
void Activate(const std::string& sender, std::uint32_t id, const std::string& told, ActivationOf activation) {
  Desktop& desktop = TheDesktop();
  SessionBus* bus = nullptr;
  {
    const std::lock_guard<std::mutex> hold(desktop.mutex);
    for (OnServer& each : desktop.shown) {
      if (each.id == id && each.server == sender && !each.activated) {
        std::optional<Activation> activated = activation(each, told);
        if (!activated) {
          break;
        }
        each.activated = true;
        Queue(desktop, each.toast, ToastEvent::Activated, 0, std::move(activated->arguments),
              std::move(activated->inputs));
        bus = desktop.bus.get();
        break;
      }
    }
  }
  // An activated toast leaves the screen, as on Windows; not every server
  // takes it down by itself.
  if (bus != nullptr) {
    bus->CloseNotification(id);
  }
}

void OnActionInvoked(const std::string& sender, std::uint32_t id, const std::string& key) {
  Activate(sender, id, key, [](const OnServer& toast, const std::string& told) -> std::optional<Activation> {
    // A key the toast never offered is not its action.
    const auto action = toast.actions.find(told);
    if (action == toast.actions.end()) {
      return std::nullopt;
    }
    return Activation{action->second, {}};
  });
}

// The reply typed in the toast's reply field: an activation with the
// reply button's arguments and the text as the text box's value. Text
// from the bus is UTF-8 by the protocol; anything else is shown with
// U+FFFD, as the server's other words are.
void OnNotificationReplied(const std::string& sender, std::uint32_t id, const std::string& text) {
  Activate(sender, id, text, [](const OnServer& toast, const std::string& told) -> std::optional<Activation> {
    if (toast.replyInputId.empty()) {
      return std::nullopt; // it has no reply field
    }
    return Activation{toast.replyArguments, {{toast.replyInputId, Widen(told)}}};
  });
}

// Under the desktop's mutex.
std::vector<OnServer>::iterator FindShown(Desktop& desktop, const std::string& server, std::uint32_t id) {
  return std::find_if(desktop.shown.begin(), desktop.shown.end(),
                      [&](const OnServer& each) { return each.id == id && each.server == server; });
}

// Under the desktop's mutex, from a callback of the bus: a later process
// finds the tagged toast under `id` no more. The file is shared with the
// user's other processes, whose hold on its lock must not stop the bus's
// reading: it is changed on the delivery thread, before the close's event, so
// that a host that hears it (and may exit) finds the file changed. Until
// then the id is in `forgetting`, so that a removal that sees it
// neither in `shown` nor there never closes it again.
void QueueForget(Desktop& desktop, const std::string& server, std::uint32_t id) {
  const std::string labelled = ServerKey(desktop.busId, server);
  if (!desktop.bus || labelled.empty()) {
    return;
  }
  desktop.forgetting.emplace_back(server, id);
  desktop.bus->Deliver([labelled, server, id] {
    ForgetShownLabel(labelled, id);
    Desktop& after = TheDesktop();
    const std::lock_guard<std::mutex> hold(after.mutex);
    const auto found = std::find(after.forgetting.begin(), after.forgetting.end(), std::pair{server, id});
    if (found != after.forgetting.end()) {
      after.forgetting.erase(found);
    }
  });
}

void OnNotificationClosed(const std::string& sender, std::uint32_t id, std::uint32_t reason) {
  Desktop& desktop = TheDesktop();
  // Released after the mutex, at the end: the last reference to a toast
  // may end it, and its end releases the module's handlers.
  std::vector<OnServer> gone;
  {
    const std::lock_guard<std::mutex> hold(desktop.mutex);
    const auto found = FindShown(desktop, sender, id);
    if (found == desktop.shown.end()) {
      return; // not ours, or closed before
    }
    if (!found->tag.empty()) {
      QueueForget(desktop, sender, id);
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
// it runs later): Shows still waiting are answered and the bus ends; a
// thread of its own that is stuck behind the module's lock, which the
// exiting thread might hold, is left behind (SessionBus's end).
void EndDesktop() {
  Desktop& desktop = TheDesktop();
  std::shared_ptr<SessionBus> bus;
  std::vector<std::shared_ptr<PendingShow>> pending;
  // The toasts still up, released after the mutex, at the end, as in
  // OnNotificationClosed.
  std::vector<OnServer> shown;
  {
    const std::lock_guard<std::mutex> hold(desktop.mutex);
    bus.swap(desktop.bus);
    pending.swap(desktop.pending);
    shown.swap(desktop.shown);
  }
  for (const auto& each : pending) {
    BusReply ended;
    ended.errorName = "org.freedesktop.DBus.Error.Disconnected";
    Complete(*each, ended);
  }
  bus.reset();
}

// The name the program's user knows it by: its registered display name,
// else its shortcut's.
std::string AppNameFor(const std::string& appId) {
  std::string name = RegisteredDisplayName(appId);
  if (name.empty()) {
    name = ShortcutNameFor(appId);
  }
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

// Words for a failed call, which its caller finds in its thread's error
// object beside the code; none for no text.
void OriginateText(HRESULT result, const std::string& text) noexcept {
  if (text.empty()) {
    return;
  }
  try {
    OriginateError(result, Widen(text));
  } catch (const std::bad_alloc&) {
    // The caller gets the code alone.
  }
}

// The bus's words for a failed call: "NAME: MESSAGE".
void OriginateBusError(HRESULT result, const BusReply& reply) noexcept {
  try {
    OriginateText(result,
                  reply.errorMessage.empty() ? reply.errorName : reply.errorName + ": " + reply.errorMessage);
  } catch (const std::bad_alloc&) {
    // The caller gets the code alone.
  }
}

// A file:// URI of an absolute path, what a URI cannot hold as it stands
// percent-encoded.
std::string FileUri(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const char c : path) {
    const auto unit = static_cast<unsigned char>(c);
    const bool plain = (unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z') ||
                       (unit >= '0' && unit <= '9') ||
                       std::string_view("/-._~!$&'()*+,;=:@").find(c) != std::string_view::npos;
    if (plain) {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[unit >> 4];
      uri += kHex[unit & 0xF];
    }
  }
  return uri;
}

// A picture's image-path hint or app_icon: a file:// URI of the image's
// absolute path, or the icon theme's name it stands for.
std::string ImageUri(const WideString& source) {
  if (std::optional<std::string> name = ImageIconName(source)) {
    return *std::move(name);
  }
  const std::optional<std::string> path = ImageFilePath(source);
  // An icon name, or another scheme: as it stands.
  return path ? FileUri(*path) : Narrow(source);
}

// A button's action key: its arguments where they make one, else its
// place. The reply field's key is never a button's, which a server would
// take for the reply field.
std::string ActionKey(const WideString& arguments, std::size_t index,
                      const std::map<std::string, WideString>& taken) {
  std::string key = Narrow(arguments);
  if (key.empty() || key == kReplyAction || taken.count(key) != 0) {
    key = "button-" + std::to_string(index + 1);
  }
  return key;
}

// Milliseconds until the expiration (never 0 there), 0 ("never") for a
// toast that stays until the user acts, else the long time or the
// server's default (-1): the order the terminal's timer keeps too.
std::int32_t ExpireTimeout(const ContentView& content) {
  if (content.expiresAt != 0) {
    // The time the host gave, as the server counts from its showing; an
    // expiration set in the past counts from now.
    if (content.expiresAfterMs > 0) {
      return static_cast<std::int32_t>(std::min<INT64>(content.expiresAfterMs, kLongestDisplayTime.count()));
    }
    return MillisecondsUntilExpiry(content);
  }
  if (StaysUntilTheUserActs(content)) {
    return 0;
  }
  return content.duration == u"long" ? static_cast<std::int32_t>(kLongDisplayTime.count()) : -1;
}

// What the server offers beyond the protocol's core, as it said at the
// last GetCapabilities.
struct ServerFeatures {
  bool bodyMarkup = false;
  bool actions = false;
  bool inlineReply = false;
};

ServerFeatures FeaturesOf(const std::vector<std::string>& capabilities) {
  ServerFeatures features;
  for (const std::string& capability : capabilities) {
    features.bodyMarkup = features.bodyMarkup || capability == "body-markup";
    features.actions = features.actions || capability == "actions";
    features.inlineReply = features.inlineReply || capability == kReplyAction;
  }
  return features;
}

struct Prepared {
  NotifyCall call;
  std::map<std::string, WideString> actions; // key to arguments
  WideString replyInputId;                   // empty: no reply field
  WideString replyArguments;
};

// The icon that the host registered for its identity, as app_icon: a path
// as a file:// URI, anything else (an icon name, a URI) as it stands.
std::string AppIconFor(const std::string& appId) {
  const std::string icon = RegisteredIcon(appId);
  return !icon.empty() && icon[0] == '/' ? FileUri(icon) : icon;
}

// The reply field, on a server that shows one: the toast's first text box,
// submitted by the button that sits beside it, else by its first button,
// which are then no buttons of their own. Its label names the submit
// button (else the box's title, else "Reply"); the other inputs are left
// out. Returns the index of the submit button among the actions, or none.
std::optional<std::size_t> AddReplyField(const ContentView& content, Prepared& prepared) {
  const auto box = std::find_if(content.inputs.begin(), content.inputs.end(),
                                [](const ContentView::Input& each) { return each.type == u"text"; });
  if (box == content.inputs.end()) {
    return std::nullopt;
  }
  std::optional<std::size_t> submit;
  for (std::size_t index = 0; index < content.actions.size() && !submit; ++index) {
    if (content.actions[index].inputId == box->id) {
      submit = index;
    }
  }
  if (!submit && !content.actions.empty()) {
    submit = 0;
  }
  NotifyCall& call = prepared.call;
  const WideString& label = submit ? content.actions[*submit].label : box->title;
  call.actions.emplace_back(kReplyAction);
  call.actions.push_back(label.empty() ? std::string("Reply") : Narrow(label));
  if (!box->placeholder.empty()) {
    call.hints["x-kde-reply-placeholder-text"] = Narrow(box->placeholder);
  }
  if (submit && !content.actions[*submit].label.empty()) {
    call.hints["x-kde-reply-submit-button-text"] = Narrow(content.actions[*submit].label);
  }
  prepared.replyInputId = box->id;
  prepared.replyArguments = submit ? content.actions[*submit].arguments : content.launch;
  return submit;
}

// The Notify call for the toast: its first text as the summary, the second
// as the body (the attribution below it), the identity's registered icon
// (or the toast's app logo) as app_icon and the toast's image (else its
// hero) as the image-path hint (a server that shows one picture shows the
// image, one that shows two shows the icon beside it), the default action
// for a click on it (unless the host wants none), where the server shows
// one the reply field, and where the server shows them one action per
// button; the priority (else the scenario) as urgency, silence, the
// expiration, transience, the category, the identity's desktop file and
// the process as their hints, and last the host's own hints, which take
// the place of those of the same name.
Prepared CallFor(const ContentView& content, const std::string& appId, const ServerFeatures& server) {
  Prepared prepared;
  NotifyCall& call = prepared.call;
  call.appName = AppNameFor(appId);
  // The toast's own logo wins over the identity's.
  call.appIcon = content.appLogo.empty() ? AppIconFor(appId) : ImageUri(content.appLogo);
  if (!content.texts.empty()) {
    call.summary = Narrow(content.texts[0]);
  }
  if (content.texts.size() > 1) {
    call.body = Narrow(content.texts[1]);
  }
  if (!content.attribution.empty()) {
    call.body += (call.body.empty() ? "" : "\n") + Narrow(content.attribution);
  }
  // One picture there: the toast's image, else its hero.
  const WideString& picture = content.image.empty() ? content.heroImage : content.image;
  if (!picture.empty()) {
    call.hints["image-path"] = ImageUri(picture);
  }
  if (!content.noDefaultAction) {
    call.actions = {kDefaultAction, "Open"};
    prepared.actions[kDefaultAction] = content.launch;
  }
  const std::optional<std::size_t> submit =
      server.inlineReply ? AddReplyField(content, prepared) : std::nullopt;
  // Without the capability a server shows no buttons; the click stays.
  if (server.actions) {
    for (std::size_t index = 0; index < content.actions.size(); ++index) {
      if (submit == index) {
        continue; // the reply field's
      }
      const std::string key = ActionKey(content.actions[index].arguments, index, prepared.actions);
      prepared.actions[key] = content.actions[index].arguments;
      call.actions.push_back(key);
      call.actions.push_back(Narrow(content.actions[index].label));
    }
  }
  // A priority the host chose wins over the scenario's.
  const bool reminder = content.scenario == u"reminder";
  if (content.lowPriority) {
    call.byteHints["urgency"] = 0;
  } else if (content.highPriority || content.scenario == u"urgent" || content.scenario == u"alarm") {
    call.byteHints["urgency"] = 2; // critical: not expired by the server
  } else if (reminder) {
    call.byteHints["urgency"] = 1;
  }
  if (reminder) {
    call.booleanHints["resident"] = true; // stays until the user acts
  }
  if (content.silent) {
    call.booleanHints["suppress-sound"] = true;
  }
  // Not to be kept: the server leaves it out of its history.
  if (content.expiresOnReboot) {
    call.booleanHints["transient"] = true;
  }
  if (!content.category.empty()) {
    call.hints["category"] = Narrow(content.category);
  }
  const std::string desktopEntry = DesktopEntryFor(appId);
  if (!desktopEntry.empty()) {
    call.hints["desktop-entry"] = desktopEntry;
  }
  call.expireTimeout = ExpireTimeout(content);
  // As libnotify sends it: servers find the program's window by it.
  call.numberHints["sender-pid"] = static_cast<std::int64_t>(getpid());
  ApplyHostHints(call, content.hints);
  return prepared;
}

// Under the desktop's mutex: the server shows a toast under `id`. A toast
// that it showed under the same id before is no longer its own: the
// server counted its ids anew (restarted, or forgot it) and that toast
// went with the rest of what it forgot, or, when the call asked for it,
// the server replaced that toast in place, sending no close for it, and it
// is gone without an event. Returned, to be released after the mutex.
std::vector<OnServer> ForgetReusedId(Desktop& desktop, const std::string& server, std::uint32_t id,
                                     bool replaced) {
  std::vector<OnServer> gone;
  const auto found = FindShown(desktop, server, id);
  if (found != desktop.shown.end()) {
    if (!found->activated && !replaced) {
      Queue(desktop, found->toast, ToastEvent::Failed, kNoNotificationServer);
    }
    gone.push_back(std::move(*found));
    desktop.shown.erase(found);
  }
  return gone;
}

// A callback of the bus, with Notify's answer: the toast is recorded as on the
// server before any later signal of the server is looked at. An answer
// that comes after the Show was decided, or that the Show cannot succeed
// with, may still name a toast the server put up: it is closed again,
// since the host was told that it failed. A server need not replace the
// toast that the call named: one that answers with another id left the
// older toast up, which is closed and, like one replaced in place, heard
// of no more. `bus` is the one that runs this (no reference taken, as in
// OnActionInvoked).
void OnNotifyAnswered(PendingShow& pending, OnServer entry, std::uint32_t replacesId, SessionBus& bus,
                      const BusReply& reply) {
  Desktop& desktop = TheDesktop();
  // Released after the mutex, at the end, as in OnNotificationClosed.
  std::vector<OnServer> gone;
  std::vector<std::uint32_t> closed;
  {
    const std::lock_guard<std::mutex> hold(desktop.mutex);
    if (reply.id != 0) {
      gone = ForgetReusedId(desktop, reply.sender, reply.id, reply.id == replacesId);
    }
    const bool decided = !Complete(pending, reply);
    if (reply.ok && !decided) {
      if (replacesId != 0 && reply.id != replacesId) {
        std::vector<OnServer> older = ForgetReusedId(desktop, reply.sender, replacesId, true);
        std::move(older.begin(), older.end(), std::back_inserter(gone));
        closed.push_back(replacesId);
      }
      entry.server = reply.sender;
      entry.id = reply.id;
      desktop.shown.push_back(std::move(entry));
    } else if (reply.id != 0) {
      closed.push_back(reply.id);
    }
  }
  for (const std::uint32_t id : closed) {
    bus.CloseNotification(id);
  }
}

// On the showing thread, once the server showed the tagged toast under
// `id`: a later process replaces or removes it by its labels. A close that
// came meanwhile found no label to take out, and it leaves here. Without
// the file (another process held it) the toast is shown all the same, and
// only a later process misses it.
void RecordLabels(Desktop& desktop, const PresentedToast& toast, const ContentView& content,
                  const std::string& appId, const std::string& busId, const std::string& storedCall,
                  const BusReply& reply) {
  const std::string labelled = ServerKey(busId, reply.sender);
  if (content.tag.empty() || labelled.empty() ||
      !RecordShownLabel(labelled, ShownLabel{appId, ExactLabel(content.tag), ExactLabel(content.group),
                                             reply.id, storedCall})) {
    return;
  }
  bool up = false;
  {
    const std::lock_guard<std::mutex> hold(desktop.mutex);
    const auto found = FindShown(desktop, reply.sender, reply.id);
    up = found != desktop.shown.end() && found->toast.Get() == &toast;
  }
  if (!up) {
    ForgetShownLabel(labelled, reply.id);
  }
}

// Under the desktop's mutex: the server's id of the toast shown last with
// the same tag and group, which a tagged toast takes the place of; 0 for none.
std::uint32_t ReplacedId(const Desktop& desktop, const std::string& appId, const ContentView& content) {
  if (content.tag.empty()) {
    return 0;
  }
  for (auto each = desktop.shown.rbegin(); each != desktop.shown.rend(); ++each) {
    if (each->appId == appId && each->tag == content.tag && each->group == content.group) {
      return each->id;
    }
  }
  return 0;
}

// The server's id of a toast with the same tag and group that an earlier
// process left on the server now on the bus; 0 for none. Never from a
// callback of the bus: it waits for the bus.
std::uint32_t ReplacedByEarlierProcess(SessionBus& bus, const std::string& busId, const std::string& appId,
                                       const ContentView& content) {
  if (content.tag.empty() || busId.empty()) {
    return 0;
  }
  const ShownOn shown = FindShownLabel(appId, ExactLabel(content.tag), ExactLabel(content.group));
  if (shown.id == 0) {
    return 0;
  }
  // Ids of a server that left the bus since then are void.
  const std::string server = ServerKey(busId, bus.NameOwner(kNotificationsName));
  return !server.empty() && shown.server == server ? shown.id : 0;
}

// The server's answer, or NoReply once `wait` is over: whichever comes
// first decides, under the pending Show's mutex, and a later answer finds
// the Show decided.
BusReply AwaitAnswer(PendingShow& pending, std::chrono::milliseconds wait) {
  std::unique_lock<std::mutex> hold(pending.mutex);
  if (!pending.answered.wait_for(hold, wait, [&pending] { return pending.done; })) {
    pending.done = true;
    pending.reply.errorName = "org.freedesktop.DBus.Error.NoReply";
    pending.reply.errorMessage = "the notification server did not answer in time";
  }
  return pending.reply;
}

bool OpenBus(std::string& description, bool nameTheServer) {
  std::string why;
  // Its threads deliver the toasts' events: platform threads.
  std::shared_ptr<SessionBus> bus = SessionBus::Open(why, StartPlatformThread);
  if (!bus) {
    description = "no session bus (" + why + ")";
    return false;
  }
  NotificationSignals signals;
  signals.actionInvoked = OnActionInvoked;
  signals.notificationClosed = OnNotificationClosed;
  signals.notificationReplied = OnNotificationReplied;
  signals.serverChanged = OnServerChanged;
  if (!bus->Subscribe(std::move(signals))) {
    description = "the session bus refused to pass on the notification signals";
    return false;
  }
  if (!bus->NameHasOwner(kNotificationsName) && !bus->IsActivatable(kNotificationsName)) {
    description = "no notification server on the session bus";
    return false;
  }
  std::string busId = bus->BusId();
  // A round trip that only the words need.
  const auto server = nameTheServer ? bus->GetServerInformation() : std::nullopt;
  description = server ? server->name + " " + server->version + " on the session bus"
                       : std::string("the notification server on the session bus");
  const ServerFeatures features = FeaturesOf(bus->GetCapabilities().capabilities);

  Desktop& desktop = TheDesktop();
  {
    const std::lock_guard<std::mutex> hold(desktop.mutex);
    desktop.bus = std::move(bus);
    desktop.busId = std::move(busId);
    desktop.bodyMarkup = features.bodyMarkup;
    desktop.actions = features.actions;
    desktop.inlineReply = features.inlineReply;
  }
  static_cast<void>(std::atexit(EndDesktop));
  return true;
}

// The bus, or null with the words for why there is none.
std::shared_ptr<SessionBus> CurrentBus(std::string& unavailable) {
  Desktop& desktop = TheDesktop();
  const std::lock_guard<std::mutex> hold(desktop.mutex);
  if (!desktop.bus) {
    unavailable = desktop.unavailable;
  }
  return desktop.bus;
}

// Under the desktop's mutex: a server that reads the body as markup gets
// it escaped.
void EscapeBody(const Desktop& desktop, NotifyCall& call) {
  if (desktop.bodyMarkup) {
    std::string escaped;
    AppendXmlEscaped(escaped, call.body, XmlPlace::Text);
    call.body = std::move(escaped);
  }
}

// Under the desktop's mutex: the update's call for a toast of this
// process, which takes its own place.
NotifyCall UpdateCall(const Desktop& desktop, const OnServer& toast, const ContentView::Progress& progress) {
  NotifyCall call = WithProgress(*toast.progress, progress);
  call.replacesId = toast.id;
  if (!toast.progress->bodyMarkup) {
    EscapeBody(desktop, call);
  }
  return call;
}

void SendUpdate(SessionBus& bus, const std::string& server, std::uint32_t id, NotifyCall call);

// A callback of the bus, with the answer to the update that replaced the
// toast under `id`: the latest update that came meanwhile goes out now. A
// toast that closed meanwhile (its close came before this answer) is no
// longer in `shown`, and whatever the server showed for the update is
// closed again: an update never brings a toast back. A server that
// answers with another id left the older toast up, which is closed, as
// Show's replacement does.
void OnUpdateAnswered(SessionBus& bus, const std::string& server, std::uint32_t id, const BusReply& reply) {
  Desktop& desktop = TheDesktop();
  std::vector<std::uint32_t> closed;
  std::optional<NotifyCall> next;
  std::uint32_t nextId = 0;
  {
    const std::lock_guard<std::mutex> hold(desktop.mutex);
    const auto found = FindShown(desktop, server, id);
    if (found == desktop.shown.end() || found->activated) {
      if (reply.ok && reply.id != 0 && (found == desktop.shown.end() || reply.id != id)) {
        closed.push_back(reply.id);
      }
    } else {
      if (reply.ok && reply.id != id && reply.id != 0 &&
          FindShown(desktop, server, reply.id) == desktop.shown.end()) {
        closed.push_back(id);
        found->id = reply.id;
      }
      if (found->nextUpdate) {
        next = UpdateCall(desktop, *found, *found->nextUpdate);
        nextId = found->id;
        found->nextUpdate.reset();
      } else {
        found->updating = false;
      }
    }
  }
  for (const std::uint32_t each : closed) {
    bus.CloseNotification(each);
  }
  if (next) {
    SendUpdate(bus, server, nextId, std::move(*next));
  }
}

void SendUpdate(SessionBus& bus, const std::string& server, std::uint32_t id, NotifyCall call) {
  bus.Notify(std::move(call),
             [raw = &bus, server, id](const BusReply& reply) { OnUpdateAnswered(*raw, server, id, reply); });
}

// What UpdateProgress found of the toast in this process.
enum class OwnToast { Queued, NotFound, NotOurs };

// The update of a toast that this process shows: sent at once, or, while
// another is in flight, kept to go out at its answer, in the place of any
// kept before. Not waited for: the result is whether the toast is up.
// With no toast of the module's, one of this process with these labels
// may still be here (NotOurs: none, nor one that is closing).
OwnToast UpdateOwnToast(const PresentedToast* toast, const std::string& appId, const WideString& tag,
                        const WideString& group, const ContentView::Progress& progress) {
  Desktop& desktop = TheDesktop();
  std::shared_ptr<SessionBus> bus;
  std::string server;
  std::uint32_t id = 0;
  NotifyCall call;
  {
    const std::lock_guard<std::mutex> hold(desktop.mutex);
    auto found = desktop.shown.end();
    for (auto each = desktop.shown.begin(); each != desktop.shown.end(); ++each) {
      const bool named = toast != nullptr ? each->toast.Get() == toast
                                          : each->appId == appId && each->tag == tag && each->group == group;
      if (named) {
        found = each; // the latest shown
      }
    }
    if (found == desktop.shown.end()) {
      return toast != nullptr ? OwnToast::NotFound : OwnToast::NotOurs;
    }
    if (found->activated || !found->progress || !desktop.bus) {
      return OwnToast::NotFound;
    }
    if (found->updating) {
      found->nextUpdate = progress;
      return OwnToast::Queued;
    }
    found->updating = true;
    call = UpdateCall(desktop, *found, progress);
    bus = desktop.bus;
    server = found->server;
    id = found->id;
  }
  SendUpdate(*bus, server, id, std::move(call));
  return OwnToast::Queued;
}

// Whether `id` is a toast of this process on `owner`, shown or closing.
bool OwnId(Desktop& desktop, const std::string& owner, std::uint32_t id) {
  const std::lock_guard<std::mutex> hold(desktop.mutex);
  return FindShown(desktop, owner, id) != desktop.shown.end() ||
         std::find(desktop.forgetting.begin(), desktop.forgetting.end(), std::pair{owner, id}) !=
             desktop.forgetting.end();
}

// The update of a toast that an earlier or another process showed, found
// by its labels, with the call stored beside them; waited for as Show is,
// since nothing here hears of that toast later. The server showing it
// under another id means the toast was gone: that one is closed again.
INT32 UpdateOtherProcessToast(const std::string& appId, const WideString& tag, const WideString& group,
                              const ContentView::Progress& progress) {
  constexpr INT32 kSucceeded = 0;
  constexpr INT32 kFailed = 1;
  constexpr INT32 kNotFound = 2;
  Desktop& desktop = TheDesktop();
  std::string unavailable;
  const std::shared_ptr<SessionBus> bus = CurrentBus(unavailable);
  if (!bus) {
    OriginateText(kNoNotificationServer, unavailable);
    return kFailed;
  }
  std::string busId;
  std::chrono::milliseconds wait{};
  {
    const std::lock_guard<std::mutex> hold(desktop.mutex);
    busId = desktop.busId;
    wait = desktop.showWait;
  }
  const std::string owner = bus->NameOwner(kNotificationsName);
  const std::string server = ServerKey(busId, owner);
  const ShownOn shown = FindShownLabel(appId, ExactLabel(tag), ExactLabel(group));
  if (server.empty() || shown.id == 0 || shown.server != server || OwnId(desktop, owner, shown.id)) {
    return kNotFound;
  }
  const std::optional<ProgressCall> base = ReadProgressCall(shown.call);
  if (!base) {
    return kNotFound; // no bar, or one too long to keep
  }
  NotifyCall call = WithProgress(*base, progress);
  call.replacesId = shown.id;
  const auto pending = std::make_shared<PendingShow>();
  {
    const std::lock_guard<std::mutex> hold(desktop.mutex);
    if (!base->bodyMarkup) {
      EscapeBody(desktop, call);
    }
    desktop.pending.push_back(pending);
  }
  bus->Notify(std::move(call), [pending, id = shown.id, raw = bus.get()](const BusReply& reply) {
    if (!Complete(*pending, reply) && reply.id != 0 && reply.id != id) {
      raw->CloseNotification(reply.id); // decided before: gone, as below
    }
  });
  const BusReply reply = AwaitAnswer(*pending, wait);
  {
    const std::lock_guard<std::mutex> hold(desktop.mutex);
    desktop.pending.erase(std::remove(desktop.pending.begin(), desktop.pending.end(), pending),
                          desktop.pending.end());
  }
  if (!reply.ok) {
    if (!reply.errorName.empty()) {
      OriginateBusError(ResultOf(reply), reply);
    }
    return kFailed;
  }
  if (reply.id != shown.id) {
    if (reply.id != 0) {
      bus->CloseNotification(reply.id);
    }
    ForgetShownLabel(server, shown.id);
    return kNotFound;
  }
  return kSucceeded;
}

} // namespace

bool OpenDesktopNotifications(std::string& description, bool nameTheServer) {
  const bool opened = OpenBus(description, nameTheServer);
  if (!opened) {
    // For the Show that fails for want of a bus, as its words.
    Desktop& desktop = TheDesktop();
    const std::lock_guard<std::mutex> hold(desktop.mutex);
    desktop.unavailable = description;
  }
  return opened;
}

HRESULT ShowOnDesktop(PresentedToast& toast, const ContentView& content, const std::string& appId) {
  Desktop& desktop = TheDesktop();
  Prepared prepared;
  OnServer entry;
  std::shared_ptr<SessionBus> bus;
  std::string busId;
  std::chrono::milliseconds showWait{};
  std::shared_ptr<PendingShow> pending;
  std::string unavailable;
  std::string storedCall; // of a toast with a progress bar
  try {
    pending = std::make_shared<PendingShow>();
    ServerFeatures server;
    {
      const std::lock_guard<std::mutex> hold(desktop.mutex);
      server.actions = desktop.actions;
      server.inlineReply = desktop.inlineReply;
    }
    prepared = CallFor(content, appId, server);
    std::optional<ProgressCall> progress;
    if (content.progress.present) {
      progress = ProgressCall{prepared.call, Narrow(content.progress.title), content.bodyMarkup};
      prepared.call = WithProgress(*progress, content.progress);
      storedCall = StoreProgressCall(*progress);
    }
    entry = OnServer{InterfaceRef<PresentedToast>(&toast),
                     {},
                     0,
                     false,
                     appId,
                     content.tag,
                     content.group,
                     std::move(prepared.actions),
                     std::move(prepared.replyInputId),
                     std::move(prepared.replyArguments),
                     std::move(progress),
                     false,
                     std::nullopt};
    const std::lock_guard<std::mutex> hold(desktop.mutex);
    bus = desktop.bus;
    showWait = desktop.showWait;
    if (!bus) {
      unavailable = desktop.unavailable;
    } else {
      if (!content.bodyMarkup) {
        EscapeBody(desktop, prepared.call);
      }
      prepared.call.replacesId = ReplacedId(desktop, appId, content);
      busId = desktop.busId;
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (!bus) {
    OriginateText(kNoNotificationServer, unavailable);
    return kNoNotificationServer;
  }
  try {
    // Off the mutex: the bus is asked who the server is.
    if (prepared.call.replacesId == 0) {
      prepared.call.replacesId = ReplacedByEarlierProcess(*bus, busId, appId, content);
    }
    const std::lock_guard<std::mutex> hold(desktop.mutex);
    desktop.pending.push_back(pending);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  const std::uint32_t replacesId = prepared.call.replacesId;
  bus->Notify(std::move(prepared.call),
              [pending, entry = std::move(entry), replacesId, raw = bus.get()](const BusReply& reply) {
                OnNotifyAnswered(*pending, entry, replacesId, *raw, reply);
              });
  const BusReply reply = AwaitAnswer(*pending, showWait);
  {
    const std::lock_guard<std::mutex> hold(desktop.mutex);
    desktop.pending.erase(std::remove(desktop.pending.begin(), desktop.pending.end(), pending),
                          desktop.pending.end());
  }
  const HRESULT result = ResultOf(reply);
  if (FAILED(result) && !reply.errorName.empty()) {
    OriginateBusError(result, reply);
  }
  if (SUCCEEDED(result)) {
    try {
      RecordLabels(desktop, toast, content, appId, busId, storedCall, reply);
    } catch (const std::bad_alloc&) {
      // Shown all the same, as without the file.
    }
  }
  return result;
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

void RemoveFromDesktop(const std::string& appId, const WideString* tag, const WideString* group) {
  Desktop& desktop = TheDesktop();
  std::shared_ptr<SessionBus> bus;
  std::string busId;
  {
    const std::lock_guard<std::mutex> hold(desktop.mutex);
    bus = desktop.bus;
    busId = desktop.busId;
  }
  const std::string owner = bus ? bus->NameOwner(kNotificationsName) : std::string();
  if (ServerKey(busId, owner).empty()) {
    return;
  }
  // This process's own toasts were hidden already. Looked at before the
  // file: one that closed since is still in `forgetting` until it left
  // the file.
  std::vector<std::uint32_t> own;
  {
    const std::lock_guard<std::mutex> hold(desktop.mutex);
    for (const OnServer& each : desktop.shown) {
      if (each.server == owner) {
        own.push_back(each.id);
      }
    }
    for (const auto& [server, id] : desktop.forgetting) {
      if (server == owner) {
        own.push_back(id);
      }
    }
  }
  const std::string tagName = tag == nullptr ? std::string() : ExactLabel(*tag);
  const std::string groupName = group == nullptr ? std::string() : ExactLabel(*group);
  const std::optional<std::vector<std::uint32_t>> taken =
      TakeShownLabels(ServerKey(busId, owner), appId, tag == nullptr ? nullptr : &tagName,
                      group == nullptr ? nullptr : &groupName);
  if (!taken) {
    OriginateText(kLabelsFileLocked, "another process holds the lock of the file of shown labels: the "
                                     "toasts that earlier processes left up stay");
    return;
  }
  for (const std::uint32_t id : *taken) {
    if (std::find(own.begin(), own.end(), id) == own.end()) {
      bus->CloseNotification(id);
    }
  }
}

HRESULT UpdateProgressOnDesktop(const PresentedToast* toast, const std::string& appId, const WideString& tag,
                                const WideString& group, const ContentView::Progress& progress,
                                INT32* result) {
  switch (UpdateOwnToast(toast, appId, tag, group, progress)) {
  case OwnToast::Queued:
    *result = 0;
    break;
  case OwnToast::NotFound:
    *result = 2;
    break;
  case OwnToast::NotOurs:
    *result = UpdateOtherProcessToast(appId, tag, group, progress);
    break;
  }
  return S_OK;
}

void SetShowAnswerWait(std::chrono::milliseconds wait) {
  Desktop& desktop = TheDesktop();
  const std::lock_guard<std::mutex> hold(desktop.mutex);
  desktop.showWait = wait;
}

HRESULT DesktopSetting(winrt_toast::NotificationSetting* value) {
  std::string unavailable;
  const std::shared_ptr<SessionBus> bus = CurrentBus(unavailable);
  // Nothing on Linux turns one program's toasts off; without a server
  // nobody sees them.
  if (!bus || !(bus->NameHasOwner(kNotificationsName) || bus->IsActivatable(kNotificationsName))) {
    OriginateText(kNoNotificationServer,
                  bus ? std::string("no notification server on the session bus") : unavailable);
    return kNoNotificationServer;
  }
  *value = winrt_toast::NotificationSetting_Enabled;
  return S_OK;
}

HRESULT DesktopCapabilities(UINT32* capabilities) {
  std::string unavailable;
  const std::shared_ptr<SessionBus> bus = CurrentBus(unavailable);
  if (!bus) {
    OriginateText(kNoNotificationServer, unavailable);
    return kNoNotificationServer;
  }
  // Asked each time: the server now on the bus may be another than the
  // one the bus first found, and later toasts go by its answer.
  const CapabilitiesReply answer = bus->GetCapabilities();
  const HRESULT result = ResultOf(answer.reply);
  if (FAILED(result)) {
    OriginateBusError(result, answer.reply);
    return result;
  }
  const ServerFeatures features = FeaturesOf(answer.capabilities);
  {
    Desktop& desktop = TheDesktop();
    const std::lock_guard<std::mutex> hold(desktop.mutex);
    desktop.bodyMarkup = features.bodyMarkup;
    desktop.actions = features.actions;
    desktop.inlineReply = features.inlineReply;
  }
  *capabilities = features.inlineReply ? kToastCapabilityInputs : 0;
  return S_OK;
}

std::uint64_t IgnoredDesktopSignals() {
  Desktop& desktop = TheDesktop();
  const std::lock_guard<std::mutex> hold(desktop.mutex);
  return desktop.bus ? desktop.bus->MalformedSignals() : 0;
}

} // namespace standin
