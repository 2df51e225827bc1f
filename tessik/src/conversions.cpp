/*
 * Converts pixel arrays element by element between 16-bit integers, 32-bit integers and float,
 * with variants that average two sources or add into a running sum. The averaging entry points
 * forward to two templates, so signed and unsigned input share one loop. Narrowing back to 16 bits
 * goes through the helpers of numeric_rules.h, and the functions differ in which rounding step
 * they apply before store16. No state is kept between calls.
 */
#include "conversions.h"

#include <cstddef>

#include "numeric_rules.h"

namespace tessik {

namespace {
// A negative count would turn into a huge size_t here, so callers must return on count <= 0 before
// their loop starts.
size_t elements(int32_t count) {
  return static_cast<size_t>(count);
}

template <typename Destination, typename Source>
void scaledAverage(Destination* dst, const Source* a, const Source* b, float k, int32_t count) noexcept {
  if (count <= 0) return;
  for (size_t i = 0; i < elements(count); ++i) {
    // Adding in 32 bits keeps the sum of two 16-bit values from overflowing: 65535 + 65535 =
    // 131070. Halving in float keeps the half, so 3 and 4 give 3.5, and rounding waits until k is
    // applied.
    const float mean = static_cast<float>(int32_t{a[i]} + int32_t{b[i]}) * 0.5f;
    dst[i] = static_cast<Destination>(store16(halfUpTruncate(mean * k)));
  }
}

template <typename Source>
void averageToFloat(float* dst, const Source* a, const Source* b, int32_t count) noexcept {
  if (count <= 0) return;
  for (size_t i = 0; i < elements(count); ++i) dst[i] = static_cast<float>(int32_t{a[i]} + int32_t{b[i]}) * 0.5f;
}
}  // namespace

void unsigned16ToInt32(int32_t* dst, const uint16_t* src, int32_t count) noexcept {
  if (count <= 0) return;
  for (size_t i = 0; i < elements(count); ++i) dst[i] = src[i];
}

void unsigned16ToFloat(float* dst, const uint16_t* src, int32_t count) noexcept {
  if (count <= 0) return;
  for (size_t i = 0; i < elements(count); ++i) dst[i] = static_cast<float>(src[i]);
}

void signed16ToFloat(float* dst, const int16_t* src, int32_t count) noexcept {
  if (count <= 0) return;
  for (size_t i = 0; i < elements(count); ++i) dst[i] = static_cast<float>(src[i]);
}

void accumulateScaled16(float* dst, const int16_t* src, float k, int32_t count) noexcept {
  if (count <= 0) return;
  for (size_t i = 0; i < elements(count); ++i) dst[i] = dst[i] + static_cast<float>(src[i]) * k;
}

void floatToSigned16Rounded(int16_t* dst, const float* src, int32_t count) noexcept {
  if (count <= 0) return;
  for (size_t i = 0; i < elements(count); ++i) dst[i] = store16(roundToInt32(src[i]));
}

void averageUnsigned16ToFloat(float* dst, const uint16_t* a, const uint16_t* b, int32_t count) noexcept {
  averageToFloat(dst, a, b, count);
}

void averageSigned16ToFloat(float* dst, const int16_t* a, const int16_t* b, int32_t count) noexcept {
  averageToFloat(dst, a, b, count);
}

void scaledAverageUnsigned16(uint16_t* dst, const uint16_t* a, const uint16_t* b, float k, int32_t count) noexcept {
  scaledAverage(dst, a, b, k, count);
}

void scaledAverageSigned16(int16_t* dst, const int16_t* a, const int16_t* b, float k, int32_t count) noexcept {
  scaledAverage(dst, a, b, k, count);
}

void unwrapCtToFloat(float* dst, const uint16_t* src, int32_t count) noexcept {
  if (count <= 0) return;
  for (size_t i = 0; i < elements(count); ++i) {
    const int32_t value = src[i];
    // Values below 10000 are taken as having wrapped past 65535: 9999 becomes 75535, while 10000
    // stays. Results therefore span 10000 to 75535, which float holds exactly.
    dst[i] = static_cast<float>(value < 10000 ? value + 65536 : value);
  }
}

void floatToWrappedCt(int16_t* dst, const float* src, int32_t count) noexcept {
  if (count <= 0) return;
  for (size_t i = 0; i < elements(count); ++i) dst[i] = store16(truncateToInt32(src[i]));
}

}  // namespace tessik
