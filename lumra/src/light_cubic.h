#pragma once
// Bicubic lookup in a light map, the step that carries light from one layer of a sweep to the next.
// It interpolates along a row first; the sweep shares those row results between the map cells that use them,
// so the two stages are also offered on their own.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "catmull_rom.h"

namespace lumra {

inline float limitToUnit(float value) {
  return value <= 0.0f ? 0.0f : (value >= 1.0f ? 1.0f : value);
}

// Along one map row at xi + fx (0 < xi < S-1), limited to 0..1.
inline float lightRowCubic(const float* row, int32_t side, int xi, float fx) {
  return limitToUnit(catmullRom(row[xi - 1], row[xi], row[xi + 1], row[std::min(xi + 2, side - 1)], fx));
}

// Down the four row results at fy, limited to 0..1.
inline float lightColumnCubic(float r0, float r1, float r2, float r3, float fy) {
  return limitToUnit(catmullRom(r0, r1, r2, r3, fy));
}

// The map cells a lookup at (xi, yi) reads exist only for 0 < xi < S-1 and 0 < yi < S-1.
inline bool lightCellInside(int32_t side, int xi, int yi) {
  return 0 < xi && xi < side - 1 && 0 < yi && yi < side - 1;
}

// Light of one S x S map at (xi + fx, yi + fy): full light (1) off the inner cells; otherwise rows yi-1 .. yi+2
// (limited to the map) interpolated along x, each limited to 0..1, then down the column, limited to 0..1.
inline float lightcubic(const float* map, int32_t side, int xi, float fx, int yi, float fy) {
  if (!lightCellInside(side, xi, yi)) return 1.0f;
  const int last = side - 1;
  float rows[4];
  for (int k = 0; k < 4; ++k)
    rows[k] = lightRowCubic(map + static_cast<size_t>(side) * std::min(yi - 1 + k, last), side, xi, fx);
  return lightColumnCubic(rows[0], rows[1], rows[2], rows[3], fy);
}

}  // namespace lumra
