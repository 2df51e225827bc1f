// The volume side of the program without its windows: "Volmake" of 200 slices (1.0 mm apart,
// 0.5 mm pixels) without the save dialog, LoadVolumeFile of a full volume file from a warm
// cache, and the "Vol save" writer; each beside a plain baseline measured in the same run, and the first two
// also paired with their baseline in every iteration so that the ratio is printed as a counter.
// The resident memory added by the two volumes of "VR" is reported as a counter.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "console_dialogs.h"
#include "frame/library_exports.h"
#include "frame/program_state.h"
#include "frame/slice_loader.h"
#include "paired_timing.h"
#include "volume/volume_assembly.h"
#include "volume/volume_file.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrave;

constexpr int kSlices = 200;

using bench::programFolder;
using Silent = bench::ConsoleDialogs;

struct Scratch {
  Scratch() {
    folder = fs::temp_directory_path() / ("kestrave_volume_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
  }
  ~Scratch() { fs::remove_all(folder); }
  fs::path folder;
};

Scratch& scratch() {
  static Scratch instance;
  return instance;
}

frame::TessikLibrary& tessik() {
  static frame::TessikLibrary library(programFolder());
  return library;
}

// 200 distinct slices in one file, catalogued 1.0 mm apart at 0.5 mm pixels.
std::unique_ptr<frame::ProgramState> sliceCatalogue() {
  const fs::path path = scratch().folder / "slices.bin";
  if (!fs::exists(path)) {
    std::ofstream out(path, std::ios::binary);
    std::vector<int16_t> slice(frame::kSliceSamples);
    for (int s = 0; s < kSlices; ++s) {
      for (size_t i = 0; i < slice.size(); ++i)
        slice[i] = static_cast<int16_t>((i * 7 + static_cast<size_t>(s) * 131) % 2000);
      out.write(reinterpret_cast<const char*>(slice.data()), static_cast<std::streamsize>(slice.size() * 2));
    }
  }
  auto state = std::make_unique<frame::ProgramState>();
  state->pixelSpacing = 0.5f;
  state->imageCatalogue.count = kSlices;
  for (int i = 0; i < kSlices; ++i) {
    frame::CatalogueEntry& entry = state->imageCatalogue.entries[static_cast<size_t>(i)];
    entry.fileName = "slices.bin";
    entry.filePath = path.string();
    entry.matrixSize = 512;
    entry.pixelDataOffset = i * frame::kSliceSamples * 2;
    entry.rescaleIntercept = -1024;
    entry.slicePosition = static_cast<float>(i);
  }
  return state;
}

// Create, fill with air, resample 398 planes, section preview: "Volmake" up to its dialog. The planes made.
int volmakeOnce(frame::ProgramState& state) {
  Silent dialogs;
  auto volume = volume::VolumeBuffer::create();
  volume::AssemblyResult result = volume::assembleVolume(state, *volume, tessik(), dialogs, {});
  volume::sectionPreview(*volume, state.sliceBuffer);
  benchmark::DoNotOptimize(state.sliceBuffer.data());
  return result.planes;
}

// The floor under it: the same fill and slice reads, no interpolation, no preview.
void readsOnlyOnce(frame::ProgramState& state) {
  auto volume = volume::VolumeBuffer::create();
  tessik().var2clr(volume->data(), -1000, static_cast<int32_t>(volume::kVolumeSamples));
  for (int k = 0; k < 398; ++k) {
    frame::LoadCatalogueSlice(state, k / 2);
    frame::LoadCatalogueSlice(state, k / 2 + 1);
    tessik().var2trn(volume->data() + volume::VolumeBuffer::index(0, 0, 57 + k), state.sliceBuffer.data(),
                     frame::kSliceSamples);
  }
  benchmark::DoNotOptimize(volume->data());
}

void Volmake200Slices(benchmark::State& run) {
  auto state = sliceCatalogue();
  int planes = 0;
  for (auto _ : run) planes = volmakeOnce(*state);
  run.counters["planes"] = planes;
}

void Volmake200SlicesReadsOnly(benchmark::State& run) {
  auto state = sliceCatalogue();
  for (auto _ : run) readsOnlyOnce(*state);
}

// The counters ours_ms, baseline_ms and time_ratio = ours / baseline.
const kestrave::bench::CounterNames kPairNames{"ours_ms", "baseline_ms", "time_ratio"};

// "Volmake" against the reads alone: time_ratio is the figure to hold at 2 or below.
void VolmakeVersusReadsOnly(benchmark::State& run) {
  auto state = sliceCatalogue();
  kestrave::bench::timePair(
      run, kPairNames, [&state] { volmakeOnce(*state); }, [&state] { readsOnlyOnce(*state); });
}

std::string fullVolumeFile() {
  const fs::path path = scratch().folder / "volume.dat";
  if (!fs::exists(path)) {
    auto volume = volume::VolumeBuffer::create();
    for (size_t i = 0; i < volume::kVolumeSamples; i += 97) volume->data()[i] = static_cast<int16_t>(i % 3000);
    std::string failure;
    volume::writeVolumeFile(path.string(), *volume, &failure);
  }
  return path.string();
}

void LoadVolumeFileWarm(benchmark::State& run) {
  const std::string path = fullVolumeFile();
  Silent dialogs;
  volume::VolumeState volumes;
  volume::CreateVolumes(volumes, dialogs);
  volume::LoadVolumeFile(path, volumes, tessik(), dialogs);  // warms the cache and the pages
  for (auto _ : run) {
    if (!volume::LoadVolumeFile(path, volumes, tessik(), dialogs)) run.SkipWithError("not loaded");
  }
  run.SetBytesProcessed(static_cast<int64_t>(run.iterations()) * static_cast<int64_t>(volume::kVolumeBytes));
}

// Baseline: one plain read of the file into a buffer already touched.
void PlainReadWarm(benchmark::State& run) {
  const std::string path = fullVolumeFile();
  std::vector<char> buffer(volume::kVolumeBytes, 1);
  for (auto _ : run) {
    int descriptor = ::open(path.c_str(), O_RDONLY);
    std::string failure;
    volume::readExactly(descriptor, buffer.data(), buffer.size(), &failure);
    ::close(descriptor);
    benchmark::DoNotOptimize(buffer.data());
  }
  run.SetBytesProcessed(static_cast<int64_t>(run.iterations()) * static_cast<int64_t>(volume::kVolumeBytes));
}

// LoadVolumeFile against one plain read of the same file, both warm; speed_ratio = plain time / ours is the
// figure to hold at 0.9 or above.
void LoadVolumeFileVersusPlainRead(benchmark::State& run) {
  const std::string path = fullVolumeFile();
  Silent dialogs;
  volume::VolumeState volumes;
  volume::CreateVolumes(volumes, dialogs);
  volume::LoadVolumeFile(path, volumes, tessik(), dialogs);
  std::vector<char> buffer(volume::kVolumeBytes, 1);
  bool loaded = true;
  kestrave::bench::timePair(
      run, kPairNames, [&] { loaded = volume::LoadVolumeFile(path, volumes, tessik(), dialogs) && loaded; },
      [&] {
        int descriptor = ::open(path.c_str(), O_RDONLY);
        std::string failure;
        volume::readExactly(descriptor, buffer.data(), buffer.size(), &failure);
        ::close(descriptor);
        benchmark::DoNotOptimize(buffer.data());
      });
  if (!loaded) run.SkipWithError("not loaded");
  const double ratio = run.counters["time_ratio"];
  run.counters["speed_ratio"] = ratio > 0.0 ? 1.0 / ratio : 0.0;
}

void VolSaveWriter(benchmark::State& run) {
  auto volume = volume::VolumeBuffer::create();
  for (size_t i = 0; i < volume::kVolumeSamples; i += 97) volume->data()[i] = 5;
  const std::string path = (scratch().folder / "saved.dat").string();
  for (auto _ : run) {
    std::string failure;
    if (!volume::writeVolumeFile(path, *volume, &failure)) run.SkipWithError(failure.c_str());
  }
  run.SetBytesProcessed(static_cast<int64_t>(run.iterations()) * static_cast<int64_t>(volume::kVolumeBytes));
}

// Baseline: one plain write over an existing file of the same size, no rename.
void PlainWrite(benchmark::State& run) {
  std::vector<char> buffer(volume::kVolumeBytes, 5);
  const std::string path = (scratch().folder / "plain.dat").string();
  for (auto _ : run) {
    int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    size_t done = 0;
    while (done < buffer.size()) {
      ssize_t written = ::write(descriptor, buffer.data() + done, std::min<size_t>(8 << 20, buffer.size() - done));
      if (written <= 0) break;
      done += static_cast<size_t>(written);
    }
    ::close(descriptor);
  }
  run.SetBytesProcessed(static_cast<int64_t>(run.iterations()) * static_cast<int64_t>(volume::kVolumeBytes));
}

long residentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

// Resident memory added by "VR"'s two volumes once a file is loaded into them.
void ResidentMemoryOfBothVolumes(benchmark::State& run) {
  const std::string path = fullVolumeFile();
  Silent dialogs;
  double added = 0;
  for (auto _ : run) {
    const long before = residentKiB();
    volume::VolumeState volumes;
    volume::CreateVolumes(volumes, dialogs);
    volume::LoadVolumeFile(path, volumes, tessik(), dialogs);
    added = static_cast<double>(residentKiB() - before) / 1024.0;
  }
  run.counters["added_MiB"] = added;
}

}  // namespace

BENCHMARK(Volmake200Slices)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(Volmake200SlicesReadsOnly)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(VolmakeVersusReadsOnly)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseManualTime();
BENCHMARK(LoadVolumeFileWarm)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(PlainReadWarm)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(LoadVolumeFileVersusPlainRead)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseManualTime();
BENCHMARK(VolSaveWriter)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(PlainWrite)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(ResidentMemoryOfBothVolumes)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
