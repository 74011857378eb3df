#include "platform/standin/desktop/session_bus.h"

#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <variant>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace standin {
namespace {

constexpr char kNotificationsPath[] = "/org/freedesktop/Notifications";
constexpr char kNotificationsInterface[] = "org.freedesktop.Notifications";
constexpr char kBusName[] = "org.freedesktop.DBus";
constexpr char kBusPath[] = "/org/freedesktop/DBus";
constexpr char kBusInterface[] = "org.freedesktop.DBus";

// At the end, how long a thread that runs waiting work is given to finish it.
constexpr std::chrono::milliseconds kEndGrace{2000};
// How long a waiting call waits for its reply before it counts as unanswered.
constexpr std::uint64_t kCallTimeoutMicroseconds = 10'000'000;
// At the end, how long the server is given to confirm the last calls.
constexpr std::uint64_t kConfirmMicroseconds = 1'000'000;
// The bus library's "never time out".
constexpr std::uint64_t kNoTimeout = std::numeric_limits<std::uint64_t>::max();

BusReply ErrorReply(const sdbus::Error& error) {
  BusReply reply;
  reply.errorName = error.getName();
  reply.errorMessage = error.getMessage();
  return reply;
}

BusReply Ended() {
  BusReply reply;
  reply.errorName = "org.freedesktop.DBus.Error.Disconnected";
  reply.errorMessage = "the bus connection has ended";
  return reply;
}

// Reads a value of type T as the first argument, from the start.
template <class T> bool ReadFirst(sdbus::MethodReply& reply, T& value) {
  try {
    reply.rewind(true);
    reply >> value;
    return static_cast<bool>(reply);
  } catch (const sdbus::Error&) {
    return false;
  }
}

// A notification id written in decimal; 0 when it is none.
std::uint32_t IdFromDigits(const std::string& digits) {
  std::uint64_t id = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9' || id > 0xFFFFFFFFu / 10) {
      return 0;
    }
    id = id * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return id <= 0xFFFFFFFFu ? static_cast<std::uint32_t>(id) : 0;
}

// Notify's answer is one notification id. Any other answer fails the
// call, keeping an id that a wrongly typed integer still carries.
BusReply ReadNotifyReply(sdbus::MethodReply& reply) noexcept {
  BusReply answer;
  try {
    answer.sender = reply.getSender();
    std::uint32_t id = 0;
    if (ReadFirst(reply, id)) {
      answer.ok = true;
      answer.id = id;
      return answer;
    }
    answer.errorName = "org.freedesktop.DBus.Error.InvalidArgs";
    answer.errorMessage = "the server's answer to Notify is not a notification id";
    std::int32_t signed32 = 0;
    std::int64_t signed64 = 0;
    std::uint64_t unsigned64 = 0;
    std::string digits;
    if (ReadFirst(reply, digits)) {
      answer.id = IdFromDigits(digits);
    } else if (ReadFirst(reply, signed32)) {
      answer.id = static_cast<std::uint32_t>(signed32);
    } else if (ReadFirst(reply, signed64) && signed64 > 0 && signed64 <= 0xFFFFFFFF) {
      answer.id = static_cast<std::uint32_t>(signed64);
    } else if (ReadFirst(reply, unsigned64) && unsigned64 <= 0xFFFFFFFF) {
      answer.id = static_cast<std::uint32_t>(unsigned64);
    }
  } catch (const std::exception&) {
    answer.ok = false;
    answer.errorName = "org.freedesktop.DBus.Error.NoMemory";
  }
  return answer;
}

} // namespace

bool MeansNoServer(const std::string& errorName) {
  return errorName == "org.freedesktop.DBus.Error.ServiceUnknown" ||
         errorName == "org.freedesktop.DBus.Error.NameHasNoOwner" ||
         errorName == "org.freedesktop.DBus.Error.Disconnected" ||
         errorName == "org.freedesktop.DBus.Error.NoServer" ||
         errorName == "org.freedesktop.DBus.Error.UnknownObject" ||
         errorName == "org.freedesktop.DBus.Error.UnknownMethod" || MeansTimeout(errorName);
}

bool MeansTimeout(const std::string& errorName) {
  return errorName == "org.freedesktop.DBus.Error.NoReply" ||
         errorName == "org.freedesktop.DBus.Error.Timeout" ||
         errorName == "org.freedesktop.DBus.Error.TimedOut";
}

