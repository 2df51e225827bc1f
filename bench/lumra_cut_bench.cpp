// Volume cuts on the 512^3 phantom: the depth cut (turned view) and restoring the saved volume.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "lumra.h"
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
BENCHMARK(restore)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(rectangleCut)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
