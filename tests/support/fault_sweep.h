// Fault sweep by countdown: count the platform calls that one step makes,
// then fail the 1st, the 2nd, ... of them, once and from then on, until a
// run injects nothing. The sites come from the stand-in's call log, so a
// platform call added to a step is swept without touching its test.
#pragma once

#include "support/standin_control.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace fault_sweep {

// One run of the step under test, as its check sees it.
struct SweepRun {
  std::size_t nth = 0; // 0: the counting run, nothing injected
  standin::FaultMode mode = standin::FaultMode::Once;
  HRESULT injectedResult = S_OK;
  std::vector<std::string> calls; // the step's platform calls, in order
  std::vector<bool> failed;       // per call: whether it was made to fail

  bool AnyFailed() const;
  // Whether some call of `operation` failed; whether one was made at all.
  bool Failed(const std::string& operation) const;
  bool Made(const std::string& operation) const;
  // Whether a call of `operation` was made and succeeded.
  bool Succeeded(const std::string& operation) const;
  // The injected calls as "index:operation", for failure messages.
  std::string Describe() const;
};

struct Step {
  std::string name;
  // Before each run, unfaulted: a clean stand-in and the state the step needs.
  std::function<void()> arrange;
  // The step itself, with the fault armed.
  std::function<void()> act;
  // After the fault is cleared: the result and the state left behind.
  std::function<void(const SweepRun&)> check;
  // After the check: the module torn down and the platform's handlers let go.
  std::function<void()> teardown;
};

struct Summary {
  std::size_t sites = 0;
  std::size_t runs = 0;
};

// Sweeps `step` with `hr` as the injected failure. Every run ends with
// nothing outstanding in the stand-in and no unexpected call, or fails the
// test with the run's label.
Summary Sweep(const Step& step, HRESULT hr);

// One line per step on stdout, for the figures in the docs; PrintTotal
// adds the line of every step printed so far.
void Print(const std::string& name, const Summary& summary);
void PrintTotal();

} // namespace fault_sweep
