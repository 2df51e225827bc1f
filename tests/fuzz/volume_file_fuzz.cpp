// libFuzzer target for the volume file loader, over small volumes (the loader's sample-count
// form; the program's volumes are 512^3): the input chooses the volume size and is the file.
// A file of at least half the volume's bytes fills the working volume from its first byte
// (the rest keeps its values) and the backup becomes a copy; anything shorter, or a path
// that is no ordinary file, shows "Wrong file!" and changes neither volume.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "frame/library_exports.h"
#include "frame/operator_dialogs.h"
#include "fuzz_support.h"
#include "volume/volume_file.h"

namespace {

class RecordingDialogs : public kestrave::frame::OperatorDialogs {
 public:
  std::optional<std::string> inputBox(const std::string&, const std::string&) override { return std::nullopt; }
  void messageBox(const std::string& text) override { messages.push_back(text); }
  void notice(const std::string& text) override { messages.push_back(text); }
  std::string openFileDialog(const std::string&) override { return {}; }
  std::string saveFileDialog(const std::string&) override { return {}; }
  std::vector<std::string> messages;
};

// libtessik.so is built beside the fuzz targets.
std::string programFolder() {
  return std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kestrave::frame::TessikLibrary tessik(programFolder());
  auto& folder = kestrave::fuzzing::ScratchFolder::instance();
  FuzzedDataProvider input(data, size);
  const size_t samples = input.ConsumeIntegralInRange<size_t>(1, 4096);
  const int place = input.ConsumeIntegralInRange<int>(0, 5);
  const std::vector<uint8_t> file = input.ConsumeRemainingBytes<uint8_t>();

  // A file, a folder or nothing at the path.
  const std::string path = folder.path("volume.dat");
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
  if (place == 0) {
    std::filesystem::create_directory(path);
  } else if (place > 1) {
    kestrave::fuzzing::writeFile(path, file.data(), file.size());
  }
  const bool isFile = place > 1;

  std::vector<int16_t> working(samples);
  std::vector<int16_t> backup(samples);
  for (size_t i = 0; i < samples; ++i) {
    working[i] = static_cast<int16_t>(i * 7 + 1);
    backup[i] = static_cast<int16_t>(-static_cast<int>(i) - 3);
  }
  const std::vector<int16_t> workingBefore = working;
  const std::vector<int16_t> backupBefore = backup;

  RecordingDialogs dialogs;
  const bool loaded = kestrave::volume::LoadVolumeFile(path, working.data(), backup.data(), samples, tessik, dialogs);
  // Half of the volume's bytes: one byte per sample.
  const bool acceptable = isFile && file.size() >= samples;
  FUZZ_REQUIRE(loaded == acceptable);
  if (!loaded) {
    FUZZ_REQUIRE(dialogs.messages == std::vector<std::string>{"Wrong file!"});
    FUZZ_REQUIRE(working == workingBefore && backup == backupBefore);
    return 0;
  }
  FUZZ_REQUIRE(dialogs.messages.empty());
  const size_t bytes = std::min(file.size(), samples * 2);
  FUZZ_REQUIRE(std::memcmp(working.data(), file.data(), bytes) == 0);
  for (size_t i = (bytes + 1) / 2; i < samples; ++i) FUZZ_REQUIRE(working[i] == workingBefore[i]);
  if (bytes % 2 == 1) {  // an odd length replaces only the low byte of the last sample read
    const auto last = static_cast<uint16_t>(working[bytes / 2]);
    FUZZ_REQUIRE((last >> 8) == (static_cast<uint16_t>(workingBefore[bytes / 2]) >> 8));
  }
  FUZZ_REQUIRE(backup == working);
  return 0;
}
