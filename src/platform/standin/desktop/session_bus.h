// Our thin layer over the session D-Bus, for the freedesktop notification
// protocol: the client side that the desktop presentation uses. All of the
// product's use of the D-Bus library sits behind this header (sdbus-c++
// 1.x today); the server side is the tests' own (tests/desktop).
//
// One connection, one thread that does all of its I/O: every call is
// posted to that thread, and every reply and signal reaches a callback on
// it. Such a callback must not wait for anything that may wait for the bus
// thread; the waiting calls below must never be made on the bus thread.
// Native only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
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

// What a client hears; each runs on the bus thread.
struct NotificationSignals {
  std::function<void(const std::string& sender, std::uint32_t id, const std::string& actionKey)>
      actionInvoked;
  std::function<void(const std::string& sender, std::uint32_t id, std::uint32_t reason)> notificationClosed;
  // The notification name changed hands; an empty owner is nobody.
  std::function<void(const std::string& oldOwner, const std::string& newOwner)> serverChanged;
};

class SessionBus {
public:
  // Connects to the session bus (DBUS_SESSION_BUS_ADDRESS, else the user's
  // bus) and starts the bus thread; null, with the reason, without a bus.
  static std::unique_ptr<SessionBus> Open(std::string& why) noexcept;
  // Ends the bus thread and closes the connection: calls posted before
  // still go out, callbacks that were still due are dropped.
  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;
  SessionBus(SessionBus&&) = delete;
  SessionBus& operator=(SessionBus&&) = delete;

  std::string UniqueName() const;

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

  // Calls that do not wait. `done` runs on the bus thread, once, unless
  // the bus ends first. Notify has no timeout of the bus's own: the caller
  // decides how long an answer is waited for (PostAfter), and a later
  // answer still arrives, until the server leaves the bus.
  void Notify(NotifyCall call, std::function<void(const BusReply&)> done);
  void CloseNotification(std::uint32_t id);

  // How many signals were ignored since the bus opened because their
  // arguments were not the protocol's; for debugging a faulty server.
  std::uint64_t MalformedSignals() const;

  // Runs `work` on the bus thread; false once the bus has ended.
  bool Post(std::function<void()> work);
  // The same, once `delay` has passed; dropped if the bus ends first.
  bool PostAfter(std::chrono::milliseconds delay, std::function<void()> work);

  struct Loop;

private:
  explicit SessionBus(std::unique_ptr<Loop> loop) noexcept;
  std::unique_ptr<Loop> loop_;
};

} // namespace standin