// The two threads and what they share; the design is session_bus.h's.
struct SessionBus::Loop {
  // The connection thread's alone, from the start of that thread on.
  std::unique_ptr<sdbus::IConnection> connection;
  std::unique_ptr<sdbus::IProxy> notifications;
  std::unique_ptr<sdbus::IProxy> daemon;
  std::vector<sdbus::Slot> matches;
  NotificationSignals signals;
  bool unconfirmed = false; // a call without an answer went to the server

  int wake = -1; // a post for the connection thread
  std::atomic<std::uint64_t> malformed{0};

  std::mutex mutex;                           // what follows
  std::deque<std::function<void()>> posted;   // calls for the connection thread
  std::deque<std::function<void()>> handedOn; // work for the delivery thread
  bool ending = false;
  bool closed = false;             // the connection thread is done: no answer comes any more
  bool delivered = false;          // the delivery thread is done
  std::condition_variable due;     // work handed on, or the end
  std::condition_variable settled; // an answer, the close, or the delivery thread done

  // Set by Open before any call can be made; the threads are the bus's
  // owner's to end, the id is read by any caller.
  std::thread connectionThread;
  std::thread deliveryThread;
  std::thread::id connectionId;

  Loop() = default;
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;
  Loop(Loop&&) = delete;
  Loop& operator=(Loop&&) = delete;
  ~Loop() {
    Close(); // when the connection thread never ran
    if (wake >= 0) {
      ::close(wake);
    }
  }

  void Close() noexcept {
    matches.clear();
    notifications.reset();
    daemon.reset();
    connection.reset();
  }

  // The connection thread: Sending, Reading, Polling, until the end;
  // then Flushing and Closed.
  void RunConnection() noexcept {
    bool watched = true; // the connection can still be polled
    for (;;) {
      std::deque<std::function<void()>> batch;
      bool last = false;
      {
        const std::lock_guard<std::mutex> hold(mutex);
        batch.swap(posted);
        last = ending;
      }
      RunEach(batch);
      if (last) {
        break;
      }
      pollfd fds[2] = {{wake, POLLIN, 0}, {-1, 0, 0}};
      int timeout = -1;
      try {
        while (connection->processPendingRequest()) {
        }
        if (watched) {
          const auto data = connection->getEventLoopPollData();
          fds[1] = pollfd{data.fd, data.events, 0};
          timeout = data.getPollTimeout();
        }
      } catch (const std::exception&) {
        // The connection broke: posted calls still run, and fail through
        // their own callbacks, until the end.
        watched = false;
        fds[1].fd = -1;
        timeout = -1;
      }
      if (::poll(fds, 2, timeout) < 0 && errno != EINTR) {
        watched = false; // nothing but posts to wait for
      }
      if ((fds[0].revents & POLLIN) != 0) {
        std::uint64_t count = 0;
        static_cast<void>(::read(wake, &count, sizeof(count)));
      }
    }
    // What was posted before the end still goes out (a program's last
    // hides at exit); no answer is read any more.
    Flush();
    Close();
    {
      const std::lock_guard<std::mutex> hold(mutex);
      closed = true;
    }
    settled.notify_all();
  }

  static void RunEach(std::deque<std::function<void()>>& batch) noexcept {
    for (auto& item : batch) {
      try {
        item();
      } catch (const std::exception&) {
        // A failed call is answered through its own callback; nothing
        // else may end the thread.
      }
    }
  }

  // Writes what the connection still holds. Calls without an answer
  // (CloseNotification) are then confirmed with a round trip, for a second
  // at most: the server answers in the order it was called, so a program's
  // last hides have reached the server once it ends.
  void Flush() noexcept {
    try {
      while (connection->processPendingRequest()) {
      }
      if (unconfirmed) {
        auto ping = notifications->createMethodCall("org.freedesktop.DBus.Peer", "Ping");
        static_cast<void>(ping.send(kConfirmMicroseconds));
      }
    } catch (const std::exception&) {
      // A broken connection or no answer: nothing more to do.
    }
  }

  // The delivery thread: Waiting, Delivering one item, until the end.
  void RunDelivery() noexcept {
    std::unique_lock<std::mutex> hold(mutex);
    for (;;) {
      due.wait(hold, [this] { return ending || !handedOn.empty(); });
      if (ending) {
        break; // what is still due is the owner's to drop
      }
      std::function<void()> item = std::move(handedOn.front());
      handedOn.pop_front();
      hold.unlock();
      try {
        item();
      } catch (const std::exception&) {
        // The work's own failure: the thread goes on.
      }
      item = nullptr; // released off the mutex
      hold.lock();
    }
    delivered = true;
    hold.unlock();
    settled.notify_all();
  }

