// Projections and sections of the 512^3 phantom: maximum at 512^2, minimum and average beside it, the quick
// pictures of a drag (256^2, and the 128^2 the program uses), and a 512^2 section, in one run so their ratios hold.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "lumra.h"
#include "phantom/render_scene.h"

namespace {

constexpr float kDegrees = 3.14159265f / 180.0f;

// range(0): picture side; range(1): mode (0 maximum, 1 minimum, 2 average, 3 section); range(2): turned view
// (30 deg spin, 20 deg tilt) or front view. The whole volume for the projections; the section at depth 0.
void projectPhantom(benchmark::State& state) {
  const std::vector<int16_t>& volume = kestrave::phantom::sharedVolume512();
  const int side = static_cast<int>(state.range(0));
  const int mode = static_cast<int>(state.range(1));
  const bool turned = state.range(2) != 0;
  std::vector<float> view(128, 0.0f);
  view[100] = 1.0f;
  std::vector<int16_t> picture(static_cast<size_t>(side) * side);
  for (auto _ : state) {
    vr3dprojms(picture.data(), volume.data(), 512, 512, 512, side, side, mode, 0.0f, 2000.0f,
               turned ? 30.0f * kDegrees : 0.0f, turned ? 20.0f * kDegrees : 0.0f, 0.0f, view.data(), 8);
    benchmark::DoNotOptimize(picture.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(projectPhantom)
    ->ArgNames({"side", "mode", "turned"})
    ->ArgsProduct({{512}, {0, 1, 2}, {0, 1}})
    ->Args({256, 0, 1})
    ->Args({256, 2, 1})
    ->Args({128, 0, 1})
    ->Args({128, 2, 1})
    ->Args({512, 3, 0})
    ->Args({512, 3, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
