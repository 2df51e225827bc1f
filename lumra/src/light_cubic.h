#pragma once
// Bicubic lookup in a light map, the step that carries light from one layer of a sweep to the next.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "catmull_rom.h"

namespace lumra {

// Light of one S x S map at (xi + fx, yi + fy): full light (1) unless 0 < xi < S-1 and 0 < yi < S-1.
// Rows are interpolated along x, each limited to 0..1, then the rows along y; the result is limited to 0..1.
inline float lightcubic(const float* map, int32_t side, int xi, float fx, int yi, float fy) {
  if (!(0 < xi && xi < side - 1 && 0 < yi && yi < side - 1)) return 1.0f;
  const int last = side - 1;
  const int columns[4] = {xi - 1, xi, xi + 1, std::min(xi + 2, last)};
  float rows[4];
  for (int k = 0; k < 4; ++k) {
    const float* row = map + static_cast<size_t>(side) * std::min(yi - 1 + k, last);
    const float value = catmullRom(row[columns[0]], row[columns[1]], row[columns[2]], row[columns[3]], fx);
    rows[k] = value <= 0.0f ? 0.0f : (value >= 1.0f ? 1.0f : value);
  }
  const float value = catmullRom(rows[0], rows[1], rows[2], rows[3], fy);
  return value <= 0.0f ? 0.0f : (value >= 1.0f ? 1.0f : value);
}

}  // namespace lumra
