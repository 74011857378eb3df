#include "bench/ratio_reporter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace bench {

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    if (run.run_type != Run::RT_Iteration || run.error_occurred) {
      continue;
    }
    // By function and arguments: the iteration count and time kind do not
    // tell two benchmarks apart here.
    const std::string& arguments = run.run_name.args;
    auto& counters = values_[run.run_name.function_name + (arguments.empty() ? "" : "/" + arguments)];
    for (const auto& counter : run.counters) {
      counters[counter.first].push_back(counter.second.value);
    }
  }
}

const std::vector<double>& RatioReporter::Values(const std::string& name, const std::string& counter) const {
  static const std::vector<double> none;
  const auto found = values_.find(name);
  if (found == values_.end()) {
    return none;
  }
  const auto values = found->second.find(counter);
  return values == found->second.end() ? none : values->second;
}

double RatioReporter::Median(const std::string& name, const std::string& counter) const {
  std::vector<double> values = Values(name, counter);
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double RatioReporter::Least(const std::string& name, const std::string& counter) const {
  const std::vector<double>& values = Values(name, counter);
  return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

bool ReportRatios(const std::vector<Ratio>& ratios, const std::string& path) {
  bool met = true;
  std::printf("\n%-44s %8s  %s\n", "ratio", "value", "target");
  for (const Ratio& ratio : ratios) {
    std::string target = "-";
    if (ratio.limit > 0) {
      const bool ok = ratio.atMost ? ratio.value <= ratio.limit : ratio.value >= ratio.limit;
      met = met && ok;
      char text[64];
      std::snprintf(text, sizeof text, "%s %.2f %s", ratio.atMost ? "<=" : ">=", ratio.limit,
                    ok ? "met" : "MISSED");
      target = text;
    }
    std::printf("%-44s %8.3f  %s\n", ratio.name.c_str(), ratio.value, target.c_str());
  }
  if (!path.empty()) {
    std::ofstream out(path);
    out << "{\n";
    for (std::size_t i = 0; i < ratios.size(); ++i) {
      out << "  \"" << ratios[i].name << "\": " << ratios[i].value << (i + 1 < ratios.size() ? ",\n" : "\n");
    }
    out << "}\n";
  }
  return met;
}

std::string TakeRatiosPath(int& argc, char** argv) {
  static constexpr char kFlag[] = "--ratios_out=";
  std::string path;
  int kept = 0;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], kFlag, sizeof kFlag - 1) == 0) {
      path = argv[i] + sizeof kFlag - 1;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return path;
}

} // namespace bench
