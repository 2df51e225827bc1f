// Interactive depth renderer on the 512^3 phantom: quick 256x256 preview and full 512x512 picture.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "lumra.h"
#include "phantom/render_scene.h"

namespace {

// Settings of the program's default parameter set: light at 5 deg / -15 deg, ambient share 0.7 passed
// halved, exponent 60, diffuse 0.95, specular 0.5, bone window 150 .. 400, 8 workers.
void renderDepth(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const bool turned = state.range(1) != 0;
  const float degrees = 3.14159265f / 180.0f;
  const float a1 = turned ? 30.0f * degrees : 0.0f;
  const float a2 = turned ? 20.0f * degrees : 0.0f;
  const std::vector<int16_t>& volume = kestrave::phantom::sharedVolume512();
  const std::vector<float> colours = kestrave::phantom::defaultColourRamp();
  std::vector<float> view(128, 0.0f);
  view[0] = std::tan(5.0f * degrees);
  view[1] = std::tan(-15.0f * degrees);
  view[100] = 1.0f;
  const float material[3] = {60.0f, 0.95f, 0.5f};
  std::vector<uint8_t> picture(static_cast<size_t>(size) * size * 4);
  for (auto _ : state) {
    vr3dz1ms(picture.data(), volume.data(), colours.data(), 512, 512, 512, size, size, 150.0f, 400.0f, a1, a2, 0.0f,
             view.data(), 0.35f, material, 8);
    benchmark::DoNotOptimize(picture.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(renderDepth)
    ->ArgNames({"size", "turned"})
    ->Args({256, 0})
    ->Args({512, 0})
    ->Args({256, 1})
    ->Args({512, 1})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()  // CPU column: all workers together, steadier than wall time on a shared machine
    ->UseRealTime();

}  // namespace
