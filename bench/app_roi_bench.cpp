// The region statistics and the slice-view window drag on the real main window
// (offscreen): the time of one event, reported as the median over all events run.

#include <benchmark/benchmark.h>

#include <QtTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "workstation/main_window.h"
#include "measure/region_shapes.h"
#include "measure/roi_statistics.h"
#include "measure/roi_texts.h"

namespace {

using Clock = std::chrono::steady_clock;

// Times single operator actions on a synthetic 512 x 512 slice: the region statistics with their
// caption alone, the same command through the real main window, and one pointer move of a window
// drag. Each benchmark clocks the loop body itself, collects one duration per iteration and hands
// the list to reportMedian, so the median appears as a counter beside the library's own mean. The
// window benchmarks build a RunningProgram first, outside the timed loop; its dialogs answer
// nothing, so no prompt can stall a run.
class SilentDialogs : public kestrave::frame::OperatorDialogs {
 public:
  std::optional<std::string> inputBox(const std::string&, const std::string&) override { return std::nullopt; }
  void messageBox(const std::string&) override {}
  void notice(const std::string&) override {}
  std::string openFileDialog(const std::string&) override { return {}; }
  std::string saveFileDialog(const std::string&) override { return {}; }
};

// Resolves the link to the running executable, so the folder is that of the real binary whatever
// the working directory; the trailing slash lets file names be appended directly.
std::string programFolder() {
  return std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/";
}

// A CT-like slice: a body disc of soft tissue with noise in air.
std::unique_ptr<kestrave::frame::SliceBuffer> noisySlice() {
  auto slice = std::make_unique<kestrave::frame::SliceBuffer>();
  // The fixed seed gives the same noise on every call, so all benchmarks work on identical pixels.
  std::mt19937 generator(7);
  std::normal_distribution<float> noise(0.0f, 20.0f);
  for (int y = 0; y < 512; ++y) {
    for (int x = 0; x < 512; ++x) {
      // Stored values sit 1024 above the scaled ones: with the offset of -1024 used below, 1064 in
      // the disc means 40 and 24 outside it means -1000, before noise.
      float base = (x - 256) * (x - 256) + (y - 256) * (y - 256) < 200 * 200 ? 1064.0f : 24.0f;
      (*slice)[static_cast<size_t>(y) * 512 + x] = static_cast<int16_t>(base + noise(generator));
    }
  }
  return slice;
}

// Sorts the caller's list in place; with an even count the upper middle value is taken, so 4
// samples give index 2.
void reportMedian(benchmark::State& state, std::vector<double>& milliseconds) {
  std::sort(milliseconds.begin(), milliseconds.end());
  state.counters["median_ms"] = milliseconds.empty() ? 0.0 : milliseconds[milliseconds.size() / 2];
}

// The statistics and texts alone, 257 x 257 pixels.
void BM_RoiStatistics256(benchmark::State& state) {
  auto slice = noisySlice();
  const kestrave::frame::RoiRect region = kestrave::measure::presetRegion(0);
  std::vector<double> times;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    kestrave::measure::RoiStatistics statistics = kestrave::measure::computeRoiStatistics(*slice, region, -1024);
    std::string caption = kestrave::measure::statisticsCaption(statistics, region, -1024);
    benchmark::DoNotOptimize(caption);
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  reportMedian(state, times);
}
BENCHMARK(BM_RoiStatistics256);

struct RunningProgram {
  // Declared before the window, so it is destroyed after it: the window is given a pointer to this
  // object.
  SilentDialogs dialogs;
  std::unique_ptr<kestrave::workstation::MainWindow> window;

  RunningProgram() {
    kestrave::workstation::ProgramServices services;
    services.appFolder = programFolder();
    services.libraryFolder = programFolder();
    services.dialogs = &dialogs;
    window = std::make_unique<kestrave::workstation::MainWindow>(services);
    window->runStartup();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) std::fprintf(stderr, "window not exposed\n");
    auto slice = noisySlice();
    // The pixels and their offset must be in the state before the display command below draws
    // them.
    window->state().sliceBuffer = *slice;
    window->state().pixelOffset = -1024;
    window->displayCommands().IMGDSP(-1);
  }
};

// The whole ROICLC command: statistics, caption, clipboard and the text at the foot.
void BM_RoiclcCommand256(benchmark::State& state) {
  RunningProgram program;
  program.window->regionCommands().presetClicked(0);
  std::vector<double> times;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    program.window->regionCommands().ROICLC();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  reportMedian(state, times);
}
BENCHMARK(BM_RoiclcCommand256);

// One pointer move of a right-button drag: new window, transfer, draw, pending events.
void BM_RightDragWindowMove(benchmark::State& state) {
  RunningProgram program;
  QWidget* picture = &program.window->picture();
  QTest::mousePress(picture, Qt::RightButton, Qt::NoModifier, QPoint(100, 100));
  std::vector<double> times;
  int step = 0;
  for (auto _ : state) {
    // The x cycles through 101 to 400 and y through 100 to 106, so consecutive targets always
    // differ: step 299 gives (400, 105), step 300 gives (101, 106).
    QPoint to(101 + step % 300, 100 + (step % 7));
    ++step;
    Clock::time_point start = Clock::now();
    QTest::mouseMove(picture, to);
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  QTest::mouseRelease(picture, Qt::RightButton, Qt::NoModifier, QPoint(100, 100));
  reportMedian(state, times);
}
BENCHMARK(BM_RightDragWindowMove);

}  // namespace
