// A C++ host: shows one toast and prints what became of it.
#include <brevanote.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#if defined(_WIN32)
#include <windows.h>
#endif

struct Host final : ToastCallback {
  // Runs on a thread of the platform's choosing.
  void OnToastEvent(ToastId id, int32_t kind) override {
    const char* const names[] = {"activated", "dismissed", "failed"};
    std::printf("toast %lu %s\n", static_cast<unsigned long>(id), names[kind]);
    heard = true;
  }
  std::atomic<bool> heard{false};
};

int main() {
  Host host;
  ToastId id = 0;
  if (InitializeToasts(&host, BREVANOTE_TEXT("Brevanote C++ example")) != 0 ||
      ShowToast(BREVANOTE_TEXT("Tea"), BREVANOTE_TEXT("is ready"), nullptr, 0, &id) != 0) {
    return 1;
  }
  std::printf("shown toast %lu\n", static_cast<unsigned long>(id));
  for (int waited = 0; !host.heard && waited < 600; ++waited) {
#if defined(_WIN32)
    MSG message; // the thread that initialized pumps its messages
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessageW(&message);
    }
#endif
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  UnInitializeToasts();
  return host.heard ? 0 : 2;
}
