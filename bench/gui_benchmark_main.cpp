// Entry point of the benchmarks that drive the program's windows: a Qt application (offscreen unless a
// platform is named) around the benchmark runner.
#include "gui_benchmark_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <utility>
#include <vector>

namespace kestrave::bench {
namespace {

std::vector<std::function<void()>>& pendingReleases() {
  static std::vector<std::function<void()>> releases;
  return releases;
}

}  // namespace

void releaseBeforeApplicationEnds(std::function<void()> release) {
  pendingReleases().push_back(std::move(release));
}

}  // namespace kestrave::bench

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Windows outlive no application: whatever the benchmarks kept goes now, newest first.
  auto& releases = kestrave::bench::pendingReleases();
  while (!releases.empty()) {
    std::function<void()> release = std::move(releases.back());
    releases.pop_back();
    release();
  }
  return 0;
}
