/*
 * Casts one ray per pixel through a rotated volume of 16-bit samples and reduces what it meets to
 * one value: the greatest, the least, the mean or a single sample. Each pixel becomes an offset
 * pair (u, v), which is rotated together with a depth into volume coordinates, where trilin16
 * reads the sample. Rays share no state, so their order does not affect the picture.
 */
#pragma once
// Plain per-ray form of the projections and sections: the oracle for the library's optimised code.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "reference_renderer.h"

namespace reference {

// Halves round away from zero, so -2.5 becomes -3.
inline int16_t nearestCtNumber(double value) { return static_cast<int16_t>(std::round(value)); }

inline void projection(int16_t* picture, const int16_t* volume, int nx, int ny, int nz, int width, int height,
                       int mode, float centre, float thickness, float a1, float a2, float a3, const float* view,
                       int workers) {
  if (workers <= 0 || width < 2 || height < 2 || mode < 0 || mode > 3) return;
  // Rows past the last full multiple stay unwritten: height 21 with 8 workers gives 16 rows.
  const int rows = height / workers * workers;
  const float c1 = std::cos(a1), s1 = std::sin(a1), c2 = std::cos(a2), s2 = std::sin(a2), c3 = std::cos(a3),
              s3 = std::sin(a3);
  const float lo = centre - thickness * 0.5f, hi = centre + thickness * 0.5f;
  // The rotation keeps lengths, so any depth beyond this bound lies outside the volume whatever
  // the angles.
  const int far = 4 * (nx + ny + nz);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < width; ++c) {
      const float u = (static_cast<float>(c) * static_cast<float>(nx - 1) / static_cast<float>(width - 1) -
                       static_cast<float>(nx) * 0.5f) *
                          view[100] +
                      view[101];
      const float v = (static_cast<float>(r) * static_cast<float>(nz - 1) / static_cast<float>(height - 1) -
                       static_cast<float>(nz) * 0.5f) *
                          view[100] +
                      view[102];
      float greatest = -std::numeric_limits<float>::infinity(), least = std::numeric_limits<float>::infinity();
      double sum = 0.0;
      int count = 0;
      const auto take = [&](float i) {
        const float p = u * c1 + i * s1;
        const float m = i * c1 - u * s1;
        const float y = m * c2 + v * s2 + static_cast<float>(ny) * 0.5f;
        const float w = v * c2 - m * s2;
        const float x = p * c3 + w * s3 + static_cast<float>(nx) * 0.5f;
        const float z = w * c3 - p * s3 + static_cast<float>(nz) * 0.5f;
        // The interpolation also reads the next sample on each axis, hence n - 1; the negated form
        // rejects NaN too.
        if (!(x >= 0.0f && x < static_cast<float>(nx - 1) && y >= 0.0f && y < static_cast<float>(ny - 1) &&
              z >= 0.0f && z < static_cast<float>(nz - 1)))
          return;
        const float s = trilin16(volume, nx, ny, x, y, z);
        greatest = std::max(greatest, s);
        least = std::min(least, s);
        sum += s;
        ++count;
      };
      if (mode == 3) {
        take(centre);
      } else {
        // Only whole depths count: centre 0.5 with thickness 3 takes -1, 0, 1 and 2, while
        // thickness 0.5 takes none and the pixel becomes -32768.
        for (int i = -far; i <= far; ++i)
          if (static_cast<float>(i) >= lo && static_cast<float>(i) <= hi) take(static_cast<float>(i));
      }
      int16_t& pixel = picture[static_cast<size_t>(r) * width + c];
      if (count == 0)
        pixel = -32768;
      else if (mode == 0)
        pixel = nearestCtNumber(greatest);
      else if (mode == 1)
        pixel = nearestCtNumber(least);
      else if (mode == 2)
        pixel = nearestCtNumber(sum / count);
      else
        pixel = nearestCtNumber(least);  // the section's one sample
    }
}

}  // namespace reference
