// The volume view on the real main window, on the 512^3 phantom: "VR" from a file in the
// page cache to the first shown picture, one move of a rotation drag (preview render,
// magnification and show), and a depth cut with its re-render (restore, cut, preview,
// final). Each for the skin ramp (CT1/CT2 -950/400) and the bone ramp (150/400). The
// baseline is the bare final render (vr3dz1ms at 512 x 512) on the same volume. Where VTK is installed, each
// benchmark also times VTK's fixed-point ray caster on the same phantom (512 x 512, skin ramp, front view: V)
// right after its own loop, and prints its mean time per iteration as a ratio to V (run under a display:
// xvfb-run -a build/bin/kestrave_render_bench).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "workstation/main_window.h"
#ifdef KESTRAVE_VTK_PEER
#include <vtkObject.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "vtk_scene.h"
#endif
#include "phantom/render_scene.h"
#include "gui_benchmark_main.h"

namespace {

class FileDialogs : public kestrave::frame::OperatorDialogs {
 public:
  std::string volumePath;
  std::optional<std::string> inputBox(const std::string&, const std::string&) override { return std::nullopt; }
  void messageBox(const std::string& text) override { std::fprintf(stderr, "message: %s\n", text.c_str()); }
  void notice(const std::string& text) override { std::fprintf(stderr, "notice: %s\n", text.c_str()); }
  std::string openFileDialog(const std::string&) override { return volumePath; }
  std::string saveFileDialog(const std::string&) override { return {}; }
};

std::string programFolder() {
  return std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/";
}

// One program folder with the phantom's volume file, and one window that has loaded it.
struct Scene {
  Scene() {
    folder = std::filesystem::temp_directory_path() / ("kestrave_volume_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(programFolder() + "TAVRIN.INI", folder / "TAVRIN.INI",
                               std::filesystem::copy_options::overwrite_existing);
    dialogs.volumePath = (folder / "phantom.dat").string();
    kestrave::phantom::writeVolumeFile(dialogs.volumePath, kestrave::phantom::sharedVolume512());
    kestrave::workstation::ProgramServices services;
    services.appFolder = folder.string() + "/";
    services.libraryFolder = programFolder();
    services.dialogs = &dialogs;
    window = std::make_unique<kestrave::workstation::MainWindow>(services);
    if (!window->runStartup()) std::fprintf(stderr, "start-up failed\n");
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) std::fprintf(stderr, "window not exposed\n");
    clickVR();
  }
  ~Scene() {
    window.reset();
    std::filesystem::remove_all(folder);
  }

  void clickVR() { window->findChild<QPushButton*>(QStringLiteral("VRBTN"))->click(); }

  void setRamp(int ct1, int ct2) {
    window->findChild<QLineEdit*>(QStringLiteral("SIKI1TX"))->setText(QString::number(ct1));
    window->findChild<QLineEdit*>(QStringLiteral("SIKI2TX"))->setText(QString::number(ct2));
  }

  std::filesystem::path folder;
  FileDialogs dialogs;
  std::unique_ptr<kestrave::workstation::MainWindow> window;
};

// Made by the first benchmark that needs it and kept across them; destroyed before the application.
Scene& scene() {
  static std::unique_ptr<Scene> shared;
  if (!shared) {
    shared = std::make_unique<Scene>();
    kestrave::bench::releaseBeforeApplicationEnds([] { shared.reset(); });
  }
  return *shared;
}

