// Compressed series without the windows: a slice change (the next slice decoded from its JPEG
// Lossless file), "Volmake" of 200 JPEG Lossless slices up to its save dialog, and "Read" of
// the headers of 1000 compressed files; each beside the same work on the uncompressed twins
// of the slices, measured in the same run. The series is written from the phantom by GDCM's
// converter at build time (the bench_compressed_series target).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "display/slice_display.h"
#include "console_dialogs.h"
#include "frame/library_exports.h"
#include "frame/program_state.h"
#include "frame/slice_loader.h"
#include "import/catalogue_import.h"
#include "series/series_sort.h"
#include "volume/volume_assembly.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrave;

constexpr int kSlices = 200;
constexpr int kHeaderFiles = 1000;

using bench::programFolder;
using Silent = bench::ConsoleDialogs;

frame::TessikLibrary& tessik() {
  static frame::TessikLibrary library(programFolder());
  return library;
}

std::string compressedFolder() {
  return std::string(KESTRAVE_BENCH_SERIES) + "/compressed/";
}

// The 200 compressed slices and their uncompressed twins (written by GDCM's converter back to
// explicit VR little endian), plus 1000 copies of the compressed ones for the header read.
struct Folders {
  Folders() {
    root = fs::temp_directory_path() / ("kestrave_encoded_bench_" + std::to_string(::getpid()));
    fs::create_directories(root / "plain");
    fs::create_directories(root / "many");
    std::vector<fs::path> sources;
    for (const auto& entry : fs::directory_iterator(compressedFolder())) sources.push_back(entry.path());
    std::sort(sources.begin(), sources.end());
    for (const fs::path& source : sources) {
      const std::string command = "gdcmconv --raw " + source.string() + " " + (root / "plain" / source.filename()).string();
      if (std::system(command.c_str()) != 0) std::fprintf(stderr, "gdcmconv failed on %s\n", source.c_str());
    }
    for (int i = 0; i < kHeaderFiles && !sources.empty(); ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "CT%05d.dcm", i + 1);
      fs::copy_file(sources[static_cast<size_t>(i) % sources.size()], root / "many" / name);
    }
  }
  ~Folders() { fs::remove_all(root); }
  fs::path root;
};

Folders& folders() {
  static Folders instance;
  return instance;
}

// "Read" of a folder, sorted as the program sorts it.
std::unique_ptr<frame::ProgramState> readFolder(const std::string& prefix, import::SkippedFiles* skipped = nullptr) {
  auto state = std::make_unique<frame::ProgramState>();
  state->importFolder = prefix;
  import::DicomReader reader;
  import::ImportProgress progress;
  progress.skipped = skipped;
  const int start = import::importDicomFolder(*state, reader, progress);
  if (state->imageCatalogue.count > 0) {
    series::SSORT(state->imageCatalogue.entries.data(), start, state->imageCatalogue.count - 1,
                  series::SortSettings{}, nullptr);
  }
  state->pixelSpacing = 0.5f;
  return state;
}

// One slice change as the main view makes it without its widgets: the next entry's pixels into
// the slice buffer and through the window into the display picture, cycling through the series
// so no slice is kept from the round before (the cache keeps far fewer than 200 frames). With a
// pace, one step every `paceMs` (a held arrow key or a dragged scroll bar), so the decoding of
// the next slice, started when one is shown, has time to finish; the pause itself is not timed.
void sliceChange(benchmark::State& run, const std::string& prefix, int paceMs) {
  auto state = readFolder(prefix);
  if (state->imageCatalogue.count != kSlices) {
    run.SkipWithError("the series did not give 200 slices");
    return;
  }
  int index = 0;
  for (auto _ : run) {
    index = (index + 1) % kSlices;
    const display::DisplayOutcome shown = display::prepareImageDisplay(*state, tessik(), index);
    if (shown.load.outcome != frame::SliceLoadResult::Outcome::Loaded) {
      run.SkipWithError("a slice did not load");
      break;
    }
    benchmark::DoNotOptimize(state->displayPicture.pixels.data());
    if (paceMs > 0) {
      run.PauseTiming();
      std::this_thread::sleep_for(std::chrono::milliseconds(paceMs));
      run.ResumeTiming();
    }
  }
}

void SliceChangeJpegLossless(benchmark::State& run) {
  sliceChange(run, compressedFolder(), 0);
}
void SliceChangeJpegLosslessStepping(benchmark::State& run) {
  sliceChange(run, compressedFolder(), 40);
}
void SliceChangeUncompressed(benchmark::State& run) {
  sliceChange(run, (folders().root / "plain").string() + "/", 0);
}

// "Volmake" up to its save dialog: every slice read (decoded) once, 398 planes resampled.
void volmake(benchmark::State& run, const std::string& prefix) {
  auto state = readFolder(prefix);
  Silent dialogs;
  int planes = 0;
  for (auto _ : run) {
    run.PauseTiming();
    state->encodedDicom.reset();  // nothing decoded before
    run.ResumeTiming();
    auto volume = volume::VolumeBuffer::create();
    const volume::AssemblyResult result = volume::assembleVolume(*state, *volume, tessik(), dialogs, {});
    volume::sectionPreview(*volume, state->sliceBuffer);
    planes = result.planes;
    benchmark::DoNotOptimize(state->sliceBuffer.data());
  }
  run.counters["planes"] = planes;
}

void Volmake200JpegLossless(benchmark::State& run) {
  volmake(run, compressedFolder());
}
void Volmake200Uncompressed(benchmark::State& run) {
  volmake(run, (folders().root / "plain").string() + "/");
}

// "Read" of 1000 compressed files: listing, the program's reader rejecting each, GDCM reading
// its header and checking its stream, the catalogue entries, the sort.
void ReadHeaders1000Compressed(benchmark::State& run) {
  const std::string prefix = (folders().root / "many").string() + "/";
  int entries = 0;
  for (auto _ : run) {
    import::SkippedFiles skipped;
    entries = readFolder(prefix, &skipped)->imageCatalogue.count;
    if (skipped.total() > 0) run.SkipWithError(skipped.summary().c_str());
  }
  if (entries != kHeaderFiles) run.SkipWithError("the folder did not give 1000 entries");
  run.counters["files_per_s"] =
      benchmark::Counter(static_cast<double>(kHeaderFiles), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(SliceChangeJpegLossless)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(SliceChangeJpegLosslessStepping)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(SliceChangeUncompressed)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(Volmake200JpegLossless)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(Volmake200Uncompressed)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(ReadHeaders1000Compressed)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
