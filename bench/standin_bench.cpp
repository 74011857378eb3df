// The module against the bare platform sequence on the native stand-in:
// ShowToast (text, image), HideToast and each kind of event, through the
// first interface and the second (event_*_content), with n toasts already
// recorded, UnInitializeToasts per recorded toast, and event dispatch from
// 1, 2, 4 and 8 platform threads.
//
// The machine is shared, so the two sides are measured in pairs: every
// iteration prepares a batch for each side in the same way and at the same
// time, then times the module's batch and the bare one back to back (the
// order alternates). A benchmark reports both sides' nanoseconds per
// operation and their ratio; setup and clean-up are left out. The summary
// at the end gives the median over the repetitions; scripts/bench runs it.
//   brevanote_standin_bench [--ratios_out=FILE] [Google Benchmark flags]
#include "bench/bench_rig.h"
#include "bench/paired_timing.h"
#include "bench/ratio_reporter.h"
#include "brevanote.h"
#include "platform/standin/apartment.h"
#include "platform/standin/notifications/toast_service.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using bench::Toast;
using Clock = std::chrono::steady_clock;

constexpr int kBatch = 2000;
constexpr WCHAR kTitle[] = WIDE("Tea");
constexpr WCHAR kBody[] = WIDE("is ready, in the kitchen");
constexpr WCHAR kImage[] = WIDE("/usr/share/pixmaps/tea-cup.png");
const std::vector<long> kRecorded = {100, 1000, 10000, 100000, 1000000};
const std::vector<long> kTeardown = {100, 1000, 10000, 100000};

bench::CountingHost host;
std::mt19937 shuffler(13);

// The toasts on record in the module's table before a benchmark's own. They
// are there when either side runs: the bare sequence has no table, so n
// changes nothing else for it.
std::vector<ToastId> recorded;

void EnsureRecorded(std::size_t n) {
  while (recorded.size() < n) {
    ToastId id = 0;
    ShowToast(kTitle, kBody, nullptr, 0, &id);
    recorded.push_back(id);
  }
  while (recorded.size() > n) {
    HideToast(recorded.back());
    recorded.pop_back();
  }
}

using bench::kBare;
using bench::kModule;
using bench::Report;
using bench::Side;
using bench::TimePair;

// Which interface shows the toasts and hears their events: the first
// (ShowToast and the host's callback) or the second (ShowToastWithContent
// and the host's handler, told each event's details).
enum class Interface { kFirst, kSecond };

void BREVANOTE_CALL QuietHandler(void* /*context*/, const BrevanoteToastEvent* /*event*/) {}

// Makes `which` the module's interface for the events that follow; the
// toasts recorded stay recorded.
void Use(Interface which) {
  if (which == Interface::kFirst) {
    InitializeToasts(&host, u"Brevanote Bench");
    return;
  }
  BrevanoteOptions options{};
  options.size = sizeof(options);
  options.shortcutName = u"Brevanote Bench";
  options.shortcutPolicy = BrevanoteShortcutCreate;
  options.handler = QuietHandler;
  InitializeToastsWithOptions(&options);
}

struct Shown {
  ToastId id = 0;
  // The benchmark's own reference, by which it raises the toast's events,
  // and the stand-in's object behind it.
  Toast toast;
  standin::ToastNotification* raised = nullptr;
  // The bare host's reference, the counterpart of the module's table entry:
  // given back when the toast is hidden or its event has arrived, as the
  // module gives back its entry's, so that both sides make that Release.
  Toast host;
};

// `timed`: only what the host itself gets back, so that neither side does
// more than the other (the module's toast is looked up only for events).
Shown Show(Side side, const WCHAR* image, bool timed = false, Interface which = Interface::kFirst) {
  Shown shown;
  if (side == kModule) {
    if (which == Interface::kFirst) {
      ShowToast(kTitle, kBody, image, 0, &shown.id);
    } else {
      BrevanoteToast content{};
      content.size = sizeof(content);
      content.title = kTitle;
      content.body = kBody;
      content.imagePath = image;
      ShowToastWithContent(&content, &shown.id);
    }
    if (!timed) {
      shown.toast = bench::LastShown();
      shown.raised = standin::AsStandinToast(shown.toast.Get());
    }
  } else {
    static ToastId bareIds = 0;
    shown.host =
        bench::BareShow(kTitle, kBody, image, ++bareIds, which == Interface::kFirst ? nullptr : QuietHandler);
    if (!timed) {
      shown.toast = shown.host;
      shown.raised = standin::AsStandinToast(shown.toast.Get());
    }
  }
  return shown;
}

void Hide(Side side, Shown& shown) {
  if (side == kModule) {
    HideToast(shown.id);
  } else {
    bench::BareHide(shown.host.Get());
    shown.host.Reset();
  }
}

using Batches = std::array<std::vector<Shown>, 2>;

