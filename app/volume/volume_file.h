#pragma once
// Volume files: 512^3 little-endian int16 samples in element order, no header. A file
// is read when it holds at least half of that; the rest of the volume keeps its values.

#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/library_exports.h"
#include "frame/operator_dialogs.h"
#include "volume/volume_state.h"

namespace kestrave::volume {

// True when a file of `length` bytes may be read into a volume of `samples` elements.
bool volumeFileAcceptable(uint64_t length, size_t samples = kVolumeSamples);

// Re-creates both volumes zero-filled, discarding what they held. False (with a message
// naming the memory needed, and the old volumes released) when the memory is missing.
bool CreateVolumes(VolumeState& volumes, frame::OperatorDialogs& dialogs);

// Reads the file into the working volume and copies it into the backup volume. A missing
// or short file shows "Wrong file!" and leaves both volumes as they were; false then.
bool LoadVolumeFile(const std::string& path, VolumeState& volumes, frame::TessikLibrary& tessik,
                    frame::OperatorDialogs& dialogs);

}  // namespace kestrave::volume
