/*
 * Turns CT samples into 8-bit grey pictures by applying a display window, with the first source
 * row written as the last picture row. The whole-image functions only choose a window, a sample
 * step and a lambda that brings a stored sample to window units, then go through mapImage and
 * mapRow. The quarter and region functions interpolate between four neighbouring samples instead
 * and map each result with mapSample. The slice functions work on fixed 512 x 512 data and pass
 * their offset through parameter16; the others take their sizes as arguments.
 */
#include "ct_transfers.h"

#include <cstddef>

#include "numeric_rules.h"
#include "vector_clones.h"
#include "window_mapping.h"

namespace tessik {

namespace {

// Maps count samples src[0], src[step], ... into dst[0 .. count-1]; sampleValue turns a stored sample into
// the value in window units. The open/closed decision is taken once per row so the loop stays branch-free.
template <typename Sample, typename SampleValue>
inline void mapRow(const Sample* src, ptrdiff_t step, uint8_t* dst, ptrdiff_t count, const WindowBounds& window,
                   const SampleValue& sampleValue) noexcept {
  if (window.open()) {
    const float lo = window.lo;
    const float hi = window.hi;
    const float range = hi - lo;
    for (ptrdiff_t i = 0; i < count; ++i) dst[i] = mapOpenWindow(sampleValue(src[i * step]), lo, hi, range);
  } else {
    // A closed window passes on hi alone, so lo and the range play no part in it.
    const float hi = window.hi;
    for (ptrdiff_t i = 0; i < count; ++i) dst[i] = mapClosedWindow(sampleValue(src[i * step]), hi);
  }
}

// Rows of width samples mapped into a bottom-up picture with rows of pictureRowLength bytes.
template <typename Sample, typename SampleValue>
void mapImage(const Sample* src, ptrdiff_t srcRowLength, ptrdiff_t step, uint8_t* dst, ptrdiff_t pictureWidth,
              ptrdiff_t pictureRowLength, ptrdiff_t height, const WindowBounds& window,
              const SampleValue& sampleValue) noexcept {
  for (ptrdiff_t row = 0; row < height; ++row) {
    // Flips the picture: with height 512, source row 0 lands in picture row 511 and source row 511
    // in picture row 0.
    mapRow(src + row * srcRowLength, step, dst + (height - 1 - row) * pictureRowLength, pictureWidth, window,
           sampleValue);
  }
}

}  // namespace

TESSIK_VECTOR_CLONES
void sliceToPicture(const int16_t* src, uint8_t* dst, int32_t width16, int32_t centre16, int32_t offset16) noexcept {
  const int32_t offset = parameter16(offset16);
  // The sum of two 16-bit values is exact in float, so each sample converts once.
  mapImage(src, kSliceSide, 1, dst, kSliceSide, kSliceSide, kSliceSide, integerWindow(width16, centre16),
           [offset](int16_t sample) { return static_cast<float>(sample + offset); });
}

TESSIK_VECTOR_CLONES
void floatSliceToPicture(const float* src, uint8_t* dst, int32_t width16, int32_t centre16, int32_t offset16) noexcept {
  const float offset = static_cast<float>(parameter16(offset16));
  mapImage(src, kSliceSide, 1, dst, kSliceSide, kSliceSide, kSliceSide, integerWindow(width16, centre16),
           [offset](float sample) { return sample + offset; });
}

void sliceQuarterToPicture2x(const int16_t* src, uint8_t* dst, int32_t width16, int32_t centre16, int32_t offset16,
                             int32_t originX16, int32_t originY16) noexcept {
  const int32_t originX = parameter16(originX16);
  const int32_t originY = parameter16(originY16);
  // Interpolation reads one row and one column past the 256 x 256 region: origins beyond 255 leave the slice.
  if (originX < 0 || originX > 255 || originY < 0 || originY > 255) return;
  const WindowBounds window = integerWindow(width16, centre16);
  const int32_t offset = parameter16(offset16);
  // The offset is added in integer arithmetic before the conversion to float, so the interpolation
  // below already runs in window units.
  auto sample = [src, offset](int32_t row, int32_t column) {
    return static_cast<float>(src[row * kSliceSide + column] + offset);
  };
  for (int32_t i = 0; i < kSliceSide; ++i) {
    // Half-sample steps double the size: i = 511 with originY = 255 gives fy = 510.5, so iy = 510
    // and iy + 1 = 511 is still the last row of the slice.
    const float fy = static_cast<float>(i) * 0.5f + static_cast<float>(originY);
    // fy cannot be negative after the origin check, so the cast rounds down and ty is either 0 or
    // 0.5.
    const int32_t iy = static_cast<int32_t>(fy);
    const float ty = fy - static_cast<float>(iy);
    uint8_t* out = dst + (kSliceSide - 1 - i) * kSliceSide;
    for (int32_t j = 0; j < kSliceSide; ++j) {
      const float fx = static_cast<float>(j) * 0.5f + static_cast<float>(originX);
      const int32_t ix = static_cast<int32_t>(fx);
      const float tx = fx - static_cast<float>(ix);
      // tx weighs column ix + 1 and ty weighs row iy + 1; for even i and j both are 0 and v is the
      // stored sample plus offset.
      const float v = (sample(iy + 1, ix) * (1.0f - tx) + sample(iy + 1, ix + 1) * tx) * ty +
                      (sample(iy, ix + 1) * tx + sample(iy, ix) * (1.0f - tx)) * (1.0f - ty);
      out[j] = mapSample(v, window);
    }
  }
}

// Picture rows are width bytes with no padding, so dst needs width * height bytes.
TESSIK_VECTOR_CLONES
void imageToPicture(uint8_t* dst, const int16_t* src, int32_t width, int32_t height, int32_t windowWidth,
                    int32_t windowCentre) noexcept {
  if (width <= 0 || height <= 0) return;
  mapImage(src, width, 1, dst, width, width, height, floatWindow(windowWidth, windowCentre),
           [](int16_t sample) { return static_cast<float>(sample); });
}

TESSIK_VECTOR_CLONES
void floatImageToPicture(uint8_t* dst, const float* src, int32_t width, int32_t height, int32_t windowWidth,
                         int32_t windowCentre) noexcept {
  if (width <= 0 || height <= 0) return;
  mapImage(src, width, 1, dst, width, width, height, floatWindow(windowWidth, windowCentre),
           [](float sample) { return sample; });
}

// Keeps every second column from column 0 on and averages nothing. An odd width drops its last
// column: width 5 gives halfWidth 2, taken from columns 0 and 2. Source rows still start width
// samples apart, and a width of 1 writes nothing.
TESSIK_VECTOR_CLONES
void imageToHalfWidthPicture(uint8_t* dst, const int16_t* src, int32_t width, int32_t height, int32_t windowWidth,
                             int32_t windowCentre) noexcept {
  if (width <= 0 || height <= 0) return;
  const int32_t halfWidth = width / 2;
  mapImage(src, width, 2, dst, halfWidth, halfWidth, height, floatWindow(windowWidth, windowCentre),
           [](int16_t sample) { return static_cast<float>(sample); });
}

void regionToPaddedPicture(uint8_t* dst, const int16_t* src, int32_t stride, int32_t regionWidth, int32_t regionHeight,
                           int32_t originX, int32_t originY, int32_t outWidth, int32_t outHeight, int32_t windowWidth,
                           int32_t windowCentre) noexcept {
  // Fewer than two output or region samples per axis divide by zero or read before the region.
  if (outWidth < 2 || outHeight < 2 || regionWidth < 2 || regionHeight < 2 || originX < 0 || originY < 0) return;
  // Rounds the row up to a multiple of 4 bytes, as BMP rows require: outWidth 5 gives 1 * 4 + 4 =
  // 8, while 8 stays 8. The padding bytes are not written.
  const ptrdiff_t rowLength = outWidth % 4 == 0 ? outWidth : (outWidth / 4) * 4 + 4;
  const WindowBounds window = floatWindow(windowWidth, windowCentre);
  // Dividing intervals rather than sample counts spreads the output over the region from its first
  // row to its last: 3 region rows over 5 output rows give a step of 2 / 4 = 0.5.
  const float stepY = static_cast<float>(regionHeight - 1) / static_cast<float>(outHeight - 1);
  const float stepX = static_cast<float>(regionWidth - 1) / static_cast<float>(outWidth - 1);
  auto sample = [src, stride](ptrdiff_t row, ptrdiff_t column) {
    return static_cast<float>(src[row * stride + column]);
  };
  for (int32_t i = 0; i < outHeight; ++i) {
    const float fy = static_cast<float>(i) * stepY + static_cast<float>(originY);
    ptrdiff_t ry = truncateToInt32(fy);
    float ty;
    // The end test compares the absolute row, so it only bites for a region starting at row 0.
    if (ry == regionHeight - 1) {
      // Stepping back one row makes ry + 1 equal regionHeight - 1. With 3 rows from origin 0, fy =
      // 2 becomes ry = 1 and ty = 0.99, so the last row counts for 99 percent.
      ry = regionHeight - 2;
      ty = 0.99f;
    } else {
      ty = fy - static_cast<float>(ry);
    }
    uint8_t* out = dst + (outHeight - 1 - i) * rowLength;
    for (int32_t j = 0; j < outWidth; ++j) {
      const float fx = static_cast<float>(j) * stepX + static_cast<float>(originX);
      ptrdiff_t rx = truncateToInt32(fx);
      float tx;
      if (rx == regionWidth - 1) {
        // The same step back for columns, which makes rx + 1 equal regionWidth - 1.
        rx = regionWidth - 2;
        tx = 0.99f;
      } else {
        tx = fx - static_cast<float>(rx);
      }
      const float v = (sample(ry, rx + 1) * tx + sample(ry, rx) * (1.0f - tx)) * (1.0f - ty) +
                      (sample(ry + 1, rx + 1) * tx + sample(ry + 1, rx) * (1.0f - tx)) * ty;
      out[j] = mapSample(v, window);
    }
  }
}

}  // namespace tessik
