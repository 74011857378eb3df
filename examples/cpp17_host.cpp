// A C++17 host of brevanote.hpp: a session, a toast with a button and a
// reply box built in one expression, the event with its details, then the
// toast taken out of the history.
#include <brevanote.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

// What the handler heard, kept for the main thread.
std::mutex heardMutex;
std::optional<brevanote::Event> heard;
std::atomic<bool> anything{false};

void Print(const brevanote::Event& event) {
  const unsigned long id = event.toast.id();
  switch (event.kind) {
  case ToastEventKind::Activated:
    std::printf("toast %lu activated \"%s\"\n", id, event.argumentsUtf8().c_str());
    for (const brevanote::InputValue& input : event.inputs) {
      std::printf("  %s = \"%s\"\n", brevanote::utf8(input.id).c_str(), brevanote::utf8(input.value).c_str());
    }
    break;
  case ToastEventKind::Dismissed:
    std::printf("toast %lu dismissed, reason %d\n", id, static_cast<int>(event.reason));
    break;
  case ToastEventKind::Failed:
    std::printf("toast %lu failed, 0x%08lX\n", id, static_cast<unsigned long>(event.errorCode));
    break;
  }
}

} // namespace

int main() {
  try {
    brevanote::Session session{brevanote::Options{"Brevanote C++17 example"}.onEvent(
        // Runs on a thread of the platform's choosing; the event is a copy.
        [](const brevanote::Event& event) {
          const std::lock_guard<std::mutex> hold(heardMutex);
          if (!heard) {
            heard = event;
            anything = true;
          }
        })};

    const brevanote::ShownToast shown =
        session.show(brevanote::Toast{u"Tea", "is ready \xE2\x80\x94 4 minutes"}
                         .button(u"Pour", u"action=pour")
                         .button(u"Send", u"action=reply", u"reply")
                         .input(brevanote::Input::textBox(u"reply").placeholder("Say thanks"))
                         .launchArguments(u"action=open")
                         .tag(u"teapot") // a later toast with this tag replaces it
                         .group(u"kitchen"));
    std::printf("shown toast %lu\n", static_cast<unsigned long>(shown.id()));

    for (int waited = 0; !anything && waited < 600; ++waited) {
#if defined(_WIN32)
      MSG message; // the thread that initialized pumps its messages
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&message);
      }
#endif
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::optional<brevanote::Event> event;
    {
      // Not held across a call of the module, whose events may come on
      // this thread.
      const std::lock_guard<std::mutex> hold(heardMutex);
      event = heard;
    }
    if (event) {
      Print(*event);
    }
    shown.remove(); // off the screen and out of the notification history
    std::printf("removed toast %lu\n", static_cast<unsigned long>(shown.id()));
    return event ? 0 : 2;
  } catch (const brevanote::Error& error) {
    std::printf("%s\n", error.what()); // the call, its code and the platform's words
    return 1;
  }
}
