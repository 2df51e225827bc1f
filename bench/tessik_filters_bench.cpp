// Noise-reduction filters on 512 x 512 slices.
#include <benchmark/benchmark.h>

#include <vector>

#include "tessik.h"
#include "tessik_bench_images.h"

namespace {

void BM_Bilate2dct(benchmark::State& state) {
  const std::vector<int16_t> src = tessik_bench::makeSlice(1);
  // Sized from the slice, so the output has 512 * 512 samples like the input.
  std::vector<int16_t> dst(src.size());
  // sigma 1.0 gives radius 2, sigma 3.0 radius 5.
  const float sigma = state.range(0) == 2 ? 1.0f : 3.0f;
  for (auto _ : state) {
    bilate2dct(src.data(), src.data(), dst.data(), 60.0f, sigma, sigma);
    benchmark::DoNotOptimize(dst.data());
  }
}
// The argument selects a sigma and is not passed to the filter: 2 gives 1.0, and 5 falls to the
// other branch and gives 3.0.
BENCHMARK(BM_Bilate2dct)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Bilate2dms(benchmark::State& state) {
  const std::vector<int16_t> src = tessik_bench::makeSlice(2);
  std::vector<int16_t> dst(src.size());
  const int radius = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // Here the argument itself goes to the filter and the last parameter follows from it: 2 gives
    // 1.0 and 5 gives 2.5, so the second case does not match the 3.0 used in BM_Bilate2dct.
    bilate2dms(src.data(), src.data(), dst.data(), 512, 512, 60.0f, radius, radius * 0.5f);
    benchmark::DoNotOptimize(dst.data());
  }
}
BENCHMARK(BM_Bilate2dms)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Bilate3dctms(benchmark::State& state) {
  std::vector<int16_t> volume;
  for (int z = 0; z < 3; ++z) {
    // Seeds 10, 11 and 12 give the three slices the same discs but different noise.
    const std::vector<int16_t> slice = tessik_bench::makeSlice(10 + z);
    volume.insert(volume.end(), slice.begin(), slice.end());
  }
  // Room for one slice of 262144 samples, while the volume holds three, so the call below must not
  // write more than that.
  std::vector<int16_t> dst(512 * 512);
  for (auto _ : state) {
    bilate3dctms(volume.data(), volume.data(), dst.data(), 3, 60.0f, 2, 1.0f, 1, 0.8f, 1);
    benchmark::DoNotOptimize(dst.data());
  }
}
BENCHMARK(BM_Bilate3dctms)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Nlm2dct(benchmark::State& state) {
  const std::vector<int16_t> src = tessik_bench::makeSlice(3);
  std::vector<int16_t> dst(src.size());
  for (auto _ : state) {
    nlm2dct(src.data(), dst.data(), 5, 2, 1.0f, 40.0f);
    benchmark::DoNotOptimize(dst.data());
  }
}
BENCHMARK(BM_Nlm2dct)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Mediantd(benchmark::State& state) {
  const std::vector<int16_t> src = tessik_bench::makeSlice(4);
  std::vector<int16_t> dst(src.size());
  for (auto _ : state) {
    // The destination comes first here, unlike in the bilateral and nlm2dct calls above.
    mediantd(dst.data(), src.data(), 512, 512);
    benchmark::DoNotOptimize(dst.data());
  }
}
// Reported in microseconds, where the benchmarks above use milliseconds; keep the unit in mind
// when comparing rows.
BENCHMARK(BM_Mediantd)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Ctcircleblur(benchmark::State& state) {
  const std::vector<int16_t> src = tessik_bench::makeSlice(5);
  std::vector<int16_t> dst(src.size());
  for (auto _ : state) {
    ctcircleblur(dst.data(), src.data(), 0, 10.0f);
    benchmark::DoNotOptimize(dst.data());
  }
}
BENCHMARK(BM_Ctcircleblur)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
