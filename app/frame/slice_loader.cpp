/*
 * Brings a catalogue entry's pixels into a 512 x 512 slice from a scratch slot, from samples
 * stored in the entry's file, or from a frame of the decoding service. LoadCatalogueSliceInto
 * chooses the source; larger matrices pass through the staging buffers of the state, which
 * successive loads share, and their centre is copied out. It writes the destination and the offset
 * only after a complete read, so a failed load changes neither. readStoredSlice skips that
 * protection in return for needing no program state.
 */
#include "frame/slice_loader.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "frame/encoded_dicom_service.h"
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
  // A short read may already have overwritten the start of the destination, so a caller that must
  // keep its old pixels passes a spare buffer.
  if (std::fread(destination, sizeof(int16_t), count, file.get()) != count) return false;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  // From here the flag means "file order differs from host order": on a big-endian host it is the
  // little-endian files that need the exchange.
  bigEndian = !bigEndian;
#endif
  if (bigEndian) exchangeByteOrder16(destination, count);
  return true;
}

// A compressed or multi-frame entry: its frame decoded (or taken from the cache) into destination.
bool decodeEntry(ProgramState& state, const CatalogueEntry& entry, int side, int16_t* destination,
                 std::string& failure) {
  return encodedDicomOf(state).loadFrame(entry.filePath, entry.encodedFrame, side, destination, failure);
}

void cropCentre(const int16_t* source, int sourceSide, int16_t* destination) {
  // The margin is 256 for a side of 1024 and 128 for 768, the same on all four edges; a side below
  // 512 would make it negative and read outside the source.
  int margin = (sourceSide - kSliceSide) / 2;
  for (int y = 0; y < kSliceSide; ++y) {
    const int16_t* row = source + static_cast<size_t>(y + margin) * sourceSide + margin;
    std::memcpy(destination + static_cast<size_t>(y) * kSliceSide, row, kSliceSide * sizeof(int16_t));
  }
}

}  // namespace

void exchangeByteOrder16(int16_t* values, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    // Working on the unsigned value keeps a negative sample's sign bits out of the low byte:
    // 0x8001 becomes 0x0180.
    const auto raw = static_cast<uint16_t>(values[i]);
    values[i] = static_cast<int16_t>(static_cast<uint16_t>((raw >> 8) | (raw << 8)));
  }
}

bool namesScratchSlot(const CatalogueEntry& entry) {
  return entry.fileName.compare(0, 5, "ATEMP") == 0;
}

int scratchSlotOf(const CatalogueEntry& entry) {
  // "ATEMP0012" leaves "0012", slot 12; a bare "ATEMP" leaves "TEMP", which has no leading number
  // and so means slot 0.
  std::string tail = entry.fileName.size() > 4 ? entry.fileName.substr(entry.fileName.size() - 4) : entry.fileName;
  return textTo16(tail);
}

long scratchSlotOffset(int slot) {
  return static_cast<long>(slot) * kScratchSlotBytes;
}

bool isStoredSlice(const CatalogueEntry& entry) {
  // A scratch name decides before the matrix or frame is looked at, here as in the loading
  // functions.
  return namesScratchSlot(entry) || (entry.encodedFrame < 0 && entry.matrixSize == 512);
}

bool readStoredSlice(const CatalogueEntry& entry, const std::string& scratchFilePath, int16_t* destination) {
  if (namesScratchSlot(entry)) {
    // A slot number outside the addressable range (negative, or an offset beyond 31 bits) cannot be read.
    const int slot = scratchSlotOf(entry);
    // The last slot, 4095, starts at byte 2146959360; slot 4096 would start at 2147483648, one
    // past the largest signed 32-bit offset.
    return slot >= 0 && slot < kScratchSlotCount &&
           readSamples(scratchFilePath, scratchSlotOffset(slot), destination, kSliceSamples);
  }
  return isStoredSlice(entry) &&
         readSamples(entry.filePath, entry.pixelDataOffset, destination, kSliceSamples, entry.bigEndianPixels);
}

