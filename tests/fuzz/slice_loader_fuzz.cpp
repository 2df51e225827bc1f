// libFuzzer target for the catalogue slice loader: one entry made from the input (a file or a
// scratch slot, any matrix size, pixel offset, intercept and byte order) over a file whose
// length and contents come from the input. The loader must read exactly the slice the entry
// describes (the centre of a 768 or 1024 matrix), or leave the slice and offset untouched
// when the file is too short, and never read outside its buffers.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frame/program_state.h"
#include "frame/slice_loader.h"
#include "fuzz_support.h"

using kestrave::frame::CatalogueEntry;
using kestrave::frame::SliceLoadResult;
using Outcome = SliceLoadResult::Outcome;

namespace {

constexpr std::array<int16_t, 8> kMatrixSizes = {512, 768, 1024, 0, -512, 256, 2048, 513};

int16_t expectedSample(uint64_t position, uint64_t at, const std::vector<uint8_t>& bytes, bool bigEndian) {
  uint8_t first = kestrave::fuzzing::byteOfSparseFile(position, at, bytes);
  uint8_t second = kestrave::fuzzing::byteOfSparseFile(position + 1, at, bytes);
  return static_cast<int16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto state = std::make_unique<kestrave::frame::ProgramState>();
  auto& folder = kestrave::fuzzing::ScratchFolder::instance();
  folder.empty();
  state->appFolder = folder.prefix();
  FuzzedDataProvider input(data, size);

  CatalogueEntry entry;
  const bool scratch = input.ConsumeBool();
  // Names of slots: "ATEMP" and whatever follows (the slot number is its last four characters).
  entry.fileName = (scratch ? "ATEMP" : "slice") + input.ConsumeRandomLengthString(8);
  entry.filePath = folder.path("slice.dcm");
  entry.matrixSize = input.ConsumeBool() ? kMatrixSizes[input.ConsumeIntegralInRange<size_t>(0, kMatrixSizes.size() - 1)]
                                         : input.ConsumeIntegral<int16_t>();
  entry.pixelDataOffset = input.ConsumeBool() ? input.ConsumeIntegralInRange<int32_t>(-4, 4096) : input.ConsumeIntegral<int32_t>();
  entry.rescaleIntercept = input.ConsumeIntegral<int16_t>();
  entry.bigEndianPixels = input.ConsumeBool();
  const int index = input.ConsumeBool() ? input.ConsumeIntegralInRange<int>(-2, kestrave::frame::kCatalogueCapacity + 1) : 0;

  // The file's length: near what the entry needs, or anything up to a few slices.
  const int slot = kestrave::frame::scratchSlotOf(entry);
  const bool addressable = scratch ? slot >= 0 && slot < kestrave::frame::kScratchSlotCount : entry.pixelDataOffset >= 0;
  // A slot always holds a 512 x 512 slice, whatever the entry's matrix size.
  const int side = !scratch && (entry.matrixSize == 768 || entry.matrixSize == 1024) ? entry.matrixSize : 512;
  uint64_t start = 0;
  if (addressable) {
    start = scratch ? static_cast<uint64_t>(slot) * kestrave::frame::kScratchSlotBytes
                    : static_cast<uint64_t>(entry.pixelDataOffset);
  }
  const uint64_t needed = start + static_cast<uint64_t>(side) * side * 2;
  const uint64_t length = input.ConsumeBool() ? needed + input.ConsumeIntegralInRange<int64_t>(-3, 3)
                                              : input.ConsumeIntegralInRange<uint64_t>(0, 3 * 1024 * 1024);
  // The rest of the input is the data at the start of the slice (the slice's top rows).
  const std::vector<uint8_t> bytes = input.ConsumeRemainingBytes<uint8_t>();
  const std::string filePath = scratch ? state->scratchFilePath() : entry.filePath;
  kestrave::fuzzing::writeSparseFile(filePath, length, start, bytes);

  if (index >= 0 && index < kestrave::frame::kCatalogueCapacity) {
    state->imageCatalogue.entries[static_cast<size_t>(index)] = entry;
  }
  // A slice and offset the loader must either replace or keep.
  state->sliceBuffer.fill(0x5a5a);
  state->pixelOffset = static_cast<int16_t>(entry.rescaleIntercept ^ 0x1234);
  const SliceLoadResult result = kestrave::frame::LoadCatalogueSlice(*state, index);

  const bool inCatalogue = index >= 0 && index < kestrave::frame::kCatalogueCapacity;
  const bool supported = scratch || entry.matrixSize == 512 || entry.matrixSize == 768 || entry.matrixSize == 1024;
  Outcome expected = Outcome::NoSuchEntry;
  if (inCatalogue) {
    expected = !supported ? Outcome::UnsupportedMatrix
                          : (addressable && length >= needed ? Outcome::Loaded : Outcome::Unreadable);
  }
  FUZZ_REQUIRE(result.outcome == expected);
  FUZZ_REQUIRE(result.changedOffset() == (expected == Outcome::Loaded || expected == Outcome::UnsupportedMatrix));
  FUZZ_REQUIRE(state->pixelOffset == (result.changedOffset() ? entry.rescaleIntercept
                                                              : static_cast<int16_t>(entry.rescaleIntercept ^ 0x1234)));
  if (expected == Outcome::Unreadable) FUZZ_REQUIRE(result.unreadablePath == filePath);

  if (expected != Outcome::Loaded) {
    for (int16_t sample : state->sliceBuffer) FUZZ_REQUIRE(sample == 0x5a5a);
    return 0;
  }
  // Every pixel comes from its place in the file: (x + margin, y + margin) of the matrix.
  const bool bigEndian = !scratch && entry.bigEndianPixels;
  const int margin = (side - kestrave::frame::kSliceSide) / 2;
  for (int y = 0; y < kestrave::frame::kSliceSide; ++y) {
    for (int x = 0; x < kestrave::frame::kSliceSide; ++x) {
      const uint64_t position = start + 2 * (static_cast<uint64_t>(y + margin) * side + static_cast<uint64_t>(x + margin));
      FUZZ_REQUIRE(state->sliceBuffer[static_cast<size_t>(y) * kestrave::frame::kSliceSide + x] ==
                   expectedSample(position, start, bytes, bigEndian));
    }
  }
  return 0;
}
