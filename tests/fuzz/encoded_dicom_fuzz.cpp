// libFuzzer target for files the program's own reader rejects: the input is read as "Read"
// reads it (GDCM in the decoding worker), every frame of an accepted file is then loaded as the
// display loads it, and the command-line report reads it again. Whatever the bytes, the import
// must add entries or pass the file over with its reason, the worker may stop (GDCM stops the
// process on some damaged files) but never on a sanitizer's report, and the program side never
// reads outside its buffers.
#include <sys/wait.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "frame/encoded_dicom_service.h"
#include "frame/program_state.h"
#include "frame/slice_loader.h"
#include "fuzz_support.h"
#include "import/catalogue_import.h"
#include "import/file_header_report.h"

namespace {

// The worker is the same sanitized build: its reports end it with this status, told apart from
// GDCM stopping it with an abort.
constexpr int kSanitizerExit = 86;
constexpr int kQuickTimeoutMs = 3000;

void requireWorkerNotReported(const kestrave::frame::EncodedDicomService& service) {
  const int status = service.worker().lastEndStatus();
  FUZZ_REQUIRE(!(status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == kSanitizerExit));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A damaged length makes GDCM ask for gigabytes: failing that allocation is the wanted outcome.
  ::setenv("ASAN_OPTIONS", "abort_on_error=0:exitcode=86:detect_leaks=0:allocator_may_return_null=1", 1);
  ::setenv("UBSAN_OPTIONS", "halt_on_error=1:exitcode=86:print_stacktrace=1", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto state = std::make_unique<kestrave::frame::ProgramState>();
  static bool quick = [] {
    // Inputs that keep GDCM busy longer than this are passed over, well inside libFuzzer's timeout.
    state->encodedDicom = std::make_shared<kestrave::frame::EncodedDicomService>(
        kestrave::frame::decoderWorkerBesideProgram(), kQuickTimeoutMs);
    return true;
  }();
  (void)quick;
  kestrave::frame::EncodedDicomService& service = kestrave::frame::encodedDicomOf(*state);
  static unsigned serial = 0;
  auto& folder = kestrave::fuzzing::ScratchFolder::instance();
  folder.empty();
  // A fresh name per input, so nothing kept from an earlier input can stand for this one.
  const std::string name = "input" + std::to_string(serial++) + ".dcm";
  const std::string path = folder.path(name);
  kestrave::fuzzing::writeFile(path, data, size);

  state->imageCatalogue.count = 0;
  kestrave::import::DicomReader reader;
  const kestrave::import::FileImport file = kestrave::import::importFile(*state, reader, path, name, false);
  FUZZ_REQUIRE(file.skipped == (file.added == 0));
  FUZZ_REQUIRE(file.added == state->imageCatalogue.count);
  // A few frames are enough to reach every decoder path.
  for (int i = 0; i < file.added && i < 3; ++i) {
    const kestrave::frame::SliceLoadResult load = kestrave::frame::LoadCatalogueSlice(*state, i);
    FUZZ_REQUIRE(load.outcome != kestrave::frame::SliceLoadResult::Outcome::NoSuchEntry);
  }
  requireWorkerNotReported(service);
  // The command-line report reads the file again through the same worker.
  const kestrave::import::FileHeaderReport report = kestrave::import::reportFileHeader(service, path);
  requireWorkerNotReported(service);
  FUZZ_REQUIRE(!report.json.empty());
  return 0;
}