// A batch for each side, shown in turns so that both meet the same heap
// and caches; in random order, as hides and events come, unless `shuffled`
// is false (a teardown walks in the order of showing).
Batches ShowBatches(std::size_t count, bool shuffled = true, Interface which = Interface::kFirst) {
  Batches batches;
  for (std::size_t i = 0; i < count; ++i) {
    batches[kModule].push_back(Show(kModule, nullptr, false, which));
    batches[kBare].push_back(Show(kBare, nullptr, false, which));
  }
  for (auto& batch : batches) {
    if (shuffled) {
      std::shuffle(batch.begin(), batch.end(), shuffler);
    }
  }
  return batches;
}

void ShowBenchmark(benchmark::State& state, const WCHAR* image) {
  EnsureRecorded(static_cast<std::size_t>(state.range(0)));
  std::array<double, 2> spent{};
  long iteration = 0;
  for (auto _ : state) {
    Batches batches;
    TimePair(iteration++, spent, [&](Side side) {
      for (int i = 0; i < kBatch; ++i) {
        batches[side].push_back(Show(side, image, true));
      }
    });
    for (const Side side : {kModule, kBare}) {
      for (Shown& shown : batches[side]) {
        Hide(side, shown);
      }
    }
  }
  Report(state, spent, static_cast<double>(iteration) * kBatch);
}

void HideBenchmark(benchmark::State& state) {
  EnsureRecorded(static_cast<std::size_t>(state.range(0)));
  std::array<double, 2> spent{};
  long iteration = 0;
  for (auto _ : state) {
    Batches batches = ShowBatches(kBatch);
    TimePair(iteration++, spent, [&](Side side) {
      for (Shown& shown : batches[side]) {
        Hide(side, shown);
      }
    });
  }
  Report(state, spent, static_cast<double>(iteration) * kBatch);
}

// An event of n recorded toasts' kind through `which` interface: the bare
// host of the second reads what the module's handler is told.
void EventBenchmark(benchmark::State& state, bench::Event event, Interface which) {
  EnsureRecorded(static_cast<std::size_t>(state.range(0)));
  bench::SetBareHost(&host);
  Use(which);
  std::array<double, 2> spent{};
  long iteration = 0;
  for (auto _ : state) {
    Batches batches = ShowBatches(kBatch, true, which);
    TimePair(iteration++, spent, [&](Side side) {
      for (Shown& shown : batches[side]) {
        bench::Raise(shown.raised, event);
        // The bare host forgets its toast (the module's reference went in
        // the event); nothing on the module's side.
        shown.host.Reset();
      }
    });
  }
  Use(Interface::kFirst);
  Report(state, spent, static_cast<double>(iteration) * kBatch);
}

// The whole teardown with n toasts recorded, per toast, each toast ending
// inside the timing on both sides: the module's UnInitializeToasts, which
// hides every recorded toast and lets its table's reference go, against a
// host that keeps a reference to each toast it showed and, at its end,
// hides each in turn and lets that reference go. Neither keeps any other
// (the benchmark keeps none of its own), so each release is the toast's
// last and its end, with its handler's, is on both clocks; the host's list
// itself goes after the timing, as the benchmark's own storage.
void UnInitializeBenchmark(benchmark::State& state) {
  EnsureRecorded(0);
  const auto n = static_cast<std::size_t>(state.range(0));
  std::array<double, 2> spent{};
  long iteration = 0;
  for (auto _ : state) {
    Batches batches;
    for (std::size_t i = 0; i < n; ++i) {
      batches[kModule].push_back(Show(kModule, nullptr, true));
      batches[kBare].push_back(Show(kBare, nullptr, true));
    }
    TimePair(iteration++, spent, [&](Side side) {
      if (side == kModule) {
        UnInitializeToasts();
      } else {
        for (Shown& shown : batches[kBare]) {
          Hide(kBare, shown);
        }
      }
    });
    InitializeToasts(&host, u"Brevanote Bench");
  }
  Report(state, spent, static_cast<double>(iteration) * static_cast<double>(n));
}

