#include "platform/standin/desktop/session_bus.h"

#include <sdbus-c++/sdbus-c++.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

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

// Two threads share the work: one has the connection's I/O (it runs the
// posted calls, reads, and runs the callbacks of replies and signals), the
// other waits. Work that may wait (Deliver) runs on the thread that read
// it, which gives up the I/O first: one thread from the socket to the
// work. The other thread is woken to take the I/O when an answer or posted
// work is due, at once or as soon as it is asked for, so whoever waits
// for the bus never waits behind that work; what only comes (signals)
// stays in the socket meanwhile, and is read after it, in order.
struct SessionBus::Loop {
  std::unique_ptr<sdbus::IConnection> connection;
  std::unique_ptr<sdbus::IProxy> notifications;
  std::unique_ptr<sdbus::IProxy> daemon;
  std::vector<sdbus::Slot> matches;
  NotificationSignals signals;
  int wake = -1;
  std::atomic<std::uint64_t> malformed{0};

  std::mutex mutex; // what follows
  std::condition_variable turns;
  // Who uses the connection (nobody while the thread with the I/O polls):
  // that thread, or a caller that sends at once. Whether the user runs
  // posted work, which may wait for answers.
  std::thread::id user;
  bool runningPosted = false;
  std::condition_variable freed;
  std::deque<std::function<void()>> work;
  std::deque<std::function<void()>> waiting;
  bool polling = false; // a thread has the I/O
  int deliverer = -1;   // the thread that runs waiting work, if one does
  bool asked = false;   // someone asked for a thread with the I/O (ServeSoon)
  int awaited = 0;      // Notify's answers still to be read
  bool ended = false;
  bool flushed = false; // the last of the posted calls went out
  std::thread threads[2];
  bool finished[2] = {false, false};

  Loop() = default;
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;
  Loop(Loop&&) = delete;
  Loop& operator=(Loop&&) = delete;
  ~Loop() {
    matches.clear();
    notifications.reset();
    daemon.reset();
    connection.reset();
    if (wake >= 0) {
      ::close(wake);
    }
  }

  // Under `mutex`.
  bool MayDeliver() const { return deliverer < 0 && !ended && !waiting.empty(); }

  void Run(int index) noexcept {
    std::unique_lock<std::mutex> hold(mutex);
    for (;;) {
      turns.wait(hold, [this] { return !polling || MayDeliver(); });
      if (MayDeliver()) {
        deliverer = index;
        RunWaiting(hold);
        continue;
      }
      if (flushed) {
        break;
      }
      polling = true;
      asked = false;
      hold.unlock();
      Serve();
      hold.lock();
      polling = false;
      if (MayDeliver()) {
        deliverer = index;
        // The other thread takes the I/O, woken off the mutex, when an
        // answer or posted work is due; else only once someone asks for
        // it meanwhile (Post, ServeSoon): the socket keeps what comes.
        if (awaited != 0 || !work.empty() || asked) {
          hold.unlock();
          turns.notify_all();
          hold.lock();
        }
        RunWaiting(hold);
      } else {
        // The end: the other thread sees it.
        hold.unlock();
        turns.notify_all();
        hold.lock();
      }
    }
    finished[index] = true;
    turns.notify_all();
  }

  // Under `mutex`, which it lets go while the work runs; `deliverer` is
  // this thread's.
  void RunWaiting(std::unique_lock<std::mutex>& hold) noexcept {
    while (!ended && !waiting.empty()) {
      std::function<void()> item = std::move(waiting.front());
      waiting.pop_front();
      hold.unlock();
      try {
        item();
      } catch (const std::exception&) {
        // The work's own failure: the loop goes on.
      }
      item = nullptr; // released off the mutex
      hold.lock();
    }
    deliverer = -1;
  }

  // Under `mutex`: the connection is this thread's.
  void Use(std::unique_lock<std::mutex>& hold) {
    freed.wait(hold, [this] { return user == std::thread::id(); });
    user = std::this_thread::get_id();
  }