  void Wake() const {
    const std::uint64_t one = 1;
    static_cast<void>(::write(wake, &one, sizeof(one)));
  }

  // False once the bus ends.
  bool Post(std::function<void()> item) {
    {
      const std::lock_guard<std::mutex> hold(mutex);
      if (ending) {
        return false;
      }
      posted.push_back(std::move(item));
    }
    Wake();
    return true;
  }

  void HandOn(std::function<void()> item) {
    {
      const std::lock_guard<std::mutex> hold(mutex);
      if (ending) {
        return;
      }
      handedOn.push_back(std::move(item));
    }
    due.notify_one();
  }

  // A waiting call's answer, settled by the connection thread.
  template <class Result> struct Answer {
    bool done = false;
    Result value{};
  };

  template <class Result> void Settle(Answer<Result>& answer, std::optional<Result> value) {
    {
      const std::lock_guard<std::mutex> hold(mutex);
      if (value) {
        answer.value = std::move(*value);
      }
      answer.done = true;
    }
    settled.notify_all();
  }

  // Posts `work`, which settles the answer, and waits for it; `fallback`
  // when the bus ends first. Never on the connection thread, which would
  // wait for itself.
  template <class Result>
  Result Await(std::function<void(const std::shared_ptr<Answer<Result>>&)> work, Result fallback) {
    if (std::this_thread::get_id() == connectionId) {
      return fallback;
    }
    auto answer = std::make_shared<Answer<Result>>();
    answer->value = fallback;
    if (!Post([work = std::move(work), answer] { work(answer); })) {
      return fallback;
    }
    std::unique_lock<std::mutex> hold(mutex);
    settled.wait(hold, [this, &answer] { return answer->done || closed; });
    return answer->done ? std::move(answer->value) : fallback;
  }

  // A method call of the server (`toServer`) or of the bus itself, with
  // the arguments that `write` adds; its reply is `read`.
  // An error's answer is `failed`'s, where given, else the fallback.
  template <class Result>
  Result Ask(bool toServer, const char* member, std::function<void(sdbus::MethodCall&)> write,
             std::function<Result(sdbus::MethodReply&)> read, Result fallback,
             std::function<Result(const sdbus::Error&)> failed = {}) {
    return Await<Result>(
        [this, toServer, member, write = std::move(write), read = std::move(read),
         failed = std::move(failed)](const auto& answer) {
          try {
            sdbus::IProxy& proxy = toServer ? *notifications : *daemon;
            auto call = proxy.createMethodCall(toServer ? kNotificationsInterface : kBusInterface, member);
            write(call);
            proxy.callMethod(
                call,
                // Called by the bus library, which must never see an exception.
                [this, answer, read, failed](sdbus::MethodReply& reply, const sdbus::Error* error) noexcept {
                  std::optional<Result> value;
                  try {
                    if (error == nullptr) {
                      value = read(reply);
                    } else if (failed) {
                      value = failed(*error);
                    }
                  } catch (const std::exception&) {
                    // An answer of the wrong type: the fallback.
                  }
                  Settle(*answer, std::move(value));
                },
                kCallTimeoutMicroseconds);
          } catch (const std::exception&) {
            Settle<Result>(*answer, std::nullopt);
          }
        },
        std::move(fallback));
  }

  // Called by the bus library, which must never see an exception: a
  // signal whose arguments are not the protocol's is counted and ignored.
  void OnSignal(sdbus::Message& message) noexcept {
    try {
      if (!Dispatch(message)) {
        malformed.fetch_add(1);
      }
    } catch (const std::exception&) {
      malformed.fetch_add(1);
    }
  }

  // False when the signal does not begin with the arguments of its kind;
  // a read of another type throws. Arguments after them are let be, as
  // later versions of a protocol add them.
  bool Dispatch(sdbus::Message& message) {
    const std::string member = message.getMemberName();
    if (member == "ActionInvoked" && signals.actionInvoked) {
      std::uint32_t id = 0;
      std::string key;
      message >> id >> key;
      if (!message) {
        return false;
      }
      signals.actionInvoked(message.getSender(), id, key);
    } else if (member == "NotificationClosed" && signals.notificationClosed) {
      std::uint32_t id = 0;
      std::uint32_t reason = 0;
      message >> id >> reason;
      if (!message) {
        return false;
      }
      signals.notificationClosed(message.getSender(), id, reason);
    } else if (member == "NotificationReplied" && signals.notificationReplied) {
      std::uint32_t id = 0;
      std::string text;
      message >> id >> text;
      if (!message) {
        return false;
      }
      signals.notificationReplied(message.getSender(), id, text);
    } else if (member == "NameOwnerChanged" && signals.serverChanged) {
      std::string name;
      std::string oldOwner;
      std::string newOwner;
      message >> name >> oldOwner >> newOwner;
      if (!message) {
        return false;
      }
      if (name == kNotificationsName) {
        signals.serverChanged(oldOwner, newOwner);
      }
    }
    return true;
  }
};

