#pragma once
// Conversion and rounding terms shared by the image-processing kernels.

#include <cmath>
#include <cstdint>

#include "numeric_rules.h"

namespace tessik {
namespace arithmetic {

using tessik::parameter16;
using tessik::store16;

// Float to 32-bit integer toward zero. NaN and out-of-range values give INT32_MIN (the x86 "indefinite"
// result) instead of undefined behaviour: as a position it lies outside every array, so the caller skips it,
// and its 16-bit store is 0.
inline int32_t truncate(float value) {
  if (!(value > -2147483648.0f && value < 2147483648.0f)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Truncation of (x + 0.5): not symmetric for negative x (-1.7 gives -1).
inline int32_t halfUpTruncate(float value) {
  return truncate(value + 0.5f);
}

// Nearest integer with halves away from zero.
inline int32_t roundAwayFromZero(float value) {
  return truncate(std::roundf(value));
}

// exp(-d2 / s2) in single precision. A zero distance always weighs 1, so a scale of 0 (0/0 in the
// exponent) degenerates to "only the same position counts" instead of NaN.
inline float gaussianWeight(float distanceSquared, float scaleSquared) {
  if (distanceSquared == 0.0f) return 1.0f;
  return std::exp(-distanceSquared / scaleSquared);
}

// Clamp to 0 .. 1; NaN becomes 0.
inline float clampUnit(float value) {
  if (value > 1.0f) return 1.0f;
  if (value > 0.0f) return value;
  return 0.0f;
}

}  // namespace arithmetic
}  // namespace tessik