  // Under `mutex`.
  void LetGo() {
    user = std::thread::id();
    runningPosted = false;
    freed.notify_all();
  }

  // The I/O, until waiting work is due or the loop ends.
  void Serve() noexcept {
    for (;;) {
      std::deque<std::function<void()>> batch;
      bool last = false;
      {
        std::unique_lock<std::mutex> hold(mutex);
        Use(hold);
        last = ended;
        batch.swap(work);
        runningPosted = !batch.empty();
      }
      for (auto& item : batch) {
        try {
          item();
        } catch (const std::exception&) {
          // A failed call is answered through its own callback; nothing
          // else may end the loop.
        }
      }
      if (last) {
        // What was posted before the end still goes out (a program's last
        // hides at exit); the answers are no longer waited for.
        Flush();
        const std::lock_guard<std::mutex> hold(mutex);
        flushed = true;
        LetGo();
        return;
      }
      {
        const std::lock_guard<std::mutex> hold(mutex);
        runningPosted = false;
      }
      int timeout = -1;
      pollfd fds[2] = {{wake, POLLIN, 0}, {-1, 0, 0}};
      try {
        while (connection->processPendingRequest()) {
        }
        const auto data = connection->getEventLoopPollData();
        fds[1] = pollfd{data.fd, data.events, 0};
        timeout = data.getPollTimeout();
      } catch (const std::exception&) {
        // The connection broke: the loop keeps serving posted work, whose
        // calls now fail, until it is ended.
        fds[1].fd = -1;
      }
      {
        const std::lock_guard<std::mutex> hold(mutex);
        LetGo();
        if (MayDeliver()) {
          return;
        }
      }
      if (::poll(fds, 2, timeout) < 0 && errno != EINTR) {
        // Nothing to wait on any more: the posted work still runs, at
        // each wake.
        fds[0].revents = POLLIN;
      }
      if ((fds[0].revents & POLLIN) != 0) {
        std::uint64_t count = 0;
        static_cast<void>(::read(wake, &count, sizeof(count)));
      }
    }
  }

  // Writes what the connection still holds, without waiting for answers.
  void Flush() noexcept {
    try {
      while (connection->processPendingRequest()) {
      }
    } catch (const std::exception&) {
      // A broken connection has nothing more to send.
    }
  }

  void Wake() const {
    const std::uint64_t one = 1;
    static_cast<void>(::write(wake, &one, sizeof(one)));
  }

  bool Post(std::function<void()> item) {
    bool unserved = false;
    {
      const std::lock_guard<std::mutex> hold(mutex);
      if (ended) {
        return false;
      }
      work.push_back(std::move(item));
      unserved = !polling;
    }
    Wake();
    if (unserved) {
      turns.notify_all();
    }
    return true;
  }

  // Someone waits for what the bus reads: a thread must have the I/O,
  // though the one that had it runs waiting work. `rewatch`: the one that
  // polls must look at the connection afresh.
  void ServeSoon(bool rewatch) {
    bool unserved = false;
    {
      const std::lock_guard<std::mutex> hold(mutex);
      unserved = !polling;
      // Seen by a thread that stops polling for waiting work before it
      // read the wake.
      asked = true;
    }
    if (rewatch) {
      Wake();
    }
    if (unserved) {
      turns.notify_all();
    }
  }

