// Our thin layer over the session D-Bus, for the freedesktop notification
// protocol: the client side that the desktop presentation uses. All of the
// product's use of the D-Bus library sits behind this header (sdbus-c++
// 1.x today); the server side is the tests' own (tests/desktop).
//
// One connection and two threads. At any time one of them has the I/O: it
// runs the posted calls and every callback of a reply or a signal. Such a
// callback must not wait for anything that may wait for the bus; the
// waiting calls below must never be made from one. A call that does not
// wait goes out on the caller's own thread when the connection is free
// and nothing posted before is still to go, else it is posted. Work that
// may wait (Deliver) runs on the thread that read it, which leaves the I/O
// to the other thread first: at once when an answer or posted work is
// due, else as soon as a call asks for one. Native only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace standin {

inline constexpr char kNotificationsName[] = "org.freedesktop.Notifications";

struct ServerInformation {
  std::string name;
  std::string vendor;
  std::string version;
  std::string specVersion;
};

// The arguments of a Notify call, its hints by the type of their value.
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

// D-Bus error names that mean nobody answered the call.
bool MeansNoServer(const std::string& errorName);
bool MeansTimeout(const std::string& errorName);

// What a client hears; each runs as a callback, with the I/O.
struct NotificationSignals {
  std::function<void(const std::string& sender, std::uint32_t id, const std::string& actionKey)>
      actionInvoked;
  std::function<void(const std::string& sender, std::uint32_t id, std::uint32_t reason)> notificationClosed;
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
  // Ends the bus threads and closes the connection: calls posted before
  // still go out, and a callback that runs is waited for; callbacks and
  // waiting work that were still due are dropped. Waiting work that has
  // not ended within a grace of 2 s is left to end by itself (it may wait
  // for a lock of the ending thread).
  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;
  SessionBus(SessionBus&&) = delete;
  SessionBus& operator=(SessionBus&&) = delete;

  // Waiting calls, each answered by the bus thread.
  bool NameHasOwner(const std::string& name);
  bool IsActivatable(const std::string& name);
  // The unique name that owns `name`; empty for nobody.
  std::string NameOwner(const std::string& name);
  // The bus's own id, which another bus never has; empty when not told.
  std::string BusId();
  std::optional<ServerInformation> GetServerInformation();
  std::vector<std::string> GetCapabilities();
  // Starts hearing the notification signals and owner changes; false when
  // the bus refused the match rules.
  bool Subscribe(NotificationSignals signals);

  // Calls that do not wait. `done` runs once, unless the bus ends first: as
  // a reply's callback, or on the caller's thread when the call could not
  // be sent. Notify has no timeout of the bus's own: the caller decides how
  // long an answer is waited for, and a later answer still arrives, until
  // the server leaves the bus.
  void Notify(NotifyCall call, std::function<void(const BusReply&)> done);
  void CloseNotification(std::uint32_t id);

  // How many signals were ignored since the bus opened because their
  // arguments were not the protocol's; for debugging a faulty server.
  std::uint64_t MalformedSignals() const;

  // Only from a callback: runs `work` once the callbacks at hand are done,
  // on the same thread, which leaves the I/O to the other. Such work may
  // wait (for the module's lock, or for a Show that calls the bus) and
  // runs one item at a time, in the order given.
  void Deliver(std::function<void()> work);

  struct Loop;

private:
  explicit SessionBus(std::shared_ptr<Loop> loop) noexcept;
  std::shared_ptr<Loop> loop_;
};

} // namespace standin
