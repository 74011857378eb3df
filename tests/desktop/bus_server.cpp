#include "desktop/bus_server.h"

#include <sdbus-c++/sdbus-c++.h>

#include <map>

namespace desktop_test {
namespace {

constexpr char kPath[] = "/org/freedesktop/Notifications";
constexpr char kInterface[] = "org.freedesktop.Notifications";
constexpr std::uint64_t kCallTimeoutMicroseconds = 10'000'000;

} // namespace

void BusServer::Answer(sdbus::MethodCall& call) {
  standin::NotifyCall args;
  std::map<std::string, sdbus::Variant> hints;
  call >> args.appName >> args.replacesId >> args.appIcon >> args.summary >> args.body >> args.actions >>
      hints >> args.expireTimeout;
  for (const auto& [name, value] : hints) {
    if (value.containsValueOfType<std::string>()) {
      args.hints[name] = value.get<std::string>();
    } else if (value.containsValueOfType<std::uint8_t>()) {
      args.byteHints[name] = value.get<std::uint8_t>();
    } else if (value.containsValueOfType<bool>()) {
      args.booleanHints[name] = value.get<bool>();
    } else if (value.containsValueOfType<std::int32_t>()) {
      args.int32Hints[name] = value.get<std::int32_t>();
    } else if (value.containsValueOfType<std::int16_t>()) {
      args.numberHints[name] = value.get<std::int16_t>();
    } else if (value.containsValueOfType<std::uint16_t>()) {
      args.numberHints[name] = value.get<std::uint16_t>();
    } else if (value.containsValueOfType<std::uint32_t>()) {
      args.numberHints[name] = value.get<std::uint32_t>();
    } else if (value.containsValueOfType<std::int64_t>()) {
      args.numberHints[name] = value.get<std::int64_t>();
    } else if (value.containsValueOfType<std::uint64_t>()) {
      args.numberHints[name] = value.get<std::uint64_t>();
    } else if (value.containsValueOfType<double>()) {
      args.numberHints[name] = value.get<double>();
    }
  }
  const NotifyAnswer answer = calls_.notify ? calls_.notify(call.getSender(), args) : NotifyAnswer{};
  auto reply = answer.reply.ok
                   ? call.createReply()
                   : call.createErrorReply(sdbus::Error(answer.reply.errorName, answer.reply.errorMessage));
  if (answer.reply.ok) {
    if (calls_.idType == 'i') {
      reply << static_cast<std::int32_t>(answer.reply.id);
    } else if (calls_.idType == 's') {
      reply << std::to_string(answer.reply.id);
    } else {
      reply << answer.reply.id;
    }
  }
  if (answer.delay.count() == 0) {
    reply.send();
    return;
  }
  const std::lock_guard<std::mutex> hold(lateMutex_);
  late_.emplace_back([this, reply, delay = answer.delay] {
    std::unique_lock<std::mutex> wait(lateMutex_);
    if (!ending_.wait_for(wait, delay, [this] { return ended_; })) {
      wait.unlock(); // the bus library's lock is taken without ours
      reply.send();
    }
  });
}

namespace {

// Whether the connection owns the notification name: a taken name would
// only queue it.
bool OwnsName(sdbus::IConnection& connection) {
  auto daemon = sdbus::createProxy(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
  auto call = daemon->createMethodCall("org.freedesktop.DBus", "GetNameOwner");
  call << std::string(standin::kNotificationsName);
  auto reply = call.send(kCallTimeoutMicroseconds);
  std::string owner;
  reply >> owner;
  return owner == connection.getUniqueName();
}

} // namespace

std::unique_ptr<BusServer> BusServer::Start(NotificationServerCalls calls, std::string& why) noexcept {
  try {
    std::unique_ptr<BusServer> server(new BusServer);
    server->calls_ = std::move(calls);
    server->connection_ = sdbus::createSessionBusConnection();
    server->object_ = sdbus::createObject(*server->connection_, kPath);
    BusServer* self = server.get();
    sdbus::IObject& object = *server->object_;
    object.registerMethod(kInterface, "Notify", "susssasa{sv}i", std::string(1, self->calls_.idType),
                          [self](sdbus::MethodCall call) { self->Answer(call); });
    object.registerMethod(kInterface, "CloseNotification", "u", "", [self](sdbus::MethodCall call) {
      std::uint32_t id = 0;
      call >> id;
      if (self->calls_.closeNotification) {
        self->calls_.closeNotification(id);
      }
      call.createReply().send();
    });
    object.registerMethod(kInterface, "GetCapabilities", "", "as", [self](const sdbus::MethodCall& call) {
      auto reply = call.createReply();
      reply << self->calls_.capabilities;
      reply.send();
    });
    object.registerMethod(kInterface, "GetServerInformation", "", "ssss",
                          [self](const sdbus::MethodCall& call) {
                            const standin::ServerInformation& info = self->calls_.information;
                            auto reply = call.createReply();
                            reply << info.name << info.vendor << info.version << info.specVersion;
                            reply.send();
                          });
    object.registerSignal(kInterface, "ActionInvoked", "us");
    object.registerSignal(kInterface, "NotificationClosed", "uu");
    object.registerSignal(kInterface, "NotificationReplied", "us");
    object.finishRegistration();
    try {
      server->connection_->requestName(standin::kNotificationsName);
      server->serving_ = OwnsName(*server->connection_);
      if (!server->serving_) {
        server->connection_->releaseName(standin::kNotificationsName);
      }
    } catch (const sdbus::Error&) {
      server->serving_ = false; // the name is another connection's
    }
    server->connection_->enterEventLoopAsync();
    return server;
  } catch (const sdbus::Error& error) {
    why = error.getMessage().empty() ? error.getName() : error.getMessage();
  } catch (const std::exception& error) {
    why = error.what();
  }
  return nullptr;
}

BusServer::~BusServer() {
  std::vector<std::thread> late;
  {
    const std::lock_guard<std::mutex> hold(lateMutex_);
    ended_ = true;
    late.swap(late_);
  }
  ending_.notify_all();
  for (std::thread& each : late) {
    each.join();
  }
  try {
    connection_->leaveEventLoop();
  } catch (const sdbus::Error&) {
    // The loop ends with the connection below all the same.
  }
  object_.reset();
  connection_.reset();
}

void BusServer::EmitActionInvoked(std::uint32_t id, const std::string& actionKey) {
  EmitSignal("ActionInvoked", {id, actionKey});
}

void BusServer::EmitNotificationClosed(std::uint32_t id, std::uint32_t reason) {
  EmitSignal("NotificationClosed", {id, reason});
}

void BusServer::EmitNotificationReplied(std::uint32_t id, const std::string& text,
                                        const std::string& destination) {
  EmitSignal("NotificationReplied", {id, text}, destination);
}

void BusServer::EmitSignal(const std::string& member, const std::vector<SignalArgument>& arguments,
                           const std::string& destination) {
  auto signal = object_->createSignal(kInterface, member);
  if (!destination.empty()) {
    signal.setDestination(destination);
  }
  for (const SignalArgument& argument : arguments) {
    std::visit([&signal](const auto& value) { signal << value; }, argument);
  }
  object_->emitSignal(signal);
}

} // namespace desktop_test
