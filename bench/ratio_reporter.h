// A console reporter that also keeps every repetition's rate, so that a run
// can end with ratios of medians and minima, and write them as JSON.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioReporter final : public benchmark::ConsoleReporter {
public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override;

  // A counter's value in every repetition of the benchmark, by name
  // (function and arguments); "items_per_second" is the rate.
  const std::vector<double>& Values(const std::string& name, const std::string& counter) const;
  double Median(const std::string& name, const std::string& counter = "items_per_second") const;
  double Least(const std::string& name, const std::string& counter) const;
  bool Has(const std::string& name) const { return values_.count(name) != 0; }

private:
  std::map<std::string, std::map<std::string, std::vector<double>>> values_;
};

// One figure of the run's summary.
struct Ratio {
  std::string name;
  double value;
  double limit; // 0: no target
  bool atMost;  // the target is an upper bound (else a lower one)
};

// Prints the ratios, each with its target when it has one, and writes them
// to `path` as a JSON object (none when empty). False when a target is missed.
bool ReportRatios(const std::vector<Ratio>& ratios, const std::string& path);

// Takes --ratios_out=PATH out of the arguments.
std::string TakeRatiosPath(int& argc, char** argv);

} // namespace bench
