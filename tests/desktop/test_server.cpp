#include "desktop/test_server.h"

#include <algorithm>

namespace desktop_test {

TestServer::~TestServer() { Vanish(); }

bool TestServer::Start(std::string& why, std::vector<std::string> capabilities, char idType) {
  NotificationServerCalls calls;
  calls.capabilities = std::move(capabilities);
  calls.idType = idType;
  calls.information = standin::ServerInformation{"brevanote-test-server", "Brevanote", "1", "1.2"};
  calls.notify = [this](const std::string& caller, const standin::NotifyCall& call, const TypedHints& hints) {
    NotifyAnswer answer;
    standin::BusReply& reply = answer.reply;
    const std::lock_guard<std::mutex> hold(mutex_);
    answer.delay = delay_;
    if (!refusal_.empty()) {
      reply.errorName = refusal_;
      reply.errorMessage = refusalMessage_;
    } else if (replaceInPlace_ && call.replacesId != 0 &&
               std::find(showing_.begin(), showing_.end(), call.replacesId) != showing_.end()) {
      // Replaced in place: the same id, and no close for the old one.
      reply.ok = true;
      reply.id = call.replacesId;
    } else {
      reply.ok = true;
      reply.id = ++nextId_;
      showing_.push_back(reply.id);
    }
    notified_.push_back(Notified{caller, call, hints, reply.id});
    changed_.notify_all();
    return answer;
  };
  calls.closeNotification = [this](std::uint32_t id) {
    bool close = false;
    BusServer* bus = nullptr;
    {
      const std::lock_guard<std::mutex> hold(mutex_);
      bus = bus_.get();
      closeCalls_.push_back(id);
      const auto found = std::find(showing_.begin(), showing_.end(), id);
      close = closeOnRequest_ && found != showing_.end();
      if (close) {
        showing_.erase(found);
      }
      changed_.notify_all();
    }
    if (close && bus != nullptr) {
      bus->EmitNotificationClosed(id, 3);
    }
  };
  auto started = BusServer::Start(std::move(calls), why);
  if (!started) {
    return false;
  }
  if (!started->Serving()) {
    why = "another server holds org.freedesktop.Notifications";
    return false;
  }
  const std::lock_guard<std::mutex> hold(mutex_);
  bus_ = std::move(started);
  return true;
}

bool TestServer::StartStranger(std::string& why) {
  bus_ = BusServer::Start(NotificationServerCalls{}, why);
  if (!bus_) {
    return false;
  }
  if (bus_->Serving()) {
    why = "nobody else holds the notification name";
    return false;
  }
  return true;
}

void TestServer::Vanish() {
  std::unique_ptr<BusServer> gone;
  {
    const std::lock_guard<std::mutex> hold(mutex_);
    gone = std::move(bus_);
  }
  // Its thread ends here, outside the lock that its callbacks take.
  gone.reset();
}

void TestServer::RefuseWith(const std::string& errorName, const std::string& message) {
  const std::lock_guard<std::mutex> hold(mutex_);
  refusal_ = errorName;
  refusalMessage_ = message;
}

void TestServer::AnswerLate(std::chrono::milliseconds delay) {
  const std::lock_guard<std::mutex> hold(mutex_);
  delay_ = delay;
}

void TestServer::CountIdsAnew() {
  const std::lock_guard<std::mutex> hold(mutex_);
  nextId_ = 0;
}

void TestServer::CloseOnRequest(bool close) {
  const std::lock_guard<std::mutex> hold(mutex_);
  closeOnRequest_ = close;
}

void TestServer::ReplaceInPlace(bool replace) {
  const std::lock_guard<std::mutex> hold(mutex_);
  replaceInPlace_ = replace;
}

void TestServer::Activate(std::uint32_t id, const std::string& key, bool stays) {
  if (!stays) {
    const std::lock_guard<std::mutex> hold(mutex_);
    showing_.erase(std::remove(showing_.begin(), showing_.end(), id), showing_.end());
  }
  bus_->EmitActionInvoked(id, key);
}

void TestServer::Close(std::uint32_t id, std::uint32_t reason) {
  {
    const std::lock_guard<std::mutex> hold(mutex_);
    showing_.erase(std::remove(showing_.begin(), showing_.end(), id), showing_.end());
  }
  bus_->EmitNotificationClosed(id, reason);
}

void TestServer::Reply(std::uint32_t id, const std::string& text, bool toEveryone) {
  std::string caller;
  {
    const std::lock_guard<std::mutex> hold(mutex_);
    showing_.erase(std::remove(showing_.begin(), showing_.end(), id), showing_.end());
    for (const Notified& each : notified_) {
      if (each.id == id) {
        caller = each.caller;
      }
    }
  }
  bus_->EmitNotificationReplied(id, text, toEveryone ? std::string() : caller);
}

void TestServer::Emit(const std::string& member, const std::vector<BusServer::SignalArgument>& arguments) {
  bus_->EmitSignal(member, arguments);
}

std::vector<Notified> TestServer::NotifyCalls() {
  const std::lock_guard<std::mutex> hold(mutex_);
  return notified_;
}

std::vector<std::uint32_t> TestServer::CloseCalls() {
  const std::lock_guard<std::mutex> hold(mutex_);
  return closeCalls_;
}

std::size_t TestServer::Showing() {
  const std::lock_guard<std::mutex> hold(mutex_);
  return showing_.size();
}

std::uint32_t TestServer::LastId() {
  const std::lock_guard<std::mutex> hold(mutex_);
  return nextId_;
}

} // namespace desktop_test