SliceLoadResult LoadCatalogueSlice(ProgramState& state, int index) {
  return LoadCatalogueSliceInto(state, index, state.sliceBuffer, state.pixelOffset);
}

SliceLoadResult LoadCatalogueSliceInto(ProgramState& state, int index, SliceBuffer& destination, int16_t& offset) {
  // The result starts as NoSuchEntry, so the early return below needs no outcome of its own.
  SliceLoadResult result;
  if (index < 0 || index >= kCatalogueCapacity) return result;
  const CatalogueEntry& entry = state.imageCatalogue.entries[static_cast<size_t>(index)];

  if (namesScratchSlot(entry)) {
    // Reading into a spare buffer first keeps the slice on a short read.
    auto incoming = std::make_unique<SliceBuffer>();
    if (!readStoredSlice(entry, state.scratchFilePath(), incoming->data())) {
      return {SliceLoadResult::Outcome::Unreadable, state.scratchFilePath(), std::string()};
    }
    destination = *incoming;
    result.outcome = SliceLoadResult::Outcome::Loaded;
  } else {
    const bool encoded = entry.encodedFrame >= 0;
    std::string failure;
    // Whole samples of the entry's matrix, from the file as stored or decoded from its frame.
    const auto read = [&](int side, int16_t* into, size_t count) {
      // The decoder is told the side and the plain read the sample count, so each case below must
      // pass a matching pair. Byte order concerns only samples read as stored.
      if (encoded) return decodeEntry(state, entry, side, into, failure);
      return readSamples(entry.filePath, entry.pixelDataOffset, into, count, entry.bigEndianPixels);
    };
    const auto unreadable = [&entry, &failure] {
      return SliceLoadResult{SliceLoadResult::Outcome::Unreadable, entry.filePath, failure};
    };
    switch (entry.matrixSize) {
      case 512: {
        auto incoming = std::make_unique<SliceBuffer>();
        if (!read(512, incoming->data(), kSliceSamples)) return unreadable();
        destination = *incoming;
        break;
      }
      case 1024:
        // The staging buffer takes the part of the spare slice: a failed read may spoil it, but
        // the destination is written only by the crop that follows.
        if (!read(1024, state.stagingBuffer1024.data(), state.stagingBuffer1024.size())) return unreadable();
        cropCentre(state.stagingBuffer1024.data(), 1024, destination.data());
        break;
      case 768:
        if (!read(768, state.stagingBuffer768.data(), state.stagingBuffer768.size())) return unreadable();
        cropCentre(state.stagingBuffer768.data(), 768, destination.data());
        break;
      default:
        result.outcome = SliceLoadResult::Outcome::UnsupportedMatrix;
        // The offset changes although the old pixels stay; changedOffset() reports this case
        // together with a successful load.
        offset = entry.rescaleIntercept;
        return result;
    }
    result.outcome = SliceLoadResult::Outcome::Loaded;
  }
  offset = entry.rescaleIntercept;
  return result;
}

void PrefetchCatalogueSlice(ProgramState& state, int index) {
  if (index < 0 || index >= state.imageCatalogue.count) return;
  const CatalogueEntry& entry = state.imageCatalogue.entries[static_cast<size_t>(index)];
  const int side = entry.matrixSize;
  // These are the sides the load accepts, so no decoding is started for a frame it would refuse. A
  // scratch name is left out because the load takes its pixels from the slot.
  if (entry.encodedFrame < 0 || namesScratchSlot(entry) || (side != 512 && side != 768 && side != 1024)) return;
  encodedDicomOf(state).prefetchFrame(entry.filePath, entry.encodedFrame, side);
}

void CropCentre1024(ProgramState& state) {
  // Crops whatever the staging buffer holds at the moment, so it must have been filled before the
  // call.
  cropCentre(state.stagingBuffer1024.data(), 1024, state.sliceBuffer.data());
}

void CropCentre768(ProgramState& state) {
  cropCentre(state.stagingBuffer768.data(), 768, state.sliceBuffer.data());
}

}  // namespace kestrave::frame
