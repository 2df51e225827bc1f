// Interactive depth renderer on the 512^3 phantom: quick 256x256 preview and full 512x512 picture.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "lumra.h"
#include "phantom/render_scene.h"
#include "reference_renderer.h"

namespace {

// Settings of the program's default parameter set: light at 5 deg / -15 deg, ambient share 0.7 passed
// halved, exponent 60, diffuse 0.95, specular 0.5, bone window 150 .. 400.
struct DepthScene {
  explicit DepthScene(int size, bool turned)
      : size(size),
        a1(turned ? 30.0f * kDegrees : 0.0f),
        a2(turned ? 20.0f * kDegrees : 0.0f),
        picture(static_cast<size_t>(size) * size * 4) {
    view[0] = std::tan(5.0f * kDegrees);
    view[1] = std::tan(-15.0f * kDegrees);
    view[100] = 1.0f;
  }
  static constexpr float kDegrees = 3.14159265f / 180.0f;
  int size;
  float a1, a2;
  const std::vector<int16_t>& volume = kestrave::phantom::sharedVolume512();
  const std::vector<float> colours = kestrave::phantom::defaultColourRamp();
  std::vector<float> view = std::vector<float>(128, 0.0f);
  const float material[3] = {60.0f, 0.95f, 0.5f};
  std::vector<uint8_t> picture;
};

// The export as the program calls it: 8 workers; bone ramp (150 .. 400) or skin ramp (-950 .. 400).
void renderDepth(benchmark::State& state) {
  DepthScene scene(static_cast<int>(state.range(0)), state.range(1) != 0);
  const float low = state.range(2) != 0 ? -950.0f : 150.0f;
  for (auto _ : state) {
    vr3dz1ms(scene.picture.data(), scene.volume.data(), scene.colours.data(), 512, 512, 512, scene.size, scene.size,
             low, 400.0f, scene.a1, scene.a2, 0.0f, scene.view.data(), 0.35f, scene.material, 8);
    benchmark::DoNotOptimize(scene.picture.data());
    benchmark::ClobberMemory();
  }
}

// The export on one worker against the straightforward renderer kept as the tests' oracle, in the same run:
// the ratio of the two is what the optimisations buy on one core.
void renderDepthOneWorker(benchmark::State& state) {
  DepthScene scene(256, state.range(0) != 0);
  const bool straightforward = state.range(1) != 0;
  for (auto _ : state) {
    if (straightforward)
      reference::depthRender(scene.picture.data(), scene.volume.data(), scene.colours.data(), 512, 512, 512, 256, 256,
                             150.0f, 400.0f, scene.a1, scene.a2, 0.0f, scene.view.data(), 0.35f, scene.material, 1);
    else
      vr3dz1ms(scene.picture.data(), scene.volume.data(), scene.colours.data(), 512, 512, 512, 256, 256, 150.0f,
               400.0f, scene.a1, scene.a2, 0.0f, scene.view.data(), 0.35f, scene.material, 1);
    benchmark::DoNotOptimize(scene.picture.data());
    benchmark::ClobberMemory();
  }
}

// The program's quick picture while the view turns: a 256 x 256 render magnified to 512 x 512, on the skin
// ramp (-950 .. 400) and the bone ramp (150 .. 400), oblique view (35 deg, 25 deg).
void quickPreview(benchmark::State& state) {
  DepthScene scene(256, false);
  const float low = state.range(0) == 0 ? -950.0f : 150.0f;
  const float a1 = 35.0f * DepthScene::kDegrees, a2 = 25.0f * DepthScene::kDegrees;
  std::vector<uint8_t> shown(512 * 512 * 4);
  for (auto _ : state) {
    vr3dz1ms(scene.picture.data(), scene.volume.data(), scene.colours.data(), 512, 512, 512, 256, 256, low, 400.0f, a1,
             a2, 0.0f, scene.view.data(), 0.35f, scene.material, 8);
    ucharcubicmag(shown.data(), scene.picture.data(), 512, 512, 256, 256);
    benchmark::DoNotOptimize(shown.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(quickPreview)
    ->ArgName("bone")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

BENCHMARK(renderDepthOneWorker)
    ->ArgNames({"turned", "straightforward"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(renderDepth)
    ->ArgNames({"size", "turned", "skin"})
    ->Args({256, 0, 0})
    ->Args({512, 0, 0})
    ->Args({256, 1, 0})
    ->Args({512, 1, 0})
    ->Args({512, 0, 1})
    ->Args({512, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()  // CPU column: all workers together, steadier than wall time on a shared machine
    ->UseRealTime();

}  // namespace