SessionBus::SessionBus(std::shared_ptr<Loop> loop) noexcept : loop_(std::move(loop)) {}

std::unique_ptr<SessionBus> SessionBus::Open(std::string& why, const ThreadStart& start) noexcept {
  try {
    auto loop = std::make_shared<Loop>();
    loop->connection = sdbus::createSessionBusConnection();
    loop->notifications = sdbus::createProxy(*loop->connection, kNotificationsName, kNotificationsPath);
    loop->daemon = sdbus::createProxy(*loop->connection, kBusName, kBusPath);
    loop->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (loop->wake < 0) {
      why = "no event descriptor for the bus threads";
      return nullptr;
    }
    // From here the end is the bus's own, whatever else fails.
    std::unique_ptr<SessionBus> bus(new SessionBus(loop));
    // Each thread keeps the loop: one left behind at the end still finds it.
    auto connect = [loop] { loop->RunConnection(); };
    auto deliver = [loop] { loop->RunDelivery(); };
    loop->connectionThread = start ? start(connect) : std::thread(connect);
    loop->connectionId = loop->connectionThread.get_id();
    loop->deliveryThread = start ? start(deliver) : std::thread(deliver);
    return bus;
  } catch (const sdbus::Error& error) {
    why = error.getMessage().empty() ? error.getName() : error.getMessage();
  } catch (const std::exception& error) {
    why = error.what();
  }
  return nullptr;
}

SessionBus::~SessionBus() {
  Loop& loop = *loop_;
  const std::thread::id self = std::this_thread::get_id();
  {
    const std::lock_guard<std::mutex> hold(loop.mutex);
    loop.ending = true;
  }
  loop.due.notify_all();
  loop.Wake();
  // The connection thread sends the last calls and may still run a
  // callback, which reaches the bus's owner: it is waited for.
  std::thread& connection = loop.connectionThread;
  if (connection.joinable()) {
    if (connection.get_id() != self) {
      connection.join();
    } else {
      connection.detach();
    }
  }
  // The delivery thread is given the grace: its work may wait for a lock
  // that the ending thread holds, and is then left to end by itself, with
  // its own hold on the loop. It cannot wait for itself.
  std::thread& delivery = loop.deliveryThread;
  std::deque<std::function<void()>> dropped;
  bool delivered = false;
  {
    std::unique_lock<std::mutex> hold(loop.mutex);
    if (delivery.joinable() && delivery.get_id() != self) {
      delivered = loop.settled.wait_for(hold, kEndGrace, [&loop] { return loop.delivered; });
    }
    dropped.swap(loop.handedOn);
  }
  if (delivery.joinable()) {
    if (delivered) {
      delivery.join();
    } else {
      delivery.detach();
    }
  }
  // Work that was still due is dropped here, off every lock. The loop
  // goes with the last hold on it.
}

void SessionBus::Deliver(std::function<void()> work) { loop_->HandOn(std::move(work)); }

namespace {

void NoArguments(sdbus::MethodCall& /*call*/) {}

template <class T> T ReadOne(sdbus::MethodReply& reply) {
  T value{};
  reply >> value;
  return value;
}

} // namespace

bool SessionBus::NameHasOwner(const std::string& name) {
  return loop_->Ask<bool>(
      false, "NameHasOwner", [name](sdbus::MethodCall& call) { call << name; }, ReadOne<bool>, false);
}

bool SessionBus::IsActivatable(const std::string& name) {
  return loop_->Ask<bool>(
      false, "ListActivatableNames", NoArguments,
      [name](sdbus::MethodReply& reply) {
        const auto names = ReadOne<std::vector<std::string>>(reply);
        return std::find(names.begin(), names.end(), name) != names.end();
      },
      false);
}

std::string SessionBus::NameOwner(const std::string& name) {
  return loop_->Ask<std::string>(false, "GetNameOwner", [name](sdbus::MethodCall& call) { call << name; },
                                 ReadOne<std::string>, {});
}

std::string SessionBus::BusId() {
  return loop_->Ask<std::string>(false, "GetId", NoArguments, ReadOne<std::string>, {});
}

