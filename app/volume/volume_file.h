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

// The message shown when a volume cannot be allocated, naming the memory needed.
std::string volumeMemoryMessage(size_t volumeCount);

// Re-creates both volumes zero-filled, discarding what they held. False (with a message
// naming the memory needed, and the old volumes released) when the memory is missing.
bool CreateVolumes(VolumeState& volumes, frame::OperatorDialogs& dialogs);

// Zeroes both volumes, as CreateVolumes leaves them, keeping their buffers.
void ClearVolumes(VolumeState& volumes);

// What a load leaves where the file does not write.
enum class LoadInto {
  kVolumesAsTheyAre,  // as described at LoadVolumeFile
  // Volumes to be taken as newly created ones whatever they hold: the samples past a short
  // file, and both volumes after a failure, read as zero. A new volume is read into the
  // buffers already there this way, since the system zeroes fresh pages before their first
  // use, which costs about as much as reading the file.
  kEmptyVolumes,
};

// Reads the file into the working volume and copies it into the backup volume. A missing
// or short file shows "Wrong file!" and leaves both volumes as they were; false then.
// Missing volumes are created first. A read that fails part-way reports the failure and
// puts the backup volume back into the working volume; false then as well.
bool LoadVolumeFile(const std::string& path, VolumeState& volumes, frame::TessikLibrary& tessik,
                    frame::OperatorDialogs& dialogs, LoadInto into = LoadInto::kVolumesAsTheyAre);

// The same rule over two caller-owned volumes of `samples` elements each instead of the
// program's 512^3 ones (tests and fuzzing use small ones): the file is accepted when
// volumeFileAcceptable(length, samples) and at most samples * 2 bytes of it are read.
bool LoadVolumeFile(const std::string& path, int16_t* working, int16_t* backup, size_t samples,
                    frame::TessikLibrary& tessik, frame::OperatorDialogs& dialogs,
                    LoadInto into = LoadInto::kVolumesAsTheyAre);

// Reads exactly `bytes` bytes from an open file. False, with the reason, when the file
// ends early or a read fails.
bool readExactly(int descriptor, void* destination, size_t bytes, std::string* failure);

// Writes the whole volume to `path`: first into a new file beside it, then renamed over
// it, so that a failed save (disk full, no permission) leaves any earlier file whole.
// False, with the reason, on failure; nothing is left behind then.
bool writeVolumeFile(const std::string& path, const VolumeBuffer& volume, std::string* failure);

}  // namespace kestrave::volume
