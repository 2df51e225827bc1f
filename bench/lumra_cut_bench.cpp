// Volume cuts on the 512^3 phantom: the depth cut (turned view), restoring the saved volume, and both in one pass.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "lumra.h"
#include "paired_timing.h"
#include "phantom/render_scene.h"

namespace {

void depthCut(benchmark::State& state) {
  const std::vector<int16_t>& saved = kestrave::phantom::sharedVolume512();
  std::vector<int16_t> volume = saved;
  for (auto _ : state) {
    state.PauseTiming();
    cut3drestore(volume.data(), saved.data(), 512, 512, 512);
    state.ResumeTiming();
    cut3dexec(volume.data(), 512, 512, 512, 0.5236f, 0.3491f, 0.0f, 20);
    benchmark::ClobberMemory();
  }
}

// The restore and the cut that follows it, timed apart in every iteration so that both see the same load on a
// shared machine: the iteration's time is the cut's; the counters give the mean of each and ratio = cut /
// restore (a copy of the volume).
void depthCutVersusRestore(benchmark::State& state) {
  const std::vector<int16_t>& saved = kestrave::phantom::sharedVolume512();
  std::vector<int16_t> volume = saved;
  kestrave::bench::timePair(
      state, {"cut_ms", "restore_ms", "ratio"},
      [&] { cut3dexec(volume.data(), 512, 512, 512, 0.5236f, 0.3491f, 0.0f, 20); },
      [&] {
        cut3drestore(volume.data(), saved.data(), 512, 512, 512);
        benchmark::ClobberMemory();
      },
      kestrave::bench::Order::kBaselineFirst);
}

// The program's depth cut, the restore and the cut in one pass, against the two calls one after the other; ratio =
// one pass / two calls.
void depthCutFromBackupVersusRestoreThenCut(benchmark::State& state) {
  const std::vector<int16_t>& saved = kestrave::phantom::sharedVolume512();
  std::vector<int16_t> volume = saved;
  kestrave::bench::timePair(
      state, {"one_pass_ms", "restore_then_cut_ms", "ratio"},
      [&] { cut3dexecfrom(volume.data(), saved.data(), 512, 512, 512, 0.5236f, 0.3491f, 0.0f, 20); },
      [&] {
        cut3drestore(volume.data(), saved.data(), 512, 512, 512);
        cut3dexec(volume.data(), 512, 512, 512, 0.5236f, 0.3491f, 0.0f, 20);
        benchmark::ClobberMemory();
      });
}

void restore(benchmark::State& state) {
  const std::vector<int16_t>& saved = kestrave::phantom::sharedVolume512();
  std::vector<int16_t> volume(saved.size(), 0);
  for (auto _ : state) {
    cut3drestore(volume.data(), saved.data(), 512, 512, 512);
    benchmark::ClobberMemory();
  }
}

void rectangleCut(benchmark::State& state) {
  const std::vector<int16_t>& saved = kestrave::phantom::sharedVolume512();
  std::vector<int16_t> volume = saved;
  for (auto _ : state) {
    cutroi(volume.data(), 512, 512, 512, 0.5236f, 0.3491f, 0.0f, -60.0f, -60.0f, 60.0f, 60.0f);
    benchmark::ClobberMemory();
  }
}

BENCHMARK(depthCut)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(depthCutVersusRestore)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(depthCutFromBackupVersusRestoreThenCut)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(restore)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(rectangleCut)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
