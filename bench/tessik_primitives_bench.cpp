// Timings of the slice window transfer (run on every redraw and while dragging the window) and of the bulk
// 16-bit fill and copy used to clear and move slices and volumes.
//   kestrave_bench --benchmark_filter=Tessik --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "phantom/phantom.h"
#include "tessik.h"

namespace {

constexpr int kSide = 512;
constexpr int32_t kBulkElements = int32_t{1} << 27;  // 256 MiB of 16-bit values

// A 512 x 512 slice of CT numbers: the middle plane of a small phantom, each sample repeated 8 x 8.
std::vector<int16_t> makeSlice() {
  constexpr int kPhantomSide = 64;
  const std::vector<int16_t> volume = kestrave::phantom::makeVolume(kPhantomSide, 7);
  std::vector<int16_t> slice(kSide * kSide);
  const int16_t* plane = volume.data() + kPhantomSide * kPhantomSide * (kPhantomSide / 2);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) slice[y * kSide + x] = plane[(y / 8) * kPhantomSide + x / 8];
  }
  return slice;
}

// The two bulk arrays, allocated and touched once for all bulk benchmarks.
struct BulkArrays {
  std::vector<int16_t> source = std::vector<int16_t>(kBulkElements, 1);
  std::vector<int16_t> destination = std::vector<int16_t>(kBulkElements, 2);
};

BulkArrays& bulkArrays() {
  static BulkArrays arrays;
  return arrays;
}

void BM_TessikCt2trnSlice(benchmark::State& state) {
  const std::vector<int16_t> slice = makeSlice();
  std::vector<uint8_t> picture(kSide * kSide);
  for (auto _ : state) {
    ct2trn(slice.data(), picture.data(), 400, 40, 0);
    benchmark::DoNotOptimize(picture.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_TessikCt2trnSlice)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_TessikVar2trnBulk(benchmark::State& state) {
  BulkArrays& arrays = bulkArrays();
  for (auto _ : state) {
    var2trn(arrays.destination.data(), arrays.source.data(), kBulkElements);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kBulkElements} * 2);
}
BENCHMARK(BM_TessikVar2trnBulk)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_TessikVar2clrBulk(benchmark::State& state) {
  BulkArrays& arrays = bulkArrays();
  for (auto _ : state) {
    var2clr(arrays.destination.data(), -1000, kBulkElements);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kBulkElements} * 2);
}
BENCHMARK(BM_TessikVar2clrBulk)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
