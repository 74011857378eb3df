// Toasts shown and closed per second through the module's exports, against
// libnotify (notify_notification_show / _close) and notify-send, on the
// notification server of the session bus: dunst (--server=dunst, already
// running) or our own test server in this process (--server=own). Every
// round shows a batch of toasts and closes them; a round of the module ends
// when the server's closes have come back as the toasts' Dismissed events.
// The ratios of the rates are printed at the end. Run it with bench/run.sh.
#include "brevanote.h"
#include "desktop/test_server.h"

#include <benchmark/benchmark.h>
#include <libnotify/notify.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

constexpr int kBatch = 20;

class CountingCallback final : public ToastCallback {
public:
  void OnToastEvent(ToastId, int32_t) override {
    const std::lock_guard<std::mutex> hold(mutex_);
    ++events_;
    changed_.notify_all();
  }
  bool WaitFor(long events) {
    std::unique_lock<std::mutex> hold(mutex_);
    return changed_.wait_for(hold, std::chrono::seconds(10), [&] { return events_ >= events; });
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
  if (InitializeToasts(&callback, u"Brevanote Bench") < 0) {
    state.SkipWithError("InitializeToasts failed");
    return;
  }
  for (auto _ : state) {
    const long before = callback.Events();
    ToastId ids[kBatch];
    for (ToastId& id : ids) {
      if (ShowToast(u"Brevanote bench", u"a toast shown and closed", nullptr, 0, &id) < 0) {
        state.SkipWithError("ShowToast failed");
        return;
      }
    }
    for (const ToastId id : ids) {
      HideToast(id);
    }
    if (!callback.WaitFor(before + kBatch)) {
      state.SkipWithError("the closes did not come back");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  UnInitializeToasts();
}

void Libnotify(benchmark::State& state) {
  if (!notify_is_initted() && !notify_init("Brevanote Bench")) {
    state.SkipWithError("notify_init failed");
    return;
  }
  for (auto _ : state) {
    NotifyNotification* shown[kBatch];
    for (NotifyNotification*& notification : shown) {
      notification = notify_notification_new("libnotify bench", "a toast shown and closed", nullptr);
      GError* error = nullptr;
      if (!notify_notification_show(notification, &error)) {
        g_clear_error(&error);
        state.SkipWithError("notify_notification_show failed");
        return;
      }
    }
    for (NotifyNotification* notification : shown) {
      GError* error = nullptr;
      if (!notify_notification_close(notification, &error)) {
        g_clear_error(&error);
      }
      g_object_unref(notification);
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

// notify-send cannot close what it showed: shown only, one process each.
void NotifySend(benchmark::State& state) {
  for (auto _ : state) {
    char program[] = "notify-send";
    char summary[] = "notify-send bench";
    char body[] = "a toast shown";
    char* argv[] = {program, summary, body, nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("notify-send did not start");
      return;
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("notify-send failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

// Keeps each benchmark's rate for the ratios.
class RateReporter final : public benchmark::ConsoleReporter {
public:
  RateReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto found = run.counters.find("items_per_second");
      if (found != run.counters.end() && !run.error_occurred) {
        rates[run.run_name.function_name] = found->second.value;
      }
    }
  }
  std::map<std::string, double> rates;
};

} // namespace

int main(int argc, char** argv) {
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
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  benchmark::RegisterBenchmark("module_show_close", Module)->Unit(benchmark::kMicrosecond)->UseRealTime();
  benchmark::RegisterBenchmark("libnotify_show_close", Libnotify)
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("notify_send_show", NotifySend)->Unit(benchmark::kMicrosecond)->UseRealTime();
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto rate = [&](const char* name) {
    const auto found = reporter.rates.find(name);
    return found == reporter.rates.end() ? 0.0 : found->second;
  };
  const double module = rate("module_show_close");
  const double libnotify = rate("libnotify_show_close");
  const double notifySend = rate("notify_send_show");
  std::printf("server %s: module %.0f toasts/s, libnotify %.0f/s, notify-send %.0f/s\n", server.c_str(),
              module, libnotify, notifySend);
  if (libnotify > 0 && notifySend > 0) {
    std::printf("server %s: module/libnotify %.2f, module/notify-send %.2f\n", server.c_str(),
                module / libnotify, module / notifySend);
  }
  if (notify_is_initted()) {
    notify_uninit();
  }
  return 0;
}
