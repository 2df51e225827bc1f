// Headless companion of the program over the same core code.
//   kestrave-cli header FILE...   one JSON object per file, one per line: the transfer-syntax
//                                 kind and every value the DICOM reader takes from the file.
//   kestrave-cli render VOLUME.dat -o PICTURE.png [options]
//                                 renders a volume file as the program's "VR" does.
//   kestrave-cli volmake FOLDER -o VOLUME.dat
//                                 reads the folder as "Read" does, sorts it by slice position
//                                 and assembles and writes the volume as "Volmake" does.
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli_render.h"
#include "frame/library_exports.h"
#include "frame/number_conventions.h"
#include "frame/operator_dialogs.h"
#include "frame/program_state.h"
#include "frame/startup.h"
#include "import/catalogue_import.h"
#include "import/dicom_reader.h"
#include "import/file_header_report.h"
#include "import/folder_listing.h"
#include "import/header_json.h"
#include "series/series_sort.h"
#include "volume/gui/render_picture.h"
#include "volume/lumra_calls.h"
#include "volume/render_job.h"
#include "volume/volume_assembly.h"
#include "volume/volume_file.h"

namespace {

void printUsage(FILE* stream) {
  std::fputs(
      "usage: kestrave-cli header FILE...\n"
      "  Prints, per file, one JSON object on one line: the transfer syntax UID, the reader that\n"
      "  took the file (own, gdcm or none, with the rejection's reason), its frames, the\n"
      "  program's own transfer-syntax kind (0 implicit VR little endian, 1 explicit VR little\n"
      "  endian, 2 explicit VR big endian, 3 not recognised) and every header value read.\n"
      "  Exit status 1 when a file cannot be read by either reader.\n"
      "usage: kestrave-cli volmake FOLDER -o VOLUME.dat\n"
      "  Reads every DICOM file of FOLDER, sorts by series and slice position, resamples the\n"
      "  slices into a 512^3 volume of int16 CT numbers and writes it (268435456 bytes).\n",
      stream);
  printRenderUsage(stream);
}

// A file that cannot be read does not end the loop. Its report is still printed, so the reports on
// stdout follow the order of the arguments, and one such file is enough to make the exit status 1.
int printHeaders(int count, char** paths) {
  int status = 0;
  kestrave::frame::EncodedDicomService service;
  for (int i = 0; i < count; ++i) {
    const kestrave::import::FileHeaderReport report = kestrave::import::reportFileHeader(service, paths[i]);
    std::printf("%s\n", report.json.c_str());
    if (!report.accepted) {
      std::fprintf(stderr, "kestrave-cli: cannot read %s\n", paths[i]);
      status = 1;
    }
  }
  return status;
}

// Messages go to stderr; nothing is asked.
class ConsoleDialogs : public kestrave::frame::OperatorDialogs {
 public:
  // An empty optional means that nobody answered, which a caller can tell apart from an answer of
  // empty text. The two file pickers below return an empty path instead.
  std::optional<std::string> inputBox(const std::string&, const std::string&) override { return std::nullopt; }
  void messageBox(const std::string& text) override { std::fprintf(stderr, "kestrave-cli: %s\n", text.c_str()); }
  void notice(const std::string& text) override { std::fprintf(stderr, "kestrave-cli: %s\n", text.c_str()); }
  std::string openFileDialog(const std::string&) override { return std::string(); }
  std::string saveFileDialog(const std::string&) override { return std::string(); }
};

// Works on one state object from step to step: the import fills its catalogue, the sort orders it,
// the cut shortens it to one series and the assembly makes the volume from it. The order matters,
// since each step relies on what the one before left there. Returns 0 only once the file is
// written.
int volmake(const std::string& folder, const std::string& output) {
  namespace fs = std::filesystem;
  using namespace kestrave;
  // With an error code this test does not throw: a path that is missing or cannot be examined
  // counts as no folder.
  std::error_code ignored;
  if (!fs::is_directory(folder, ignored)) {
    std::fprintf(stderr, "kestrave-cli: %s is not a folder\n", folder.c_str());
    return 1;
  }
  // Linux links this path to the running executable, so the folder does not depend on the working
  // directory or on how the tool was called.
  const std::string programFolder = fs::canonical("/proc/self/exe").parent_path().string() + "/";
  auto state = std::make_unique<frame::ProgramState>();
  state->appFolder = programFolder;
  state->importFolder = import::importFolderPrefix(folder);
  import::DicomReader reader;
  import::ImportProgress progress;
  import::SkippedFiles skipped;
  progress.skipped = &skipped;
  const int start = import::importDicomFolder(*state, reader, progress);
  if (skipped.total() > 0) std::fprintf(stderr, "kestrave-cli: %s\n", skipped.summary().c_str());
  const int count = state->imageCatalogue.count;
  if (count == 0) {
    std::fprintf(stderr, "kestrave-cli: no DICOM slices in %s\n", folder.c_str());
    return 1;
  }
  // The upper bound is an index, hence count - 1. Sorting has to come before the scan below, which
  // counts only the unbroken run of entries that share the first one's series number.
  series::SSORT(state->imageCatalogue.entries.data(), start, count - 1, series::SortSettings{}, [](int) {});
  // One series makes one volume: the operator of the program clears the others first.
  int firstSeries = 1;
  // With series numbers 3, 3, 3, 7, 7 the loop stops at 3: the count becomes 3 and the two entries
  // of series 7 stay out of the volume.
  while (firstSeries < count && state->imageCatalogue.entries[static_cast<size_t>(firstSeries)].seriesNumber ==
                                    state->imageCatalogue.entries[0].seriesNumber) {
    ++firstSeries;
  }
  if (firstSeries < count) {
    std::fprintf(stderr, "kestrave-cli: %d slices in several series; series %d (%d slices) is used\n", count,
                 static_cast<int>(state->imageCatalogue.entries[0].seriesNumber), firstSeries);
    state->imageCatalogue.count = static_cast<int16_t>(firstSeries);
  }
  // The pixel size of the first entry, as showing it after "Read" sets it.
  state->pixelSpacing = state->imageCatalogue.entries[0].dfov / 512.0f;

  frame::TessikLibrary tessik(frame::libraryFolderFor(programFolder));
  std::string missing;
  // The handler only keeps the message, so a missing library does not end the process inside a
  // call; the text is looked at once the assembly has returned.
  tessik.library().setFailureHandler([&missing](const std::string& message) { missing = message; });
  ConsoleDialogs dialogs;
  std::unique_ptr<volume::VolumeBuffer> working = volume::VolumeBuffer::create();
  if (!working) {
    dialogs.messageBox(volume::volumeMemoryMessage(1));
    return 1;
  }
  volume::AssemblyProgress planes;
  bool counted = false;
  // The carriage return lets each plane number overwrite the last on the same line; counted
  // records that such a line is open and needs a newline before the next message.
  planes.planeStarted = [&counted](int k) {
    std::fprintf(stderr, "\rplane %d", k);
    counted = true;
  };
  const volume::AssemblyResult result = volume::assembleVolume(*state, *working, tessik, dialogs, planes);
  if (counted) std::fputc('\n', stderr);
  if (!missing.empty()) {
    std::fprintf(stderr, "kestrave-cli: %s\n", missing.c_str());
    return 1;
  }
  const volume::AssemblyGeometry& geometry = result.geometry;
  if (result.outcome == volume::AssemblyResult::Outcome::Refused) return 1;
  if (result.outcome == volume::AssemblyResult::Outcome::SpacingTooWide) {
    std::fprintf(stderr, "kestrave-cli: the slices are %g mm apart, more than 1.25 mm: no volume made\n",
                 static_cast<double>(geometry.spacing));
    return 1;
  }
  std::string failure;
  // Reached only when the checks above have passed, so a refused run leaves an existing output
  // file as it was.
  if (!volume::writeVolumeFile(output, *working, &failure)) {
    std::fprintf(stderr, "kestrave-cli: could not save %s: %s\n", output.c_str(), failure.c_str());
    return 1;
  }
  // Progress and errors go to stderr, so stdout carries this one summary line and only on success.
  std::printf("slices %d, spacing %g mm, pixel %g mm, planes %d, z0 %d: %s\n", int(state->imageCatalogue.count),
              static_cast<double>(geometry.spacing), static_cast<double>(geometry.pixelSpacing), result.planes,
              geometry.z0, output.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    printUsage(stdout);
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "render") == 0) return renderCommand(argc - 2, argv + 2);
  // volmake is taken only in this exact form; with other arguments it falls through to the usage
  // text and status 2.
  if (argc == 5 && std::strcmp(argv[1], "volmake") == 0 && std::strcmp(argv[3], "-o") == 0) {
    return volmake(argv[2], argv[4]);
  }
  // The count is tested first, so argv[1] is not compared when the tool is called without
  // arguments.
  if (argc < 3 || std::strcmp(argv[1], "header") != 0) {
    printUsage(stderr);
    return 2;
  }
  return printHeaders(argc - 2, argv + 2);
}
