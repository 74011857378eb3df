// The module and the bare platform timed side by side: each benchmark
// times one operation of each side back to back, the side that goes first
// alternating from turn to turn, so that neither always meets the warmer
// caches, and reports both per operation and their ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>

namespace bench {

enum Side { kModule, kBare };

// The two sides in the order that `turn` picks: the module first on even
// turns. What is done last is the warmest in the caches, so untimed setup
// and clean-up may alternate by it too.
inline std::array<Side, 2> InTurn(long turn) {
  return turn % 2 == 0 ? std::array<Side, 2>{kModule, kBare} : std::array<Side, 2>{kBare, kModule};
}

// Times run(side) for both sides, in the order that `turn` picks, and adds
// the seconds to `spent`.
template <class Run> void TimePair(long turn, std::array<double, 2>& spent, Run&& run) {
  for (const Side side : InTurn(turn)) {
    const auto start = std::chrono::steady_clock::now();
    run(side);
    spent[side] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
}

inline void Report(benchmark::State& state, const std::array<double, 2>& spent, double operations) {
  state.counters["module_ns"] = spent[kModule] * 1e9 / operations;
  state.counters["bare_ns"] = spent[kBare] * 1e9 / operations;
  state.counters["ratio"] = spent[kModule] / spent[kBare];
}

} // namespace bench