// Times the benchmark's loop; on leaving, the counters give its mean milliseconds per iteration and, with VTK,
// their ratio to V timed just then (the median of three pictures).
class TimedAgainstVtk {
 public:
  explicit TimedAgainstVtk(benchmark::State& state) : state_(state) {}
  void start() { start_ = std::chrono::steady_clock::now(); }
  void stop() {
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
    const double perIteration = ms / static_cast<double>(std::max<benchmark::IterationCount>(1, state_.iterations()));
    state_.counters["ms"] = perIteration;
#ifdef KESTRAVE_VTK_PEER
    if (!std::getenv("DISPLAY")) return;
    vtkObject::GlobalWarningDisplayOff();
    kestrave::peers::VtkScene& peer = *kestrave::peers::vtkScene();
    peer.setRamp(kestrave::peers::kRamps[0]);
    peer.setView(kestrave::peers::kViews[0]);
    std::vector<double> times;
    for (int i = 0; i < 4; ++i) times.push_back(1000.0 * peer.render());
    times.erase(times.begin());  // the first picture builds VTK's tables
    std::sort(times.begin(), times.end());
    state_.counters["V_ms"] = times[1];
    state_.counters["ratio_V"] = perIteration / times[1];
#endif
  }

 private:
  benchmark::State& state_;
  std::chrono::steady_clock::time_point start_;
};

void rampArguments(benchmark::internal::Benchmark* benchmark) {
  benchmark->Args({-950, 400})->Args({150, 400});
}

void BM_BareFinalRender(benchmark::State& state) {
  Scene& s = scene();
  s.setRamp(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  auto& volumes = s.window->volumeState();
  std::vector<uint8_t> picture(4 * 512 * 512);
  std::vector<float> view(256, 0.0f);
  view[100] = 1.0f;
  const std::vector<float> material = {60.0f, 0.9f, 0.3f, 0, 0, 0, 0, 0};
  TimedAgainstVtk timed(state);
  timed.start();
  for (auto _ : state) {
    s.window->lumra().vr3dz1ms(picture.data(), volumes.workingVolume->data(), volumes.colourTable.data(), 512, 512, 512,
                               512, 512, static_cast<float>(state.range(0)), static_cast<float>(state.range(1)), 0.0f,
                               0.0f, 0.0f, view.data(), 0.35f, material.data(), 8);
    benchmark::DoNotOptimize(picture.data());
  }
  timed.stop();
}

void BM_VRToFirstShownPicture(benchmark::State& state) {
  Scene& s = scene();
  s.setRamp(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  TimedAgainstVtk timed(state);
  timed.start();
  for (auto _ : state) {
    s.clickVR();
    benchmark::DoNotOptimize(s.window->picture().surface().constBits());
  }
  timed.stop();
}

void BM_RotationDragMove(benchmark::State& state) {
  Scene& s = scene();
  s.setRamp(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  QWidget* picture = &s.window->picture();
  QTest::mousePress(picture, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  int step = 0;
  TimedAgainstVtk timed(state);
  timed.start();
  for (auto _ : state) {
    // Back and forth by 4 pixels: 2 degrees of spin per move.
    QTest::mouseMove(picture, QPoint(++step % 2 == 0 ? 100 : 104, 100));
    benchmark::DoNotOptimize(s.window->picture().surface().constBits());
  }
  timed.stop();

  // Outside the timed loop: the release's final render and the way back to the front view.
  QTest::mouseRelease(picture, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  s.window->findChild<QPushButton*>(QStringLiteral("FRONTBTN"))->click();
}

void BM_DepthCutWithRerender(benchmark::State& state) {
  Scene& s = scene();
  s.setRamp(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  auto* bar = s.window->findChild<QScrollBar*>(QStringLiteral("VS1"));
  int step = 0;
  TimedAgainstVtk timed(state);
  timed.start();
  for (auto _ : state) {
    bar->setValue(++step % 2 == 0 ? -40 : -20);
    benchmark::DoNotOptimize(s.window->picture().surface().constBits());
  }
  timed.stop();
}

BENCHMARK(BM_BareFinalRender)
    ->Apply(rampArguments)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_VRToFirstShownPicture)
    ->Apply(rampArguments)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_RotationDragMove)
    ->Apply(rampArguments)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DepthCutWithRerender)
    ->Apply(rampArguments)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
