#pragma once
// Synthetic CT phantom: a torso in CT numbers for tests, benchmarks and the demo.

#include <cstdint>
#include <string>
#include <vector>

namespace kestrave::phantom {

// Builds a size^3 volume of CT numbers, x fastest, then y, then z
// (sample (x, y, z) at x + size * (y + size * z)). Air is -1000, the body's
// soft tissue lies around 0..80, bone 400..1500; noise is deterministic per seed.
// A large volume's memory is asked for in huge pages where the system grants them, as the program's is.
std::vector<int16_t> makeVolume(int size, uint32_t seed = 1);

// Writes samples as a headerless little-endian int16 file; false on any I/O error.
bool writeVolumeFile(const std::string& path, const std::vector<int16_t>& samples);

}  // namespace kestrave::phantom
