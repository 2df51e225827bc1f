// Renderer variants and the shadow-volume pair on the 512^3 phantom, 512 x 512 pictures.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "lumra.h"
#include "phantom/render_scene.h"

namespace {

// Times three ways of rendering the phantom, plus the shadow builder alone, each from the front
// and from a turned view. Every benchmark takes its view from a Scene built before the timed loop,
// so set-up stays out of the figures. The shadow builder and its renderer hand the grid over
// inside the library, not through an argument, so they must run in that order with matching
// volume, window and angles.
constexpr float kDegrees = 3.14159265f / 180.0f;
constexpr int kSize = 512;

// Default parameter set: light 1 at 5 deg / -15 deg, light 2 at -20 deg / 10 deg, bone window 150 .. 400.
struct Scene {
  std::vector<float> colours = kestrave::phantom::defaultColourRamp();
  std::vector<float> view = std::vector<float>(128, 0.0f);
  float material[3] = {60.0f, 0.95f, 0.5f};
  float a1, a2;

  // Turned gives a1 = 30 deg = 0.524 rad and a2 = 20 deg = 0.349 rad; the front view leaves both
  // at 0.
  explicit Scene(bool turned) : a1(turned ? 30.0f * kDegrees : 0.0f), a2(turned ? 20.0f * kDegrees : 0.0f) {
    // Each light takes two neighbouring slots, stored as tangents and not angles: 5 deg becomes
    // 0.087 and -15 deg becomes -0.268.
    view[0] = std::tan(5.0f * kDegrees);
    view[1] = std::tan(-15.0f * kDegrees);
    view[2] = std::tan(-20.0f * kDegrees);
    view[3] = std::tan(10.0f * kDegrees);
    view[100] = 1.0f;
  }
};

void diffuseSixteenWorkers(benchmark::State& state) {
  const std::vector<int16_t>& volume = kestrave::phantom::sharedVolume512();
  const Scene scene(state.range(0) != 0);
  // Four bytes per pixel here, 1048576 in all; planeSweep and shadowPair allocate three.
  std::vector<uint8_t> picture(size_t(kSize) * kSize * 4);
  for (auto _ : state) {
    vr3dz1ms2(picture.data(), volume.data(), scene.colours.data(), 512, 512, 512, kSize, kSize, 150.0f, 400.0f,
              scene.a1, scene.a2, 0.0f, 0, scene.view.data(), 0.35f, nullptr);
    benchmark::DoNotOptimize(picture.data());
    benchmark::ClobberMemory();
  }
}

void planeSweep(benchmark::State& state) {
  const std::vector<int16_t>& volume = kestrave::phantom::sharedVolume512();
  const Scene scene(state.range(0) != 0);
  std::vector<uint8_t> picture(size_t(kSize) * kSize * 3);
  for (auto _ : state) {
    vr3dxy1ms(picture.data(), volume.data(), scene.colours.data(), 512, 512, 512, kSize, kSize, 150.0f, 400.0f,
              scene.a1, scene.a2, 0.0f, scene.view.data(), 0.35f, scene.material);
    benchmark::DoNotOptimize(picture.data());
    benchmark::ClobberMemory();
  }
}

// Builder (M = 200, 16 workers) followed by the renderer that releases its grid.
void shadowPair(benchmark::State& state) {
  const std::vector<int16_t>& volume = kestrave::phantom::sharedVolume512();
  const Scene scene(state.range(0) != 0);
  std::vector<uint8_t> picture(size_t(kSize) * kSize * 3);
  for (auto _ : state) {
    // The build belongs inside the loop: the renderer below releases the grid, so each picture
    // needs a fresh one. Slots 2 and 3 pass light 2 as the shadow-casting direction.
    vr3dsd9ms(nullptr, volume.data(), 512, 512, 512, kSize, kSize, 200, 150.0f, 400.0f, scene.a1, scene.a2, 0.0f,
              scene.view[2], scene.view[3]);
    vr3dz9ms(picture.data(), volume.data(), scene.colours.data(), 512, 512, 512, kSize, kSize, 200, 150.0f, 400.0f,
             scene.a1, scene.a2, 0.0f, scene.view.data(), 0.35f, scene.material);
    benchmark::DoNotOptimize(picture.data());
    benchmark::ClobberMemory();
  }
}

// The builder alone (each build releases the one before).
void shadowBuild(benchmark::State& state) {
  const std::vector<int16_t>& volume = kestrave::phantom::sharedVolume512();
  const Scene scene(state.range(0) != 0);
  for (auto _ : state) {
    vr3dsd9ms(nullptr, volume.data(), 512, 512, 512, kSize, kSize, 200, 150.0f, 400.0f, scene.a1, scene.a2, 0.0f,
              scene.view[2], scene.view[3]);
    // No picture exists here to mark as used, so only the memory barrier remains.
    benchmark::ClobberMemory();
  }
}

// Wall time sets the iteration count, since work done on other threads is absent from the calling
// thread's CPU time.
BENCHMARK(diffuseSixteenWorkers)->ArgName("turned")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(planeSweep)->ArgName("turned")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(shadowBuild)->ArgName("turned")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(shadowPair)
    ->ArgName("turned")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()  // CPU column: all workers together
    ->UseRealTime();

}  // namespace
