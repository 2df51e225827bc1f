// libFuzzer target for the raw slice import ("RawRead"): a folder of files whose names,
// lengths and contents come from the input, the typed pixel size and increment, and a
// catalogue that may already be nearly full. The import must take exactly the "*.raw" files
// below the size limit while there is room, place the k-th listed file at k * increment, and
// each taken file must then load as its own little-endian samples or be refused as too short.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame/number_conventions.h"
#include "frame/program_state.h"
#include "frame/slice_loader.h"
#include "fuzz_support.h"
#include "import/catalogue_import.h"
#include "series/series_sort.h"

using kestrave::frame::SliceLoadResult;

namespace {

constexpr uint64_t kSliceBytes = 524288;
constexpr std::array<uint64_t, 8> kLengths = {0, 1, kSliceBytes - 1, kSliceBytes, kSliceBytes + 1, 899999, 900000, 2 * kSliceBytes};
constexpr std::array<const char*, 5> kExtensions = {".raw", ".RAW", ".Raw", ".dcm", ""};

struct RawFile {
  uint64_t length = 0;
  std::vector<uint8_t> head;
};

bool hasRawExtension(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
  return tail == ".raw";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto state = std::make_unique<kestrave::frame::ProgramState>();
  auto& folder = kestrave::fuzzing::ScratchFolder::instance();
  folder.empty();
  FuzzedDataProvider input(data, size);

  const std::string pixelText = input.ConsumeRandomLengthString(12);
  const std::string incrementText = input.ConsumeRandomLengthString(12);
  const auto pixelSpacing = static_cast<float>(kestrave::frame::leadingNumber(pixelText));
  const auto increment = static_cast<float>(kestrave::frame::leadingNumber(incrementText));
  const int startCount = input.ConsumeBool() ? 0 : input.ConsumeIntegralInRange<int>(2044, 2048);

  // Up to five files; names of file-name characters, so the folder holds what was written.
  std::map<std::string, RawFile> files;
  const int fileCount = input.ConsumeIntegralInRange<int>(0, 5);
  for (int i = 0; i < fileCount; ++i) {
    std::string stem = input.ConsumeRandomLengthString(6);
    std::replace_if(stem.begin(), stem.end(), [](unsigned char c) { return c == '/' || c == '\0'; }, '_');
    const std::string name = "s" + stem + kExtensions[input.ConsumeIntegralInRange<size_t>(0, kExtensions.size() - 1)];
    RawFile file;
    file.length = input.ConsumeBool() ? kLengths[input.ConsumeIntegralInRange<size_t>(0, kLengths.size() - 1)]
                                      : input.ConsumeIntegralInRange<uint64_t>(0, 1000000);
    file.head = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(0, 64));
    files[name] = file;
  }
  for (const auto& [name, file] : files) kestrave::fuzzing::writeSparseFile(folder.path(name), file.length, 0, file.head);

  state->imageCatalogue.count = static_cast<int16_t>(startCount);
  state->importFolder = folder.prefix();
  int captions = 0;
  kestrave::import::ImportProgress progress;
  progress.caption = [&captions](const std::string&) { ++captions; };
  const int start = kestrave::import::importRawFolder(*state, increment, pixelSpacing * 512.0f, progress);
  FUZZ_REQUIRE(start == startCount);

  // What should have been taken: the listing is by name; k counts every listed file.
  int k = 0;
  int expectedCount = startCount;
  int listed = 0;
  for (const auto& [name, file] : files) {
    if (!hasRawExtension(name)) continue;
    if (expectedCount >= kestrave::frame::kCatalogueCapacity) break;
    ++listed;
    if (file.length < 900000) {
      const auto& entry = state->imageCatalogue.entries[static_cast<size_t>(expectedCount)];
      FUZZ_REQUIRE(entry.fileName == name);
      FUZZ_REQUIRE(entry.matrixSize == 512 && entry.pixelDataOffset == 0 && entry.rescaleIntercept == 0);
      const float position = static_cast<float>(k) * increment;
      FUZZ_REQUIRE(entry.slicePosition == position || (position != position && entry.slicePosition != entry.slicePosition));
      ++expectedCount;
    }
    ++k;
  }
  FUZZ_REQUIRE(state->imageCatalogue.count == expectedCount);
  FUZZ_REQUIRE(captions == listed);

  // The command then sorts what it added and shows slices of it.
  kestrave::series::SortSettings settings;
  settings.bySeries = input.ConsumeBool();
  settings.SortDescending = input.ConsumeBool() ? 1 : 0;
  kestrave::series::SSORT(state->imageCatalogue.entries.data(), start, state->imageCatalogue.count - 1, settings,
                          [](int index) { FUZZ_REQUIRE(index >= 0 && index < kestrave::frame::kCatalogueCapacity); });
  for (int index = start; index < state->imageCatalogue.count; ++index) {
    const auto& entry = state->imageCatalogue.entries[static_cast<size_t>(index)];
    const RawFile& file = files.at(entry.fileName);
    state->sliceBuffer.fill(0x7777);
    const SliceLoadResult result = kestrave::frame::LoadCatalogueSlice(*state, index);
    if (file.length < kSliceBytes) {
      FUZZ_REQUIRE(result.outcome == SliceLoadResult::Outcome::Unreadable);
      FUZZ_REQUIRE(state->sliceBuffer[0] == 0x7777 && state->sliceBuffer.back() == 0x7777);
      continue;
    }
    FUZZ_REQUIRE(result.outcome == SliceLoadResult::Outcome::Loaded);
    for (size_t sample = 0; sample < 40; ++sample) {
      const auto low = kestrave::fuzzing::byteOfSparseFile(2 * sample, 0, file.head);
      const auto high = kestrave::fuzzing::byteOfSparseFile(2 * sample + 1, 0, file.head);
      FUZZ_REQUIRE(state->sliceBuffer[sample] == static_cast<int16_t>((high << 8) | low));
    }
    FUZZ_REQUIRE(state->sliceBuffer.back() == 0);
  }
  return 0;
}
