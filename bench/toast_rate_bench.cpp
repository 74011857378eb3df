// Toasts shown and closed per second on a notification server of the
// session bus: the module's exports against libnotify, on dunst
// (--server=dunst, already running) or on our own test server in this
// process (--server=own). The two sides make the same round trips: a round
// shows a batch of toasts with the same title and body (each show waits for
// the server's id), then closes them one at a time, each close awaited
// before the next: libnotify's close waits for the server's reply, the
// module's for the server's NotificationClosed, which it hears as the
// toast's Dismissed event. libnotify's round also ends only once every
// "closed" signal has come in. scripts/bench runs it inside the desktop rig with
// repetitions in random order; the summary gives module/libnotify from the
// median and from the best repetition of each.
//   brevanote_toast_bench --server=dunst|own [--ratios_out=FILE] [Google Benchmark flags]
#include "bench/ratio_reporter.h"
#include "brevanote.h"
#include "desktop/test_server.h"

#include <benchmark/benchmark.h>
#include <libnotify/notify.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr int kBatch = 20;
constexpr char kTitle[] = "Tea";
constexpr char16_t kWideTitle[] = u"Tea";

// The same bodies on both sides, each toast of a batch its own: dunst stacks
// toasts of the same content into one.
std::string Body(int index) { return "is ready, in the kitchen (" + std::to_string(index + 1) + ")"; }
std::u16string WideBody(int index) {
  const std::string body = Body(index);
  return {body.begin(), body.end()};
}
constexpr auto kPatience = std::chrono::seconds(10);

class CountingCallback final : public ToastCallback {
public:
  void OnToastEvent(ToastId /*id*/, int32_t /*kind*/) override {
    {
      const std::lock_guard<std::mutex> hold(mutex_);
      ++events_;
    }
    // Off the mutex, which the woken waiter takes at once.
    changed_.notify_all();
  }
  bool WaitFor(long events) {
    std::unique_lock<std::mutex> hold(mutex_);
    return changed_.wait_for(hold, kPatience, [&] { return events_ >= events; });
  }
  long Events() {
    const std::lock_guard<std::mutex> hold(mutex_);
    return events_;
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  long events_ = 0;
};

CountingCallback callback;

void Module(benchmark::State& state) {
  std::vector<std::u16string> bodies;
  bodies.reserve(kBatch);
  for (int i = 0; i < kBatch; ++i) {
    bodies.push_back(WideBody(i));
  }
  for (auto _ : state) {
    ToastId ids[kBatch];
    for (int i = 0; i < kBatch; ++i) {
      if (ShowToast(kWideTitle, bodies[static_cast<std::size_t>(i)].c_str(), nullptr, 0, &ids[i]) < 0) {
        state.SkipWithError("ShowToast failed");
        return;
      }
    }
    for (const ToastId id : ids) {
      const long before = callback.Events();
      HideToast(id);
      if (!callback.WaitFor(before + 1)) {
        state.SkipWithError("a close did not come back");
        return;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void CountClosed(NotifyNotification* /*notification*/, gpointer counter) { ++*static_cast<int*>(counter); }

void Libnotify(benchmark::State& state) {
  std::vector<std::string> bodies;
  bodies.reserve(kBatch);
  for (int i = 0; i < kBatch; ++i) {
    bodies.push_back(Body(i));
  }
  for (auto _ : state) {
    int closed = 0;
    NotifyNotification* shown[kBatch];
    for (int i = 0; i < kBatch; ++i) {
      NotifyNotification*& notification = shown[i];
      notification = notify_notification_new(kTitle, bodies[static_cast<std::size_t>(i)].c_str(), nullptr);
      g_signal_connect(notification, "closed", G_CALLBACK(CountClosed), &closed);
      GError* error = nullptr;
      if (notify_notification_show(notification, &error) == FALSE) {
        g_clear_error(&error);
        state.SkipWithError("notify_notification_show failed");
        return;
      }
    }
    for (NotifyNotification* notification : shown) {
      GError* error = nullptr;
      if (notify_notification_close(notification, &error) == FALSE) {
        g_clear_error(&error);
      }
    }
    // The "closed" signals come through the default main context.
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    while (closed < kBatch && std::chrono::steady_clock::now() < giveUp) {
      g_main_context_iteration(nullptr, TRUE);
    }
    for (NotifyNotification* notification : shown) {
      g_object_unref(notification);
    }
    if (closed < kBatch) {
      state.SkipWithError("the closes did not come back");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

} // namespace

int main(int argc, char** argv) {
  const std::string ratiosPath = bench::TakeRatiosPath(argc, argv);
  std::string server = "own";
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--server=", 9) == 0) {
      server = argv[i] + 9;
    } else {
      rest.push_back(argv[i]);
    }
  }
  desktop_test::TestServer own;
  if (server == "own") {
    std::string why;
    if (!own.Start(why)) {
      std::fprintf(stderr, "brevanote_toast_bench: no test server: %s\n", why.c_str());
      return 1;
    }
  }
  if (InitializeToasts(&callback, u"Brevanote Bench") < 0 || notify_init("Brevanote Bench") == FALSE) {
    std::fprintf(stderr, "brevanote_toast_bench: InitializeToasts or notify_init failed\n");
    return 1;
  }
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  benchmark::RegisterBenchmark("module", Module)->Unit(benchmark::kMicrosecond)->UseRealTime();
  benchmark::RegisterBenchmark("libnotify", Libnotify)->Unit(benchmark::kMicrosecond)->UseRealTime();
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  UnInitializeToasts();
  notify_uninit();

  const std::string label = "on " + server + ": module/libnotify toasts per second";
  const double target = server == "own" ? 1.5 : 0;
  std::vector<bench::Ratio> ratios;
  if (reporter.Has("module") && reporter.Has("libnotify")) {
    ratios.push_back(
        {label + ", median", reporter.Median("module") / reporter.Median("libnotify"), target, false});
    // The best repetition of each: the fastest rate is the least disturbed.
    const auto best = [&](const char* name) {
      const std::vector<double>& rates = reporter.Values(name, "items_per_second");
      double most = 0;
      for (const double rate : rates) {
        most = rate > most ? rate : most;
      }
      return most;
    };
    ratios.push_back({label + ", best", best("module") / best("libnotify"), 0, false});
  }
  return bench::ReportRatios(ratios, ratiosPath) ? 0 : 2;
}
