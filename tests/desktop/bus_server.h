// The server half of the notification protocol on the session bus, for
// our test server and the benchmark: a connection of its own, serving
// org.freedesktop.Notifications with the calls it is given, on the
// library's own event thread. The product has only the client half
// (platform/standin/desktop/session_bus.h), whose types it shares.
#pragma once

#include "platform/standin/desktop/session_bus.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace sdbus {
class IConnection;
class IObject;
class MethodCall;
} // namespace sdbus

namespace desktop_test {

// A hint as the client sent it: the D-Bus type inside its variant and the
// value written out, so that a test tells an int32 1 from a byte 1.
struct TypedHint {
  std::string type;  // the signature: "i", "d", "s", "y", "b", "x", "u", ...
  std::string value; // empty for a container
  bool operator==(const TypedHint& other) const { return type == other.type && value == other.value; }
};
using TypedHints = std::map<std::string, TypedHint>;

// How a server answers a Notify call.
struct NotifyAnswer {
  standin::BusReply reply; // ok with the new id, or an error name and message
  std::chrono::milliseconds delay{0};
};

// What a server does with the calls it gets; each runs on the server's
// event thread.
struct NotificationServerCalls {
  std::function<NotifyAnswer(const std::string& caller, const standin::NotifyCall& call,
                             const TypedHints& hints)>
      notify;
  // The D-Bus type Notify's id is sent as: 'u' is the protocol's; 'i' and
  // 's' answer as faulty servers do.
  char idType = 'u';
  std::function<void(std::uint32_t id)> closeNotification;
  std::vector<std::string> capabilities;
  standin::ServerInformation information;
};

class BusServer {
public:
  // Connects to the session bus and serves there; null, with the reason,
  // without a bus. Serving() tells whether the name is ours: when another
  // connection holds it, signals still go out, as a stranger's.
  static std::unique_ptr<BusServer> Start(NotificationServerCalls calls, std::string& why) noexcept;
  // Leaves the bus at once, as a server that crashed: no close signals.
  ~BusServer();
  BusServer(const BusServer&) = delete;
  BusServer& operator=(const BusServer&) = delete;
  BusServer(BusServer&&) = delete;
  BusServer& operator=(BusServer&&) = delete;

  bool Serving() const { return serving_; }

  // Safe from any thread, the event thread included.
  void EmitActionInvoked(std::uint32_t id, const std::string& actionKey);
  void EmitNotificationClosed(std::uint32_t id, std::uint32_t reason);
  // To the connection `destination` alone, as KDE's server sends it;
  // empty: to everyone.
  void EmitNotificationReplied(std::uint32_t id, const std::string& text, const std::string& destination);
  // Any notification signal with any arguments, as a faulty server sends;
  // to `destination` alone unless empty.
  using SignalArgument = std::variant<std::uint32_t, std::int32_t, std::string>;
  void EmitSignal(const std::string& member, const std::vector<SignalArgument>& arguments,
                  const std::string& destination = {});

private:
  BusServer() = default;
  void Answer(sdbus::MethodCall& call);
  NotificationServerCalls calls_;
  // Answers sent later, each from a thread of its own; none once ending.
  std::mutex lateMutex_;
  std::condition_variable ending_;
  bool ended_ = false;
  std::vector<std::thread> late_;
  std::unique_ptr<sdbus::IConnection> connection_;
  std::unique_ptr<sdbus::IObject> object_;
  bool serving_ = false;
};

} // namespace desktop_test
