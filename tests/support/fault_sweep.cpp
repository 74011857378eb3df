#include "support/fault_sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace fault_sweep {

bool SweepRun::AnyFailed() const { return std::find(failed.begin(), failed.end(), true) != failed.end(); }

bool SweepRun::Failed(const std::string& operation) const {
  for (std::size_t index = 0; index < calls.size(); ++index) {
    if (failed[index] && calls[index] == operation) {
      return true;
    }
  }
  return false;
}

bool SweepRun::Made(const std::string& operation) const {
  return std::find(calls.begin(), calls.end(), operation) != calls.end();
}

bool SweepRun::Succeeded(const std::string& operation) const {
  for (std::size_t index = 0; index < calls.size(); ++index) {
    if (!failed[index] && calls[index] == operation) {
      return true;
    }
  }
  return false;
}

std::string SweepRun::Describe() const {
  std::ostringstream text;
  text << (mode == standin::FaultMode::Once ? "once" : "from then on") << " from call " << nth << ", failed:";
  for (std::size_t index = 0; index < calls.size(); ++index) {
    if (failed[index]) {
      text << ' ' << index + 1 << ':' << calls[index];
    }
  }
  return text.str();
}

namespace {

// Runs the step once with the fault armed (nth 0: none) and checks it.
// Answers whether the run injected a failure.
bool RunOnce(const Step& step, std::size_t nth, standin::FaultMode mode, HRESULT hr, std::size_t& sites) {
  step.arrange();
  standin::ResetForTest(); // the countdown and the log start with the step
  if (nth > 0) {
    standin::FailCall(standin::kAnyOperation, nth, hr, mode);
  }
  step.act();
  const std::size_t injected = standin::InjectedFailures();
  standin::ClearFaults();

  SweepRun run;
  run.nth = nth;
  run.mode = mode;
  run.injectedResult = hr;
  run.calls = standin::CallLog();
  for (std::size_t index = 0; index < run.calls.size(); ++index) {
    const std::size_t position = index + 1;
    run.failed.push_back(nth > 0 &&
                         (position == nth || (mode == standin::FaultMode::FromThenOn && position > nth)));
  }
  if (nth == 0) {
    sites = run.calls.size();
  }
  const std::vector<std::string> unexpected = standin::UnexpectedCalls();

  SCOPED_TRACE(step.name + ": " + (nth == 0 ? std::string("counting run") : run.Describe()));
  EXPECT_EQ(unexpected, std::vector<std::string>{});
  // A fault at call N injects exactly when the step made N calls or more.
  EXPECT_EQ(injected > 0, nth > 0 && run.calls.size() >= nth);
  step.check(run);
  step.teardown();
  EXPECT_EQ(standin::Live(), standin::Outstanding{}) << standin::Describe(standin::Live());
  return injected > 0;
}

} // namespace

Summary Sweep(const Step& step, HRESULT hr) {
  Summary summary;
  RunOnce(step, 0, standin::FaultMode::Once, hr, summary.sites);
  summary.runs = 1;
  for (const standin::FaultMode mode : {standin::FaultMode::Once, standin::FaultMode::FromThenOn}) {
    for (std::size_t nth = 1;; ++nth) {
      std::size_t ignored = 0;
      const bool injected = RunOnce(step, nth, mode, hr, ignored);
      ++summary.runs;
      if (!injected || ::testing::Test::HasFatalFailure()) {
        break;
      }
      // A run that keeps injecting past every site would never end.
      if (nth > summary.sites + 1) {
        ADD_FAILURE() << step.name << ": injected beyond the " << summary.sites
                      << " sites of the counting run";
        break;
      }
    }
  }
  return summary;
}

namespace {
Summary& Total() {
  static Summary total;
  return total;
}
} // namespace

void Print(const std::string& name, const Summary& summary) {
  std::printf("fault sweep: %s: %zu sites, %zu runs\n", name.c_str(), summary.sites, summary.runs);
  std::fflush(stdout);
  Total().sites += summary.sites;
  Total().runs += summary.runs;
}

void PrintTotal() {
  if (Total().runs > 0) {
    std::printf("fault sweep: all: %zu sites, %zu runs\n", Total().sites, Total().runs);
    std::fflush(stdout);
  }
}

} // namespace fault_sweep
