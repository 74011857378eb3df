// Our thin layer over the session D-Bus, for the freedesktop notification
// protocol: the client side that the desktop presentation uses. All of the
// product's use of the D-Bus library sits behind this header (sdbus-c++
// 1.x today); the server side is the tests' own (tests/desktop).
//
// The design of the desktop's threads, which desktop_notifications.h and
// docs/internal.md point to. Each of the bus's two threads has one job:
//
// - The connection thread alone uses the connection. It sends every call,
//   which the callers post to it (a call that needs an answer waits for
//   it; Show's wait for Notify's answer is the presentation's own, and
//   bounded), reads every message, and runs the callbacks of replies and
//   signals. A callback only looks up and hands on: it takes no lock that
//   is held while someone waits, and whatever may block (the host's
//   handlers behind the module's lock, the file of shown labels behind
//   another process's lock) it hands on to the delivery thread (Deliver).
// - The delivery thread alone runs what was handed on, one item at a
//   time, in the order given, which is the order of the server's messages.
//   Such work may wait for anything, a call of this bus too (a host's
//   handler that shows a toast): the connection thread reads its answer.
//
// The connection thread goes round Sending (what was posted so far),
// Reading (the messages at hand, with their callbacks) and Polling (the
// socket, a post's wake-up through an event descriptor, the library's next
// timeout); at the end it is Flushing (what was posted before the end
// still goes out, and a round trip with the server, a second at most,
// confirms the calls that have no answer; no other answer is read) and
// then Closed, having closed the connection. The delivery thread is Waiting (for work or the end) or
// Delivering one item; at the end it is Done, and work still due is
// dropped. What they share sits under one mutex: the posted calls, the
// work handed on, the end, and whether each thread is done, with one
// condition variable for the delivery thread's work and one for the
// answers of waiting calls and the threads' ends.
//
// The presentation (desktop_notifications.cpp) on these threads: Notify's
// answer records the toast on the connection thread, before any later
// signal is looked at; a signal's callback finds its toast and hands the
// event on, so the host hears its events on the delivery thread, one at a
// time, in the server's order. The file of shown labels changes on the
// delivery thread (a close's forgetting, before its event) or on the
// caller's (Show's record, a removal), never on the connection thread. A
// host's handler on the delivery thread may show, hide and tear down:
// Show waits for an answer that the connection thread reads, Hide only
// posts. A progress update of this process's toast only posts its Notify;
// the answer's callback posts the update that waited meanwhile (posting
// never waits). One of another process's toast waits as Show does.
//
// The end waits for the connection thread however long a callback runs
// (callbacks reach the bus's owner), and for the delivery thread for 2 s:
// its work may wait for a lock that the ending thread holds, and is then
// left to end by itself, with its own hold on the shared state. Native only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace standin {

inline constexpr char kNotificationsName[] = "org.freedesktop.Notifications";

struct ServerInformation {
  std::string name;
  std::string vendor;
  std::string version;
  std::string specVersion;
};

// A hint's value of a type the other maps lack.
using NumberHint =
    std::variant<std::int16_t, std::uint16_t, std::uint32_t, std::int64_t, std::uint64_t, double>;

// The arguments of a Notify call, its hints by the type of their value
// (a name in one map only).
struct NotifyCall {
  std::string appName;
  std::uint32_t replacesId = 0;
  std::string appIcon;
  std::string summary;
  std::string body;
  std::vector<std::string> actions; // key, label, key, label, ...
  std::map<std::string, std::string> hints;
  std::map<std::string, std::uint8_t> byteHints;
  std::map<std::string, bool> booleanHints;
  std::map<std::string, std::int32_t> int32Hints;
  std::map<std::string, NumberHint> numberHints;
  std::int32_t expireTimeout = -1;
};

// The answer to a method call, or the server's answer to one.
struct BusReply {
  bool ok = false;
  std::string sender;       // the unique name that answered
  std::string errorName;    // when not ok
  std::string errorMessage; // when not ok
  // Notify's result; on an answer of the wrong type, the id it still
  // carried (0 when none), since the server may show the toast under it.
  std::uint32_t id = 0;
};

// GetCapabilities' answer: ok with what the server offers, else why not.
struct CapabilitiesReply {
  BusReply reply;
  std::vector<std::string> capabilities;
};

// D-Bus error names that mean nobody answered the call.
bool MeansNoServer(const std::string& errorName);
bool MeansTimeout(const std::string& errorName);

// What a client hears; each runs as a callback, on the connection thread.
struct NotificationSignals {
  std::function<void(const std::string& sender, std::uint32_t id, const std::string& actionKey)>
      actionInvoked;
  std::function<void(const std::string& sender, std::uint32_t id, std::uint32_t reason)> notificationClosed;
  // What the user typed in the toast's reply field ("inline-reply"); the
  // server sends it to the connection that showed the toast alone.
  std::function<void(const std::string& sender, std::uint32_t id, const std::string& text)>
      notificationReplied;
  // The notification name changed hands; an empty owner is nobody.
  std::function<void(const std::string& oldOwner, const std::string& newOwner)> serverChanged;
};

class SessionBus {
public:
  // Starts a thread that runs `work`; the bus's threads are of the
  // caller's kind (a platform thread, where the waiting work needs one).
  using ThreadStart = std::function<std::thread(std::function<void()> work)>;
  // Connects to the session bus (DBUS_SESSION_BUS_ADDRESS, else the user's
  // bus) and starts the bus threads (plain threads without `start`); null,
  // with the reason, without a bus.
  static std::unique_ptr<SessionBus> Open(std::string& why, const ThreadStart& start = {}) noexcept;
  // Ends the bus threads as the header comment says: calls posted before
  // still go out, a callback that runs is waited for, messages and work
  // still due are dropped.
  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;
  SessionBus(SessionBus&&) = delete;
  SessionBus& operator=(SessionBus&&) = delete;

  // Waiting calls, each sent and answered by the connection thread, never
  // made on it (there they answer the fallback at once): false or empty
  // when the bus ends first.
  bool NameHasOwner(const std::string& name);
  bool IsActivatable(const std::string& name);
  // The unique name that owns `name`; empty for nobody.
  std::string NameOwner(const std::string& name);
  // The bus's own id, which another bus never has; empty when not told.
  std::string BusId();
  std::optional<ServerInformation> GetServerInformation();
  CapabilitiesReply GetCapabilities();
  // Starts hearing the notification signals and owner changes; false when
  // the bus refused the match rules.
  bool Subscribe(NotificationSignals signals);

  // Calls that do not wait. `done` runs once, unless the bus ends first: as
  // a reply's callback, or on the caller's thread when the bus has ended.
  // Notify has no timeout of the bus's own: the caller decides how long an
  // answer is waited for, and a later answer still arrives, until the
  // server leaves the bus.
  void Notify(NotifyCall call, std::function<void(const BusReply&)> done);
  void CloseNotification(std::uint32_t id);

  // How many signals were ignored since the bus opened because their
  // arguments were not the protocol's; for debugging a faulty server.
  std::uint64_t MalformedSignals() const;

  // Hands `work` on to the delivery thread, after the work given before;
  // a callback's way to do what may wait. Dropped once the bus ends.
  void Deliver(std::function<void()> work);

  struct Loop;

private:
  explicit SessionBus(std::shared_ptr<Loop> loop) noexcept;
  std::shared_ptr<Loop> loop_;
};

} // namespace standin
