#pragma once

#include <cstdint>

namespace tessik {

// Gaussian smoothing along z of a volume of nz 512 x 512 slices, sigma 0.6 a, window 2a + 1 slices,
// end slices repeated. a = 0 copies the volume; a < 0 writes nothing.
void smoothAlongZ(int16_t* dstVolume, const int16_t* srcVolume, int a, int nz);

}  // namespace tessik
