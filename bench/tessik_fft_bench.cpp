// FFT and frequency-domain smoothing of 512 x 512 slices.
#include <benchmark/benchmark.h>

#include <vector>

#include "tessik.h"
#include "tessik_bench_images.h"

namespace {

void BM_Cfft2dForward(benchmark::State& state) {
  std::vector<int16_t> slice = tessik_bench::makeSlice(6);
  std::vector<float> re(512 * 512), im(512 * 512);
  // The slice and both output arrays are set up before this loop because only the time spent
  // inside it is measured.
  for (auto _ : state) {
    cfft2d(slice.data(), re.data(), im.data(), 512, 1);
    benchmark::DoNotOptimize(re.data());
  }
}
// Real time is wall-clock time, so time spent waiting for other threads would count too.
BENCHMARK(BM_Cfft2dForward)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CtsmoothWtf(benchmark::State& state) {
  const std::vector<int16_t> original = tessik_bench::makeSlice(7);
  // The copy is made once, outside the timed loop, so it adds nothing to the result.
  std::vector<int16_t> src = original, dst(original.size());
  for (auto _ : state) {
    ctsmooth_wtf(src.data(), dst.data(), 0.5f, 0.4f, 2.0f, 0);
    benchmark::DoNotOptimize(dst.data());
  }
}
BENCHMARK(BM_CtsmoothWtf)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
