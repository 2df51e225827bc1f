#pragma once
// Non-local means denoising of a slice, in two or three dimensions.

#include <cstdint>

namespace tessik {

void nonLocalMeansSlice(const int16_t* src, int16_t* dst, int searchRadius, int patchRadius, float h, float k);
void nonLocalMeansVolumeSlice(const int16_t* srcVolume, int16_t* dstSlice, int searchRadius, int patchRadius, float h,
                              float k, int z);

}  // namespace tessik
