#pragma once

#include <cstdint>

namespace tessik {

// Converts flat-panel counts in place to line integrals (5000 per decade of attenuation), clamped to
// 0 .. 32000, on four workers of height / 4 rows each.
void flatPanelLogarithm(int16_t* data, const int16_t* dark, const int16_t* gain, float air, int width, int height);

}  // namespace tessik
