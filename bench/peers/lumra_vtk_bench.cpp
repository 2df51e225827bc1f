// The depth renderer against VTK's fixed-point CPU ray caster on the same 512^3 phantom, in the same run, and
// the maximum intensity projection against the same caster in its maximum-intensity blend mode.
// Each iteration renders one picture with each, so both see the same load on a shared machine; the counters
// give both times and their ratio (lumra / VTK). VTK draws through OpenGL: run under a display, for example
//   xvfb-run -a build/bin/lumra_vtk_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <vtkObject.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "lumra.h"
#include "paired_timing.h"
#include "phantom/render_scene.h"
#include "vtk_scene.h"

namespace {

using namespace kestrave::peers;

// Light 5 deg / -15 deg, ambient 0.35, exponent 60, diffuse 0.95, specular 0.5: the program's defaults.
struct LumraScene {
  const std::vector<int16_t>& volume = kestrave::phantom::sharedVolume512();
  const std::vector<float> colours = kestrave::phantom::defaultColourRamp();
  std::vector<float> view = std::vector<float>(128, 0.0f);
  const float material[3] = {60.0f, 0.95f, 0.5f};
  std::vector<uint8_t> picture = std::vector<uint8_t>(static_cast<size_t>(kSize) * kSize * 4);
  LumraScene() {
    view[0] = std::tan(5.0f * kDegrees);
    view[1] = std::tan(-15.0f * kDegrees);
    view[100] = 1.0f;
  }
  std::vector<int16_t> projection = std::vector<int16_t>(static_cast<size_t>(kSize) * kSize);
  // The whole volume's maximum along the view.
  void renderMaximum(const View& v) {
    vr3dprojms(projection.data(), volume.data(), 512, 512, 512, kSize, kSize, 0, 0.0f, 1024.0f, v.a1, v.a2, 0.0f,
               view.data(), 8);
  }
  void render(const View& v, const Ramp& r) {
    vr3dz1ms(picture.data(), volume.data(), colours.data(), 512, 512, 512, kSize, kSize, r.low, r.high, v.a1, v.a2,
             0.0f, view.data(), 0.35f, material, 8);
  }
  // The program's quick picture during a drag: a quarter of the rays, magnified to the full size.
  std::vector<uint8_t> preview = std::vector<uint8_t>(static_cast<size_t>(kSize / 2) * (kSize / 2) * 4);
  void renderPreview(const View& v, const Ramp& r) {
    vr3dz1ms(preview.data(), volume.data(), colours.data(), 512, 512, 512, kSize / 2, kSize / 2, r.low, r.high, v.a1,
             v.a2, 0.0f, view.data(), 0.35f, material, 8);
    ucharcubicmag(picture.data(), preview.data(), kSize, kSize, kSize / 2, kSize / 2);
  }
  // Whether the library may keep what it builds from the volume between calls, as the program lets it while
  // the volume stays unchanged (VTK keeps its own tables likewise).
  void keepVolume(bool keep) { vr3dgeneration(volume.data(), 512, 512, 512, keep ? 1 : 0); }
};

LumraScene* lumraScene() {
  static LumraScene* scene = new LumraScene;
  return scene;
}

// One lumra picture and one of the peer per iteration (the peer timing its own): lumra's time is the
// iteration's, and the counters give the mean time of each and their ratio.
template <typename Ours, typename Peer>
void timeAgainstPeer(benchmark::State& state, Ours renderOurs, Peer renderPeer) {
  kestrave::bench::timePair(state, {"lumra_ms", "vtk_ms", "ratio"}, renderOurs, renderPeer);
}

bool displayMissing(benchmark::State& state) {
  if (std::getenv("DISPLAY")) return false;
  state.SkipWithError("VTK draws through OpenGL: run under a display (xvfb-run -a ...)");
  return true;
}

// kept 0: every call builds its structures afresh; kept 1: the volume's generation is stated, as the program
// does, so they are built once (in the warm-up, as VTK's tables are).
void lumraAgainstVtk(benchmark::State& state) {
  if (displayMissing(state)) return;
  const View& view = kViews[state.range(0)];
  const Ramp& ramp = kRamps[state.range(1)];
  VtkScene& peer = *vtkScene();
  LumraScene& ours = *lumraScene();
  ours.keepVolume(state.range(2) != 0);
  peer.setRamp(ramp);
  peer.setView(view);
  peer.render();  // first frame of a ramp: VTK builds its gradient and space-leaping tables
  ours.render(view, ramp);
  timeAgainstPeer(
      state,
      [&] {
        ours.render(view, ramp);
        benchmark::DoNotOptimize(ours.picture.data());
      },
      [&] { return peer.render(); });
  ours.keepVolume(false);
}

// Views: 0 front, 1 lateral (90 deg), 2 oblique (35 deg, 25 deg); ramps: 0 skin -950/400, 1 bone 150/400.
BENCHMARK(lumraAgainstVtk)
    ->ArgNames({"view", "ramp", "kept"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {0, 1}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The quick picture of a drag (256^2 magnified to 512^2, volume kept) against VTK's 512^2 picture of the view.
void previewAgainstVtk(benchmark::State& state) {
  if (displayMissing(state)) return;
  const View& view = kViews[state.range(0)];
  const Ramp& ramp = kRamps[state.range(1)];
  VtkScene& peer = *vtkScene();
  LumraScene& ours = *lumraScene();
  ours.keepVolume(true);
  peer.setRamp(ramp);
  peer.setView(view);
  peer.render();
  ours.renderPreview(view, ramp);
  timeAgainstPeer(
      state,
      [&] {
        ours.renderPreview(view, ramp);
        benchmark::DoNotOptimize(ours.picture.data());
      },
      [&] { return peer.render(); });
  ours.keepVolume(false);
}

BENCHMARK(previewAgainstVtk)
    ->ArgNames({"view", "ramp"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The maximum projection of the whole volume against VTK's maximum-intensity blend, both at 512^2, one of each
// per iteration.
void lumraMipAgainstVtkMip(benchmark::State& state) {
  if (displayMissing(state)) return;
  const View& view = kViews[state.range(0)];
  VtkScene& peer = *vtkMaximumScene();
  LumraScene& ours = *lumraScene();
  ours.keepVolume(state.range(1) != 0);
  peer.setView(view);
  peer.render();  // first frame: VTK builds its tables
  ours.renderMaximum(view);
  timeAgainstPeer(
      state,
      [&] {
        ours.renderMaximum(view);
        benchmark::DoNotOptimize(ours.projection.data());
      },
      [&] { return peer.render(); });
  ours.keepVolume(false);
}

// kept as for lumraAgainstVtk.
BENCHMARK(lumraMipAgainstVtkMip)
    ->ArgNames({"view", "kept"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The photo-real pair (light volume with S = 200, then the picture lit through it, 8 workers) and the shadow pair
// (shadow volume with M = 200, then its renderer), each against one VTK shaded picture of the same view and ramp
// per iteration. The pairs use the program's settings: five lights spread around (5 deg, -15 deg) with ambient
// 0.7 for the photo-real pair; a second light at (-20 deg, 10 deg) casting the shadows for the shadow pair.
struct LightPairScene {
  const std::vector<int16_t>& volume = kestrave::phantom::sharedVolume512();
  const std::vector<float> colours = kestrave::phantom::defaultColourRamp();
  std::vector<float> fiveLights = std::vector<float>(128, 0.0f);
  std::vector<float> shadowView = std::vector<float>(128, 0.0f);
  const float material[3] = {60.0f, 0.95f, 0.5f};
  std::vector<uint8_t> picture = std::vector<uint8_t>(static_cast<size_t>(kSize) * kSize * 4);
  LightPairScene() {
    const float angles[5][2] = {{5, -15}, {-10, -30}, {20, -30}, {-10, 0}, {20, 0}};
    for (int l = 0; l < 5; ++l) {
      fiveLights[2 * l] = std::tan(angles[l][0] * kDegrees);
      fiveLights[2 * l + 1] = std::tan(angles[l][1] * kDegrees);
    }
    fiveLights[100] = 1.0f;
    shadowView[0] = std::tan(5.0f * kDegrees);
    shadowView[1] = std::tan(-15.0f * kDegrees);
    shadowView[2] = std::tan(-20.0f * kDegrees);
    shadowView[3] = std::tan(10.0f * kDegrees);
    shadowView[100] = 1.0f;
  }
  void photoReal(const View& v, const Ramp& r) {
    vr3dsdms(nullptr, volume.data(), 512, 512, 512, kSize, kSize, 200, r.low, r.high, v.a1, v.a2, 0.0f,
             fiveLights.data(), 8);
    vr3dzxms(picture.data(), volume.data(), colours.data(), 512, 512, 512, kSize, kSize, 200, r.low, r.high, v.a1, v.a2,
             0.0f, fiveLights.data(), 0.7f, material, 8);
  }
  // As LumraScene::keepVolume: the program states its volume's generation before these calls too.
  void keepVolume(bool keep) { vr3dgeneration(volume.data(), 512, 512, 512, keep ? 1 : 0); }
  void shadowed(const View& v, const Ramp& r) {
    vr3dsd9ms(nullptr, volume.data(), 512, 512, 512, kSize, kSize, 200, r.low, r.high, v.a1, v.a2, 0.0f, shadowView[2],
              shadowView[3]);
    vr3dz9ms(picture.data(), volume.data(), colours.data(), 512, 512, 512, kSize, kSize, 200, r.low, r.high, v.a1, v.a2,
             0.0f, shadowView.data(), 0.35f, material);
  }
};

LightPairScene* lightPairScene() {
  static LightPairScene* scene = new LightPairScene;
  return scene;
}

// Views 0 front and 2 oblique of kViews; ramps 0 skin and 1 bone; kept as for lumraAgainstVtk.
template <typename Pair>
void pairAgainstVtk(benchmark::State& state, Pair renderPair) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("VTK draws through OpenGL: run under a display (xvfb-run -a ...)");
    return;
  }
  const View& view = kViews[state.range(0)];
  const Ramp& ramp = kRamps[state.range(1)];
  VtkScene& peer = *vtkScene();
  LightPairScene& ours = *lightPairScene();
  ours.keepVolume(state.range(2) != 0);
  peer.setRamp(ramp);
  peer.setView(view);
  peer.render();  // first frame of a ramp: VTK builds its gradient and space-leaping tables
  renderPair(ours, view, ramp);
  timeAgainstPeer(
      state,
      [&] {
        renderPair(ours, view, ramp);
        benchmark::DoNotOptimize(ours.picture.data());
      },
      [&] { return peer.render(); });
  ours.keepVolume(false);
}

void photoRealPairAgainstVtk(benchmark::State& state) {
  pairAgainstVtk(state, [](LightPairScene& s, const View& v, const Ramp& r) { s.photoReal(v, r); });
}

void shadowPairAgainstVtk(benchmark::State& state) {
  pairAgainstVtk(state, [](LightPairScene& s, const View& v, const Ramp& r) { s.shadowed(v, r); });
}

BENCHMARK(photoRealPairAgainstVtk)
    ->ArgNames({"view", "ramp", "kept"})
    ->ArgsProduct({{0, 2}, {0, 1}, {0, 1}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(shadowPairAgainstVtk)
    ->ArgNames({"view", "ramp", "kept"})
    ->ArgsProduct({{0, 2}, {0, 1}, {0, 1}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  vtkObject::GlobalWarningDisplayOff();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