// Events from `threads` platform threads at once, each on toasts of its own,
// straight into the module's handlers as the platform calls them. The rate
// of n threads is set against one thread's, so the one thread must run as
// fast as the module lets it, or a slow single thread would flatter the
// ratio: each thread raises its toasts' events in the order they were
// shown (as a burst of toasts timing out does, and as their handlers lie
// in memory), and with work_ns 0 the host's callback returns at once and
// counts nothing, so that no counter shared by the threads is in the
// timing. What stays shared is what the module shares: its one lock, held
// across the callback, and its table.
void DispatchBenchmark(benchmark::State& state) {
  EnsureRecorded(0);
  const auto threads = static_cast<std::size_t>(state.range(0));
  bench::CountingHost busy(static_cast<double>(state.range(1)));
  bench::QuietHost quiet;
  InitializeToasts(state.range(1) == 0 ? static_cast<ToastCallback*>(&quiet) : &busy, u"Brevanote Bench");
  for (auto _ : state) {
    std::vector<std::vector<winrt_toast::IToastActivatedHandler*>> handlers(threads);
    // Kept alive here: the end of a toast is the platform's cost, not the event's.
    std::vector<Shown> toasts;
    for (auto& own : handlers) {
      for (int i = 0; i < kBatch; ++i) {
        const Shown& shown = toasts.emplace_back(Show(kModule, nullptr));
        own.push_back(shown.raised->AddRefActivatedHandler());
      }
    }
    std::atomic<bool> go{false};
    std::atomic<std::size_t> ready{0};
    std::vector<std::thread> delivering;
    delivering.reserve(handlers.size());
    for (auto& own : handlers) {
      delivering.push_back(standin::StartPlatformThread([&go, &ready, &own] {
        ready.fetch_add(1);
        while (!go.load(std::memory_order_acquire)) {
        }
        for (winrt_toast::IToastActivatedHandler* handler : own) {
          handler->Invoke(nullptr, nullptr);
        }
      }));
    }
    while (ready.load() < threads) {
    }
    const auto start = Clock::now();
    go.store(true, std::memory_order_release);
    for (std::thread& thread : delivering) {
      thread.join();
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    for (auto& own : handlers) {
      for (winrt_toast::IToastActivatedHandler* handler : own) {
        handler->Release();
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch * state.range(0));
  InitializeToasts(&host, u"Brevanote Bench");
}

void Register() {
  const auto perRecorded = [](const char* operation, auto body, const std::vector<long>& counts,
                              int iterations) {
    auto* registered = benchmark::RegisterBenchmark(operation, body);
    for (const long n : counts) {
      registered->Arg(n);
    }
    registered->Iterations(iterations);
  };
  perRecorded(
      "show_text", [](benchmark::State& state) { ShowBenchmark(state, nullptr); }, kRecorded, 10);
  perRecorded(
      "show_image", [](benchmark::State& state) { ShowBenchmark(state, kImage); }, kRecorded, 10);
  perRecorded("hide", HideBenchmark, kRecorded, 10);
  const struct {
    const char* name;
    bench::Event event;
    Interface which;
  } events[] = {{"event_activated", bench::Event::Activated, Interface::kFirst},
                {"event_dismissed", bench::Event::Dismissed, Interface::kFirst},
                {"event_failed", bench::Event::Failed, Interface::kFirst},
                {"event_activated_content", bench::Event::Activated, Interface::kSecond},
                {"event_dismissed_content", bench::Event::Dismissed, Interface::kSecond},
                {"event_failed_content", bench::Event::Failed, Interface::kSecond}};
  for (const auto& each : events) {
    perRecorded(
        each.name,
        [event = each.event, which = each.which](benchmark::State& state) {
          EventBenchmark(state, event, which);
        },
        kRecorded, 10);
  }
  perRecorded("uninitialize", UnInitializeBenchmark, kTeardown, 3);
  auto* dispatch = benchmark::RegisterBenchmark("dispatch", DispatchBenchmark);
  for (const long work : {0L, 1000L}) {
    for (const long threads : {1L, 2L, 4L, 8L}) {
      dispatch->Args({threads, work});
    }
  }
  dispatch->ArgNames({"threads", "work_ns"})->UseManualTime()->Iterations(10);
}

std::vector<bench::Ratio> Ratios(const bench::RatioReporter& reporter) {
  std::vector<bench::Ratio> ratios;
  const auto overBare = [&](const char* operation, long n, double limit) {
    const std::string name = std::string(operation) + "/" + std::to_string(n);
    if (reporter.Has(name)) {
      ratios.push_back({name + " module/bare", reporter.Median(name, "ratio"), limit, true});
    }
  };
  for (const long n : kRecorded) {
    overBare("show_text", n, 0);
    overBare("show_image", n, 0);
    overBare("hide", n, n == 1000 ? 1.10 : (n == 1000000 ? 1.25 : 0));
    for (const char* event : {"event_activated", "event_dismissed", "event_failed"}) {
      overBare(event, n, 1.10);
      overBare((std::string(event) + "_content").c_str(), n, 1.10);
    }
  }
  for (const long n : kTeardown) {
    overBare("uninitialize", n, 1.10);
  }
  for (const long work : {0L, 1000L}) {
    const auto name = [work](long threads) {
      return "dispatch/threads:" + std::to_string(threads) + "/work_ns:" + std::to_string(work);
    };
    if (!reporter.Has(name(1))) {
      continue;
    }
    for (const long threads : {2L, 4L, 8L}) {
      if (reporter.Has(name(threads))) {
        ratios.push_back({"dispatch rate " + std::to_string(threads) + " threads/1, callback " +
                              std::to_string(work) + " ns",
                          reporter.Median(name(threads)) / reporter.Median(name(1)),
                          work == 0 && threads == 8 ? 0.50 : 0, false});
      }
    }
  }
  return ratios;
}

} // namespace

int main(int argc, char** argv) {
  const std::string ratiosPath = bench::TakeRatiosPath(argc, argv);
  bench::PreparePlatform();
  if (InitializeToasts(&host, u"Brevanote Bench") < 0) {
    std::fprintf(stderr, "brevanote_standin_bench: InitializeToasts failed\n");
    return 1;
  }
  Register();
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  EnsureRecorded(0);
  UnInitializeToasts();
  bench::EndPlatform();
  return bench::ReportRatios(Ratios(reporter), ratiosPath) ? 0 : 2;
}
