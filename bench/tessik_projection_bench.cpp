// Projection tools and the checksum.
#include <benchmark/benchmark.h>

#include <vector>

#include "tessik.h"
#include "tessik_bench_images.h"

namespace {

void BM_FpjOneView(benchmark::State& state) {
  const std::vector<int16_t> slice = tessik_bench::makeSlice(8);
  std::vector<float> sino(2050 * 360);
  for (auto _ : state) {
    fpj(sino.data(), slice.data(), 360, 37);
    benchmark::DoNotOptimize(sino.data());
  }
}
BENCHMARK(BM_FpjOneView)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BpjOneView(benchmark::State& state) {
  std::vector<float> proj(2050);
  // A repeating ramp from 0 to 96, so the input is the same in every run without a random
  // generator.
  for (int k = 0; k < 2050; ++k) proj[k] = static_cast<float>(k % 97);
  std::vector<float> image(512 * 512, 0.0f);
  for (auto _ : state) {
    // The image is zeroed once, before the loop; each later call starts from what the one before
    // left in it.
    bpj(image.data(), proj.data(), 0.37f, 0.01f);
    benchmark::DoNotOptimize(image.data());
  }
}
BENCHMARK(BM_BpjOneView)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Crc16OneMebibyte(benchmark::State& state) {
  std::vector<uint8_t> data(1 << 20);
  // The product is formed before the shift, and the cast keeps its bits 24 to 31: i = 1 gives 158
  // and i = 2 gives 60.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
  for (auto _ : state) benchmark::DoNotOptimize(CRC16(data.data(), static_cast<int32_t>(data.size())));
  // Lets the library report throughput: 1048576 bytes for each iteration.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_Crc16OneMebibyte)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
