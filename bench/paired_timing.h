#pragma once
// Ours and a baseline (a peer, or the plain form of the same work) one after the other in every iteration, so that
// both see the same load on a shared machine. The iteration's time is ours; the counters give the mean of each in
// milliseconds under the names chosen, and their ratio (ours / baseline).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <type_traits>

namespace kestrave::bench {

struct CounterNames {
  std::string ours, baseline, ratio;
};

enum class Order {
  kOursFirst,
  kBaselineFirst,  // ours works on what the baseline leaves (a cut after the restore)
};

// A baseline that returns a double gives its own time in seconds (a peer timing its own picture); otherwise the
// call is timed here.
template <typename Ours, typename Baseline>
void timePair(benchmark::State& state, const CounterNames& names, const Ours& ours, const Baseline& baseline,
              Order order = Order::kOursFirst) {
  using Clock = std::chrono::steady_clock;
  const auto seconds = [](Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
  };
  const auto timeBaseline = [&] {
    const Clock::time_point start = Clock::now();
    if constexpr (std::is_same_v<decltype(baseline()), double>) {
      return baseline();
    } else {
      baseline();
      return seconds(start);
    }
  };
  double oursSeconds = 0.0, baselineSeconds = 0.0;
  for (auto _ : state) {
    if (order == Order::kBaselineFirst) baselineSeconds += timeBaseline();
    const Clock::time_point start = Clock::now();
    ours();
    benchmark::ClobberMemory();
    const double oursTime = seconds(start);
    if (order == Order::kOursFirst) baselineSeconds += timeBaseline();
    state.SetIterationTime(oursTime);
    oursSeconds += oursTime;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters[names.ours] = 1e3 * oursSeconds / n;
  state.counters[names.baseline] = 1e3 * baselineSeconds / n;
  state.counters[names.ratio] = baselineSeconds > 0.0 ? oursSeconds / baselineSeconds : 0.0;
}

}  // namespace kestrave::bench