  // Runs `send` on the caller's thread, which may wait for callbacks of
  // the thread with the I/O but never for posted work (an answer that may
  // be long in coming): with such work running, or posted calls still to
  // go out before this one, `send` is posted too. `answered`: a reply is
  // to be read. False once the loop has ended.
  bool SendSoon(std::function<void()> send, bool answered) {
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> hold(mutex);
    const bool callback = user == self; // the connection is this thread's already
    if (!callback) {
      freed.wait(hold, [this] { return user == std::thread::id() || runningPosted; });
      if (ended || runningPosted || !work.empty()) {
        hold.unlock();
        return Post(std::move(send));
      }
      user = self;
    }
    hold.unlock();
    try {
      send();
    } catch (const std::exception&) {
      // As on the thread with the I/O: a failed call is answered through
      // its own callback.
    }
    // The thread with the I/O polls for what it knew: a reply to read,
    // what is still to be written, or a deadline, is its to watch.
    bool rewatch = true;
    try {
      const auto data = connection->getEventLoopPollData();
      rewatch = (data.events & POLLOUT) != 0 || data.getPollTimeout() >= 0;
    } catch (const std::exception&) {
      // Looked at afresh.
    }
    if (!callback) {
      hold.lock();
      LetGo();
      hold.unlock();
    }
    if (answered || rewatch) {
      ServeSoon(rewatch);
    }
    return true;
  }

  // A Notify's answer is to come (+1), or came or never will (-1).
  void Await(int change) {
    const std::lock_guard<std::mutex> hold(mutex);
    awaited += change;
  }

  // Only from a callback of the connection, which runs with the I/O: the
  // thread that runs it leaves the I/O once the callbacks are done.
  void Deliver(std::function<void()> item) {
    const std::lock_guard<std::mutex> hold(mutex);
    waiting.push_back(std::move(item));
  }

