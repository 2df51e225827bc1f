// Magnification of the 256 x 256 quick render to 512 x 512.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "lumra.h"

namespace {

// Fills a 256 x 256 source of four bytes per pixel once, outside the timed loop, then times only
// its enlargement into one reused 512 x 512 buffer.
void magnifyQuickRender(benchmark::State& state) {
  // The fixed seed gives the same source bytes on every run.
  std::mt19937 random(1);
  std::vector<uint8_t> source(256 * 256 * 4);
  for (uint8_t& byte : source) byte = static_cast<uint8_t>(random());
  std::vector<uint8_t> picture(512 * 512 * 4);
  for (auto _ : state) {
    ucharcubicmag(picture.data(), source.data(), 512, 512, 256, 256);
    benchmark::DoNotOptimize(picture.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(magnifyQuickRender)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
