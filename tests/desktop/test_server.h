// Our own notification server on the rig's private bus: it records every
// call exactly, answers as a test tells it to, and sends the signals that
// a test asks for. Used by the desktop tests and the benchmark.
#pragma once

#include "desktop/bus_server.h"
#include "platform/standin/desktop/session_bus.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace desktop_test {

struct Notified {
  std::string caller;
  standin::NotifyCall call;
  TypedHints typedHints; // every hint, with its D-Bus type
  std::uint32_t id = 0;
};

class TestServer {
public:
  TestServer() = default;
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;
  TestServer(TestServer&&) = delete;
  TestServer& operator=(TestServer&&) = delete;

  // Connects and takes the notification name; false, with the reason.
  // Notify's id goes out as `idType`: 'u' is the protocol's.
  bool Start(std::string& why, std::vector<std::string> capabilities = {"actions", "body", "body-markup"},
             char idType = 'u');
  // Leaves the bus at once, as a server that crashed: no close signals.
  void Vanish();
  // A connection that does not own the name, for signals from a stranger.
  bool StartStranger(std::string& why);

  // Answer every later Notify with this D-Bus error and message (empty
  // name: accept).
  void RefuseWith(const std::string& errorName, const std::string& message = "refused by the test");
  // Answer every later Notify this much later.
  void AnswerLate(std::chrono::milliseconds delay);
  // Count ids anew from 1, as a server restarted without leaving the bus,
  // while the toasts it showed before may still be up.
  void CountIdsAnew();
  // Whether CloseNotification is answered with NotificationClosed reason 3
  // (the default), as servers do.
  void CloseOnRequest(bool close);
  // Whether a Notify with replaces_id replaces that toast in place (the
  // default), or shows a new one beside it under a new id, as a server
  // that does not replace may.
  void ReplaceInPlace(bool replace);

  // `stays`: the toast stays up after the action, as most servers leave
  // it, until the client closes it.
  void Activate(std::uint32_t id, const std::string& key = "default", bool stays = false);
  void Close(std::uint32_t id, std::uint32_t reason);
  // What the user typed in the toast's reply field, sent to the connection
  // that showed the toast alone ("inline-reply" servers do), or with
  // `toEveryone` to every connection.
  void Reply(std::uint32_t id, const std::string& text, bool toEveryone = false);
  // A signal of the protocol's names with any arguments, as a faulty server sends.
  void Emit(const std::string& member, const std::vector<BusServer::SignalArgument>& arguments);

  std::vector<Notified> NotifyCalls();
  std::vector<std::uint32_t> CloseCalls();
  // How many toasts are up: notified and neither closed nor activated.
  std::size_t Showing();
  std::uint32_t LastId();

private:
  std::unique_ptr<BusServer> bus_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Notified> notified_;
  std::vector<std::uint32_t> closeCalls_;
  std::vector<std::uint32_t> showing_;
  std::string refusal_;
  std::string refusalMessage_;
  bool closeOnRequest_ = true;
  bool replaceInPlace_ = true;
  std::chrono::milliseconds delay_{0};
  std::uint32_t nextId_ = 0;
};

} // namespace desktop_test