std::optional<ServerInformation> SessionBus::GetServerInformation() {
  return loop_->Ask<std::optional<ServerInformation>>(
      true, "GetServerInformation", NoArguments,
      [](sdbus::MethodReply& reply) -> std::optional<ServerInformation> {
        ServerInformation information;
        reply >> information.name >> information.vendor >> information.version >> information.specVersion;
        return information;
      },
      std::nullopt);
}

CapabilitiesReply SessionBus::GetCapabilities() {
  CapabilitiesReply ended;
  ended.reply = Ended();
  return loop_->Ask<CapabilitiesReply>(
      true, "GetCapabilities", NoArguments,
      [](sdbus::MethodReply& reply) {
        CapabilitiesReply answer;
        answer.reply.sender = reply.getSender();
        reply >> answer.capabilities;
        answer.reply.ok = true;
        return answer;
      },
      std::move(ended),
      [](const sdbus::Error& error) {
        CapabilitiesReply failed;
        failed.reply = ErrorReply(error);
        return failed;
      });
}

bool SessionBus::Subscribe(NotificationSignals signals) {
  Loop* loop = loop_.get();
  return loop->Await<bool>(
      [loop, signals = std::move(signals)](const std::shared_ptr<Loop::Answer<bool>>& answer) mutable {
        bool subscribed = false;
        try {
          loop->signals = std::move(signals);
          const auto handler = [loop](sdbus::Message& message) { loop->OnSignal(message); };
          // By the well-known name: the bus resolves it to whoever owns it,
          // so a restarted server is heard as well.
          loop->matches.push_back(loop->connection->addMatch(
              std::string("type='signal',sender='") + kNotificationsName + "',interface='" +
                  kNotificationsInterface + "',path='" + kNotificationsPath + "'",
              handler));
          loop->matches.push_back(loop->connection->addMatch(
              std::string("type='signal',sender='") + kBusName + "',interface='" + kBusInterface +
                  "',member='NameOwnerChanged',arg0='" + kNotificationsName + "'",
              handler));
          subscribed = true;
        } catch (const std::exception&) {
          // Refused: not subscribed.
        }
        loop->Settle<bool>(*answer, subscribed);
      },
      false);
}

void SessionBus::Notify(NotifyCall call, std::function<void(const BusReply&)> done) {
  Loop* loop = loop_.get();
  auto shared = std::make_shared<std::function<void(const BusReply&)>>(std::move(done));
  const bool posted = loop->Post([loop, call = std::move(call), shared] {
    try {
      auto message = loop->notifications->createMethodCall(kNotificationsInterface, "Notify");
      std::map<std::string, sdbus::Variant> hints;
      for (const auto& [name, value] : call.hints) {
        hints.emplace(name, sdbus::Variant(value));
      }
      for (const auto& [name, value] : call.byteHints) {
        hints.emplace(name, sdbus::Variant(value));
      }
      for (const auto& [name, value] : call.booleanHints) {
        hints.emplace(name, sdbus::Variant(value));
      }
      for (const auto& [name, value] : call.int32Hints) {
        hints.emplace(name, sdbus::Variant(value));
      }
      for (const auto& [name, value] : call.numberHints) {
        hints.emplace(name, std::visit([](auto number) { return sdbus::Variant(number); }, value));
      }
      message << call.appName << call.replacesId << call.appIcon << call.summary << call.body << call.actions
              << hints << call.expireTimeout;
      loop->notifications->callMethod(
          message,
          // Called by the bus library, which must never see an exception.
          [shared](sdbus::MethodReply& reply, const sdbus::Error* error) noexcept {
            try {
              (*shared)(error != nullptr ? ErrorReply(*error) : ReadNotifyReply(reply));
            } catch (const std::exception&) {
              // Out of memory for the answer: the caller's own wait decides.
            }
          },
          kNoTimeout);
    } catch (const sdbus::Error& error) {
      (*shared)(ErrorReply(error));
    } catch (const std::exception&) {
      BusReply unsent;
      unsent.errorName = "org.freedesktop.DBus.Error.NoMemory";
      (*shared)(unsent);
    }
  });
  if (!posted) {
    (*shared)(Ended());
  }
}

void SessionBus::CloseNotification(std::uint32_t id) {
  Loop* loop = loop_.get();
  static_cast<void>(loop->Post([loop, id] {
    auto message = loop->notifications->createMethodCall(kNotificationsInterface, "CloseNotification");
    message << id;
    message.dontExpectReply();
    static_cast<void>(message.send(0));
    loop->unconfirmed = true;
  }));
}

std::uint64_t SessionBus::MalformedSignals() const { return loop_->malformed.load(); }

} // namespace standin
