#include "frame/slice_loader.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "frame/number_conventions.h"

namespace kestrave::frame {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Reads `count` 16-bit values at `offset` (little-endian unless bigEndian); false unless all are there.
bool readSamples(const std::string& path, long offset, int16_t* destination, size_t count, bool bigEndian = false) {
  if (offset < 0) return false;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return false;
  if (std::fseek(file.get(), offset, SEEK_SET) != 0) return false;
  if (std::fread(destination, sizeof(int16_t), count, file.get()) != count) return false;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  bigEndian = !bigEndian;
#endif
  if (!bigEndian) return true;
  for (size_t i = 0; i < count; ++i) {
    uint16_t raw = static_cast<uint16_t>(destination[i]);
    destination[i] = static_cast<int16_t>(static_cast<uint16_t>((raw >> 8) | (raw << 8)));
  }
  return true;
}

void cropCentre(const int16_t* source, int sourceSide, int16_t* destination) {
  int margin = (sourceSide - kSliceSide) / 2;
  for (int y = 0; y < kSliceSide; ++y) {
    const int16_t* row = source + static_cast<size_t>(y + margin) * sourceSide + margin;
    std::memcpy(destination + static_cast<size_t>(y) * kSliceSide, row, kSliceSide * sizeof(int16_t));
  }
}

}  // namespace

bool namesScratchSlot(const CatalogueEntry& entry) {
  return entry.fileName.compare(0, 5, "ATEMP") == 0;
}

int scratchSlotOf(const CatalogueEntry& entry) {
  std::string tail = entry.fileName.size() > 4 ? entry.fileName.substr(entry.fileName.size() - 4) : entry.fileName;
  return textTo16(tail);
}

long scratchSlotOffset(int slot) {
  return static_cast<long>(slot) * kScratchSlotBytes;
}

SliceLoadResult LoadCatalogueSlice(ProgramState& state, int index) {
  return LoadCatalogueSliceInto(state, index, state.sliceBuffer, state.pixelOffset);
}

SliceLoadResult LoadCatalogueSliceInto(ProgramState& state, int index, SliceBuffer& destination, int16_t& offset) {
  SliceLoadResult result;
  if (index < 0 || index >= kCatalogueCapacity) return result;
  const CatalogueEntry& entry = state.imageCatalogue.entries[static_cast<size_t>(index)];

  if (namesScratchSlot(entry)) {
    // A slot number outside the addressable range (negative, or an offset beyond 31 bits)
    // cannot be read. Reading into a spare buffer first keeps the slice on a short read.
    int slot = scratchSlotOf(entry);
    auto incoming = std::make_unique<SliceBuffer>();
    if (slot < 0 || slot >= kScratchSlotCount ||
        !readSamples(state.scratchFilePath(), scratchSlotOffset(slot), incoming->data(), kSliceSamples)) {
      return {SliceLoadResult::Outcome::Unreadable, state.scratchFilePath()};
    }
    destination = *incoming;
    result.outcome = SliceLoadResult::Outcome::Loaded;
  } else {
    switch (entry.matrixSize) {
      case 512: {
        auto incoming = std::make_unique<SliceBuffer>();
        if (!readSamples(entry.filePath, entry.pixelDataOffset, incoming->data(), kSliceSamples, entry.bigEndianPixels)) {
          return {SliceLoadResult::Outcome::Unreadable, entry.filePath};
        }
        destination = *incoming;
        break;
      }
      case 1024:
        if (!readSamples(entry.filePath, entry.pixelDataOffset, state.stagingBuffer1024.data(),
                         state.stagingBuffer1024.size(), entry.bigEndianPixels)) {
          return {SliceLoadResult::Outcome::Unreadable, entry.filePath};
        }
        cropCentre(state.stagingBuffer1024.data(), 1024, destination.data());
        break;
      case 768:
        if (!readSamples(entry.filePath, entry.pixelDataOffset, state.stagingBuffer768.data(),
                         state.stagingBuffer768.size(), entry.bigEndianPixels)) {
          return {SliceLoadResult::Outcome::Unreadable, entry.filePath};
        }
        cropCentre(state.stagingBuffer768.data(), 768, destination.data());
        break;
      default:
        result.outcome = SliceLoadResult::Outcome::UnsupportedMatrix;
        offset = entry.rescaleIntercept;
        return result;
    }
    result.outcome = SliceLoadResult::Outcome::Loaded;
  }
  offset = entry.rescaleIntercept;
  return result;
}

void CropCentre1024(ProgramState& state) {
  cropCentre(state.stagingBuffer1024.data(), 1024, state.sliceBuffer.data());
}

void CropCentre768(ProgramState& state) {
  cropCentre(state.stagingBuffer768.data(), 768, state.sliceBuffer.data());
}

}  // namespace kestrave::frame
