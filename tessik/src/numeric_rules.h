#pragma once
// The library's conversion rules from float results to integer elements. Every conversion is defined for
// every input: values beyond the 32-bit range saturate and NaN becomes 0 before any 16-bit store.

#include <cmath>
#include <cstdint>

namespace tessik {

// Truncation toward zero into 32 bits, saturating outside the range.
inline int32_t truncateToInt32(float x) noexcept {
  if (x >= 2147483648.0f) return INT32_MAX;
  if (x > -2147483904.0f) return static_cast<int32_t>(x);  // -2147483904 is the first float truncating below INT32_MIN
  return x != x ? 0 : INT32_MIN;
}

// Truncation of x + 0.5 (not symmetric: -1.7 gives -1, -0.4 gives 0).
inline int32_t halfUpTruncate(float x) noexcept {
  return truncateToInt32(x + 0.5f);
}

// Nearest integer, halves away from zero.
inline int32_t roundToInt32(float x) noexcept {
  return truncateToInt32(std::roundf(x));
}

// A 16-bit element keeps the low 16 bits of a 32-bit result.
inline int16_t store16(int32_t value) noexcept {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu));
}

// A parameter documented as 16-bit: its low 16 bits read signed.
inline int32_t parameter16(int32_t value) noexcept {
  return store16(value);
}

}  // namespace tessik