  // Runs `query` with the I/O and waits for its answer; `fallback`
  // when the bus has ended.
  template <class Result> Result Ask(std::function<Result()> query, Result fallback) {
    auto promise = std::make_shared<std::promise<Result>>();
    std::future<Result> answer = promise->get_future();
    const bool posted = Post([promise, query = std::move(query), fallback]() {
      try {
        promise->set_value(query());
      } catch (const std::exception&) {
        promise->set_value(fallback);
      }
    });
    if (!posted) {
      return fallback;
    }
    return answer.get();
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
    for (int index = 0; index < 2; ++index) {
      // Each thread keeps the loop: one left behind at the end still finds it.
      auto run = [loop, index] { loop->Run(index); };
      loop->threads[index] = start ? start(run) : std::thread(run);
    }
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
  // Whether the thread at `index` is done or is none to wait for: the one
  // that ends the bus (from work that waits) cannot wait for itself.
  const auto done = [&loop, self](int index) {
    return loop.finished[index] || !loop.threads[index].joinable() || loop.threads[index].get_id() == self;
  };
  std::deque<std::function<void()>> work;
  std::deque<std::function<void()>> waiting;
  {
    std::unique_lock<std::mutex> hold(loop.mutex);
    loop.ended = true;
    loop.turns.notify_all();
    loop.Wake();
    // The thread with the I/O sends the last calls and may still run
    // callbacks, which reach the bus's owner: it is waited for. Only
    // waiting work may wait for a lock that the ending thread holds.
    loop.turns.wait(hold, [&loop, &done] {
      return (loop.deliverer == 0 || done(0)) && (loop.deliverer == 1 || done(1));
    });
    static_cast<void>(loop.turns.wait_for(hold, kEndGrace, [&done] { return done(0) && done(1); }));
    work.swap(loop.work);
    waiting.swap(loop.waiting);
  }
  // A thread that still runs waiting work after the grace is left to
  // finish by itself, with its own hold on the loop.
  for (int index = 0; index < 2; ++index) {
    std::thread& thread = loop.threads[index];
    if (!thread.joinable()) {
      continue;
    }
    bool finished = false;
    {
      const std::lock_guard<std::mutex> hold(loop.mutex);
      finished = loop.finished[index];
    }
    if (finished && thread.get_id() != self) {
      thread.join();
    } else {
      thread.detach();
    }
  }
  // Dropped here, off every lock: calls that never went out and work that
  // was still due. The connection ends with the last hold on the loop.
}

void SessionBus::Deliver(std::function<void()> work) { loop_->Deliver(std::move(work)); }

bool SessionBus::NameHasOwner(const std::string& name) {
  Loop* loop = loop_.get();
  return loop->Ask<bool>(
      [loop, name] {
        auto call = loop->daemon->createMethodCall(kBusInterface, "NameHasOwner");
        call << name;
        auto reply = call.send(kCallTimeoutMicroseconds);
        bool owned = false;
        reply >> owned;
        return owned;
      },
      false);
}

bool SessionBus::IsActivatable(const std::string& name) {
  Loop* loop = loop_.get();
  return loop->Ask<bool>(
      [loop, name] {
        auto call = loop->daemon->createMethodCall(kBusInterface, "ListActivatableNames");
        auto reply = call.send(kCallTimeoutMicroseconds);
        std::vector<std::string> names;
        reply >> names;
        for (const std::string& each : names) {
          if (each == name) {
            return true;
          }
        }
        return false;
      },
      false);
}

std::string SessionBus::NameOwner(const std::string& name) {
  Loop* loop = loop_.get();
  return loop->Ask<std::string>(
      [loop, name] {
        auto call = loop->daemon->createMethodCall(kBusInterface, "GetNameOwner");
        call << name;
        auto reply = call.send(kCallTimeoutMicroseconds);
        std::string owner;
        reply >> owner;
        return owner;
      },
      {});
}

std::string SessionBus::BusId() {
  Loop* loop = loop_.get();
  return loop->Ask<std::string>(
      [loop] {
        auto call = loop->daemon->createMethodCall(kBusInterface, "GetId");
        auto reply = call.send(kCallTimeoutMicroseconds);
        std::string id;
        reply >> id;
        return id;
      },
      {});
}

std::optional<ServerInformation> SessionBus::GetServerInformation() {
  Loop* loop = loop_.get();
  return loop->Ask<std::optional<ServerInformation>>(
      [loop]() -> std::optional<ServerInformation> {
        auto call = loop->notifications->createMethodCall(kNotificationsInterface, "GetServerInformation");
        auto reply = call.send(kCallTimeoutMicroseconds);
        ServerInformation information;
        reply >> information.name >> information.vendor >> information.version >> information.specVersion;
        return information;
      },
      std::nullopt);
}

std::vector<std::string> SessionBus::GetCapabilities() {
  Loop* loop = loop_.get();
  return loop->Ask<std::vector<std::string>>(
      [loop] {
        auto call = loop->notifications->createMethodCall(kNotificationsInterface, "GetCapabilities");
        auto reply = call.send(kCallTimeoutMicroseconds);
        std::vector<std::string> capabilities;
        reply >> capabilities;
        return capabilities;
      },
      {});
}

bool SessionBus::Subscribe(NotificationSignals signals) {
  Loop* loop = loop_.get();
  return loop->Ask<bool>(
      [loop, signals = std::move(signals)]() mutable {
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
        return true;
      },
      false);
}

void SessionBus::Notify(NotifyCall call, std::function<void(const BusReply&)> done) {
  Loop* loop = loop_.get();
  // Counted as awaited until `done` runs, however it is answered.
  loop->Await(+1);
  auto shared = std::make_shared<std::function<void(const BusReply&)>>(
      [loop, done = std::move(done)](const BusReply& reply) {
        loop->Await(-1);
        done(reply);
      });
  const bool posted = loop->SendSoon(
      [loop, call = std::move(call), shared] {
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
          message << call.appName << call.replacesId << call.appIcon << call.summary << call.body
                  << call.actions << hints << call.expireTimeout;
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
      },
      true);
  if (!posted) {
    (*shared)(Ended());
  }
}

void SessionBus::CloseNotification(std::uint32_t id) {
  Loop* loop = loop_.get();
  static_cast<void>(loop->SendSoon(
      [loop, id] {
        auto message = loop->notifications->createMethodCall(kNotificationsInterface, "CloseNotification");
        message << id;
        message.dontExpectReply();
        static_cast<void>(message.send(0));
      },
      false));
}

std::uint64_t SessionBus::MalformedSignals() const { return loop_->malformed.load(); }

} // namespace standin
