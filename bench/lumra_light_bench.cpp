// Photo-real pair (light sweep + lit renderer) on the 512^3 phantom at the program's settings.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "lumra.h"
#include "phantom/render_scene.h"

namespace {

// The program's default lights: (5 deg, -15 deg) and four more spread by +-15 deg around it; bone window,
// S = 200, 8 workers, full ambient share 0.7.
std::vector<float> fiveLightView() {
  const float degrees = 3.14159265f / 180.0f;
  const float angles[5][2] = {{5, -15}, {-10, -30}, {20, -30}, {-10, 0}, {20, 0}};
  std::vector<float> view(128, 0.0f);
  for (int l = 0; l < 5; ++l) {
    view[2 * l] = std::tan(angles[l][0] * degrees);
    view[2 * l + 1] = std::tan(angles[l][1] * degrees);
  }
  view[100] = 1.0f;
  return view;
}

void lightSweep(benchmark::State& state) {
  const std::vector<int16_t>& volume = kestrave::phantom::sharedVolume512();
  const std::vector<float> view = fiveLightView();
  // Each sweep also frees the volume the one before left behind.
  for (auto _ : state) {
    vr3dsdms(nullptr, volume.data(), 512, 512, 512, 512, 512, 200, 150.0f, 400.0f, 0.0f, 0.0f, 0.0f, view.data(), 8);
  }
}

void photoRealPair(benchmark::State& state) {
  const bool turned = state.range(0) != 0;
  const float degrees = 3.14159265f / 180.0f;
  const float a1 = turned ? 30.0f * degrees : 0.0f;
  const float a2 = turned ? 20.0f * degrees : 0.0f;
  const std::vector<int16_t>& volume = kestrave::phantom::sharedVolume512();
  const std::vector<float> colours = kestrave::phantom::defaultColourRamp();
  const std::vector<float> view = fiveLightView();
  const float material[3] = {60.0f, 0.95f, 0.5f};
  std::vector<uint8_t> picture(512 * 512 * 4);
  for (auto _ : state) {
    vr3dsdms(nullptr, volume.data(), 512, 512, 512, 512, 512, 200, 150.0f, 400.0f, a1, a2, 0.0f, view.data(), 8);
    vr3dzxms(picture.data(), volume.data(), colours.data(), 512, 512, 512, 512, 512, 200, 150.0f, 400.0f, a1, a2, 0.0f,
             view.data(), 0.7f, material, 8);
    benchmark::DoNotOptimize(picture.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(lightSweep)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(photoRealPair)
    ->ArgName("turned")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace
