#pragma once
// Loading a catalogue entry's pixels into the slice in work.

#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/program_state.h"

namespace kestrave::frame {

constexpr long kScratchSlotBytes = 524288;  // one whole slice per slot
constexpr int kScratchSlotCount = 4096;     // slot offsets must fit in 31 bits

struct SliceLoadResult {
  enum class Outcome {
    Loaded,             // pixels read, PixelOffset set
    UnsupportedMatrix,  // nothing read (matrix not 512, 768 or 1024), PixelOffset set
    Unreadable,         // file or slot missing or too short: nothing changed
    NoSuchEntry,        // index outside 0 .. 2047: nothing changed
  };
  Outcome outcome = Outcome::NoSuchEntry;
  std::string unreadablePath;  // the file that could not be read
  std::string failure;         // why, for a compressed entry that did not decode

  bool changedOffset() const { return outcome == Outcome::Loaded || outcome == Outcome::UnsupportedMatrix; }
};

// Exchanges the two bytes of each 16-bit value (pixels stored big-endian).
void exchangeByteOrder16(int16_t* values, size_t count);

// An entry names a scratch slot when its file name begins with "ATEMP" (case-sensitive).
bool namesScratchSlot(const CatalogueEntry& entry);

// The slot number written in the last four characters of such a name (0 when none).
int scratchSlotOf(const CatalogueEntry& entry);

// Byte offset of a scratch slot in the scratch file.
long scratchSlotOffset(int slot);

// Whether readStoredSlice reads the entry: a scratch slot, or a 512 matrix stored as it is in its file.
bool isStoredSlice(const CatalogueEntry& entry);

// The pixels of such an entry, read straight into `destination` (in an unknown state when false: the file or
// slot could not be read in full). Touches no program state, so it may run on another thread.
bool readStoredSlice(const CatalogueEntry& entry, const std::string& scratchFilePath, int16_t* destination);

// Loads entry `index` into the slice buffer and sets the pixel offset to its intercept.
// A file or slot that cannot be read in full leaves the state as it was.
SliceLoadResult LoadCatalogueSlice(ProgramState& state, int index);

// The same rule with another slice and offset as the destination (the comparison
// viewer's own slice); the staging buffers of the state serve the larger matrices.
SliceLoadResult LoadCatalogueSliceInto(ProgramState& state, int index, SliceBuffer& destination, int16_t& offset);

// Starts decoding entry `index` ahead of its load when it is a compressed entry (so the
// decoding worker runs while the program works); nothing otherwise.
void PrefetchCatalogueSlice(ProgramState& state, int index);

// Central 512 x 512 pixels of the larger staging buffers, without resampling.
void CropCentre1024(ProgramState& state);
void CropCentre768(ProgramState& state);

}  // namespace kestrave::frame
