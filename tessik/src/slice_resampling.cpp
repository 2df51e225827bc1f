/*
 * Rotates and mixes 16-bit images in float arithmetic. The rotation walks the output pixels and
 * interpolates each from four source neighbours, so src and dst must be separate, while the blends
 * work element by element and overwrite p. Results are rounded to nearest and stored as their low
 * 16 bits, so a value beyond the 16-bit range wraps instead of saturating.
 */
#include "slice_resampling.h"

#include <math.h>

#include <cstddef>

#include "ct_transfers.h"
#include "numeric_rules.h"

namespace tessik {

namespace {
constexpr ptrdiff_t kSliceSamples = static_cast<ptrdiff_t>(kSliceSide) * kSliceSide;

// Limits a source coordinate to 0 .. limit; NaN (from a non-finite angle) goes to 0.
inline float clampCoordinate(float value, float limit) noexcept {
  // The negated test also catches NaN, which a plain value < 0 would let through to the integer
  // conversion.
  if (!(value >= 0.0f)) return 0.0f;
  return value > limit ? limit : value;
}
}  // namespace

void rotateImage(const int16_t* src, int16_t* dst, int32_t width, int32_t height, float angle) noexcept {
  // The interpolation needs a 2 x 2 neighbourhood.
  if (width < 2 || height < 2) return;
  const float c = cosf(angle);
  const float s = sinf(angle);
  const int32_t halfWidth = width / 2;
  const int32_t halfHeight = height / 2;
  // The limit is size - 2 because the interpolation also reads the next column and row: at width
  // 512 the largest ix is 510, and upper[1] is column 511.
  const float limitX = static_cast<float>(width - 2);
  const float limitY = static_cast<float>(height - 2);
  // The source centre is (256, 256) whatever the image size.
  for (int32_t row = 0; row < height; ++row) {
    const float y = static_cast<float>(row - halfHeight);
    int16_t* out = dst + static_cast<ptrdiff_t>(row) * width;
    for (int32_t column = 0; column < width; ++column) {
      const float x = static_cast<float>(column - halfWidth);
      // With angle 0 and a 512 x 512 image, column 300 gives x = 44 and sx = 300, so pixels map to
      // themselves, except that column 511 is clamped to 510.
      const float sx = clampCoordinate(x * c + y * s + 256.0f, limitX);
      const float sy = clampCoordinate(y * c - x * s + 256.0f, limitY);
      const ptrdiff_t ix = static_cast<ptrdiff_t>(sx);
      const ptrdiff_t iy = static_cast<ptrdiff_t>(sy);
      const float fx = sx - static_cast<float>(ix);
      const float fy = sy - static_cast<float>(iy);
      const int16_t* upper = src + iy * width + ix;
      const int16_t* lower = upper + width;
      const float top = static_cast<float>(upper[0]) * (1.0f - fx) + static_cast<float>(upper[1]) * fx;
      const float bottom = static_cast<float>(lower[0]) * (1.0f - fx) + static_cast<float>(lower[1]) * fx;
      out[column] = store16(roundToInt32((1.0f - fy) * top + fy * bottom));
    }
  }
}

void blendSlices(int16_t* p, const int16_t* q, const int16_t* r, float k) noexcept {
  const float keep = 1.0f - k;
  for (ptrdiff_t i = 0; i < kSliceSamples; ++i) {
    const float blend = static_cast<float>(q[i]) * k + static_cast<float>(p[i]) * keep + static_cast<float>(r[i]) * k;
    p[i] = store16(roundToInt32(blend));
  }
}

void blendSlicesByReference(int16_t* p, const int16_t* q, const int16_t* r) noexcept {
  for (ptrdiff_t i = 0; i < kSliceSamples; ++i) {
    // Weight rises over 624 .. 974 (1/350), holds 1 to 1224, falls over 1224 .. 1624 (1/400).
    float rise = static_cast<float>(r[i] - 624) * 0.0028571428f;
    rise = rise < 0.0f ? 0.0f : (rise > 1.0f ? 1.0f : rise);
    float fall = 1.0f - static_cast<float>(r[i] - 1224) * 0.0025f;
    fall = fall < 0.0f ? 0.0f : (fall > 1.0f ? 1.0f : fall);
    // The ramps do not overlap, so at most one factor is partial: r = 799 gives about 0.5 * 1, and
    // r = 1424 gives 1 * 0.5.
    const float weight = rise * fall;
    p[i] = store16(roundToInt32((1.0f - weight) * static_cast<float>(p[i]) + weight * static_cast<float>(q[i])));
  }
}

}  // namespace tessik
