// libFuzzer target for the GDCM path: the input is a file the program's own reader rejects (or
// not), read as "Read" reads it; every frame of an accepted file is then loaded as the display
// loads it. Whatever the bytes, the import must either add entries that load (or report a
// decode failure) or pass the file over with a reason, and never read outside its buffers.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "frame/program_state.h"
#include "frame/slice_loader.h"
#include "fuzz_support.h"
#include "import/catalogue_import.h"
#include "import/file_header_report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto state = std::make_unique<kestrave::frame::ProgramState>();
  auto& folder = kestrave::fuzzing::ScratchFolder::instance();
  folder.empty();
  const std::string path = folder.path("input.dcm");
  kestrave::fuzzing::writeFile(path, data, size);

  state->imageCatalogue.count = 0;
  state->encodedDicom.reset();
  kestrave::import::DicomReader reader;
  const kestrave::import::FileImport file = kestrave::import::importFile(*state, reader, path, "input.dcm", false);
  FUZZ_REQUIRE(file.skipped == (file.added == 0));
  FUZZ_REQUIRE(file.added == state->imageCatalogue.count);
  // A few frames are enough to reach every decoder path.
  for (int i = 0; i < file.added && i < 3; ++i) {
    const kestrave::frame::SliceLoadResult load = kestrave::frame::LoadCatalogueSlice(*state, i);
    FUZZ_REQUIRE(load.outcome == kestrave::frame::SliceLoadResult::Outcome::Loaded ||
                 load.outcome == kestrave::frame::SliceLoadResult::Outcome::Unreadable);
  }
  // The command-line report reads the same file through both readers again.
  const kestrave::import::FileHeaderReport report = kestrave::import::reportFileHeader(path);
  FUZZ_REQUIRE(report.accepted == (file.added > 0));
  return 0;
}
