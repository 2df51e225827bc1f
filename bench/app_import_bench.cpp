// "Read" of a folder of 300 demo slices: listing, parsing every file, filling the catalogue
// with the caption text and an event-loop yield after every file, then the series sort.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frame/program_state.h"
#include "import/catalogue_import.h"
#include "series/series_sort.h"

namespace {

namespace fs = std::filesystem;
// Copies the demo slices to a temporary folder once, then imports that folder into a new
// ProgramState in each iteration, so no catalogue entries carry over. The index returned by the
// import becomes the lower bound of the sort, and both steps are timed together with the
// callbacks. The Qt application in main has to exist first, because the yield callback runs its
// event loop.
constexpr int kSlices = 300;

// 300 copies of the demo study's slices (two series) in a fresh folder.
class SliceFolder {
 public:
  SliceFolder() {
    path_ = fs::temp_directory_path() / ("kestrave_import_bench_" + std::to_string(::getpid()));
    // copy_file throws when its target exists, so leftovers under the same process number must go
    // first.
    fs::remove_all(path_);
    fs::create_directories(path_);
    std::vector<fs::path> sources;
    for (const auto& entry : fs::directory_iterator(fs::path(KESTRAVE_DEMO_FOLDER) / "study")) {
      sources.push_back(entry.path());
    }
    // Directory iteration has no defined order; sorting gives copy i the same source in each run.
    std::sort(sources.begin(), sources.end());
    // Sources repeat in turn: with 120 of them, i = 120 takes the first again. The empty test
    // keeps the modulo from dividing by zero.
    for (int i = 0; i < kSlices && !sources.empty(); ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "CT%05d.dcm", i + 1);
      fs::copy_file(sources[static_cast<size_t>(i) % sources.size()], path_ / name);
    }
  }
  ~SliceFolder() { fs::remove_all(path_); }
  std::string prefix() const { return path_.string() + "/"; }

 private:
  fs::path path_;
};

void ReadDemoFolder(benchmark::State& state) {
  // Static, so repetitions share one set of copies, removed at program exit.
  static SliceFolder folder;
  int slices = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto program = std::make_unique<kestrave::frame::ProgramState>();
    program->importFolder = folder.prefix();
    kestrave::import::DicomReader reader;
    std::string caption;
    kestrave::import::ImportProgress progress;
    progress.caption = [&caption](const std::string& text) { caption = text; };
    progress.yield = [] { QCoreApplication::processEvents(); };
    state.ResumeTiming();

    const int start = kestrave::import::importDicomFolder(*program, reader, progress);
    // Both bounds are indices: 300 entries imported from index 0 give 0 and 299.
    kestrave::series::SSORT(program->imageCatalogue.entries.data(), start, program->imageCatalogue.count - 1,
                            kestrave::series::SortSettings{}, nullptr);
    benchmark::DoNotOptimize(program->imageCatalogue.entries[0].slicePosition);
    slices = program->imageCatalogue.count;
  }
  if (slices != kSlices) state.SkipWithError("the demo folder did not give 300 slices");
  // The library multiplies by the iterations and divides by elapsed time: 5 iterations in 3 s give
  // 1500 / 3 = 500.
  state.counters["slices_per_s"] = benchmark::Counter(static_cast<double>(kSlices), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(ReadDemoFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
