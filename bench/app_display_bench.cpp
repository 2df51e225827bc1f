// Time of one image change in the main window: the scroll bar moves to the next entry,
// whose 512 x 512 slice is loaded from its file, transferred through the window, drawn
// and overlaid with its text line.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QScrollBar>
#include <filesystem>
#include <memory>
#include <string>

#include "workstation/main_window.h"
#include "frame/number_conventions.h"
#include "phantom/phantom.h"

namespace {

// Runs a real main window on a temporary program folder, appends sixteen slice files straight to
// its catalogue and steps the HS1 scroll bar once per iteration. The dialogs cancel every request
// and print messages to stderr, so no prompt can halt the run. Start-up has to succeed before the
// catalogue is filled, and the slice files have to stay on disk until the loop ends.
class SilentDialogs : public kestrave::frame::OperatorDialogs {
 public:
  std::optional<std::string> inputBox(const std::string&, const std::string&) override { return std::nullopt; }
  void messageBox(const std::string& text) override { std::fprintf(stderr, "message: %s\n", text.c_str()); }
  void notice(const std::string& text) override { std::fprintf(stderr, "notice: %s\n", text.c_str()); }
  std::string openFileDialog(const std::string&) override { return {}; }
  std::string saveFileDialog(const std::string&) override { return {}; }
};

// Taken from the running executable, so the working directory does not matter; the trailing slash
// lets callers append a file name directly.
std::string programFolder() {
  return std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/";
}

constexpr int kEntries = 16;

void BM_ImageScrollToNextEntry(benchmark::State& state) {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kestrave_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(programFolder() + "TAVRIN.INI", folder / "TAVRIN.INI",
                             std::filesystem::copy_options::overwrite_existing);

  // The services hold only a pointer to it, so it is declared before the window and destroyed
  // after it.
  SilentDialogs dialogs;
  kestrave::workstation::ProgramServices services;
  services.appFolder = folder.string() + "/";
  services.libraryFolder = programFolder();
  services.dialogs = &dialogs;
  auto window = std::make_unique<kestrave::workstation::MainWindow>(services);
  if (!window->runStartup()) {
    state.SkipWithError("start-up failed");
    return;
  }

  // Sixteen neighbouring slices of the phantom around its middle, one file each.
  {
    // The enclosing block frees the whole volume before timing starts.
    std::vector<int16_t> volume = kestrave::phantom::makeVolume(512);
    for (int i = 0; i < kEntries; ++i) {
      std::string name = "IM" + std::to_string(1000 + i) + ".raw";
      // Entry i is plane 248 + i, so the sixteen entries take planes 248 to 263; entry 0 starts at
      // value 248 * 512 * 512 = 65011712.
      auto first = volume.begin() + static_cast<std::ptrdiff_t>(248 + i) * 512 * 512;
      kestrave::phantom::writeVolumeFile((folder / name).string(), std::vector<int16_t>(first, first + 512 * 512));
      kestrave::frame::CatalogueEntry entry;
      entry.fileName = name;
      entry.filePath = (folder / name).string();
      entry.matrixSize = 512;
      entry.kernel = "na";
      entry.seriesNumber = 1;
      entry.slicePosition = static_cast<float>(i) * 0.5f;
      entry.sliceThickness = 0.5f;
      entry.dfov = 256.0f;
      entry.patientName = "PHANTOM";
      window->state().imageCatalogue.append(entry);
    }
  }
  auto* scroll = window->findChild<QScrollBar*>(QStringLiteral("HS1"));
  // setValue clamps to this range, and a clamped value that stays the same emits no signal.
  scroll->setRange(0, kEntries - 1);

  int value = 0;
  for (auto _ : state) {
    // Goes 1, 2, ... 15, 0, so each step within the loop differs from the one before and triggers
    // a change.
    value = (value + 1) % kEntries;
    scroll->setValue(value);
    benchmark::DoNotOptimize(window->picture().surface().constBits());
  }
  // Destroyed by hand so that the window is gone before its folder is.
  window.reset();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ImageScrollToNextEntry)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
