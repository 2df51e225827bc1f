/*
 * Runs simple loops over caller-owned arrays, computing each element from the same index of its
 * inputs, so nothing carries over between elements or calls. The float functions stay in single
 * precision. The 16-bit ones compute in int32_t or float and then narrow, either wrapping through
 * store16 or clamping first.
 */
#include "arithmetic.h"

#include <math.h>

#include <cstddef>

#include "numeric_rules.h"

namespace tessik {

namespace {
// Callers reject count <= 0 beforehand; a negative count would become a huge size_t here and run
// the loop past the array.
size_t elements(int32_t count) {
  return static_cast<size_t>(count);
}
}  // namespace

void addArrays(float* a, const float* b, int32_t count) noexcept {
  if (count <= 0) return;
  for (size_t i = 0; i < elements(count); ++i) a[i] = a[i] + b[i];
}

void addArraysNonNegative(float* a, const float* b, int32_t count) noexcept {
  if (count <= 0) return;
  for (size_t i = 0; i < elements(count); ++i) {
    const float sum = a[i] + b[i];
    // A NaN sum fails this comparison and is stored as NaN, not 0.
    a[i] = sum < 0.0f ? 0.0f : sum;
  }
}

void multiplyArrays(float* a, const float* b, int32_t count) noexcept {
  if (count <= 0) return;
  for (size_t i = 0; i < elements(count); ++i) a[i] = a[i] * b[i];
}

void addConstant(float* a, float k, int32_t count) noexcept {
  if (count <= 0) return;
  for (size_t i = 0; i < elements(count); ++i) a[i] = a[i] + k;
}

void multiplyConstant(float* a, float k, int32_t count) noexcept {
  if (count <= 0) return;
  for (size_t i = 0; i < elements(count); ++i) a[i] = a[i] * k;
}

void averageArrays(float* dst, const float* a, const float* b, int32_t count) noexcept {
  if (count <= 0) return;
  for (size_t i = 0; i < elements(count); ++i) dst[i] = (a[i] + b[i]) * 0.5f;
}

void addConstant16(int16_t* a, int32_t k16, int32_t count) noexcept {
  if (count <= 0) return;
  const int32_t k = parameter16(k16);
  for (size_t i = 0; i < elements(count); ++i) a[i] = store16(a[i] + k);
}

void addConstant16NonNegative(int16_t* a, int32_t k16, int32_t count) noexcept {
  if (count <= 0) return;
  const int32_t k = parameter16(k16);
  for (size_t i = 0; i < elements(count); ++i) {
    // The sign test sees the wrapped value: 32767 + 1 becomes -32768 and then 0, while -32768 - 1
    // becomes 32767 and stays.
    const int16_t wrapped = store16(a[i] + k);
    a[i] = wrapped < 0 ? int16_t{0} : wrapped;
  }
}

void multiplyConstant16(int16_t* a, float k, int32_t count) noexcept {
  if (count <= 0) return;
  for (size_t i = 0; i < elements(count); ++i) {
    int32_t t = halfUpTruncate(static_cast<float>(a[i]) * k);
    // Clamping must precede the narrowing cast: 20000 * 2 gives 40000 and is stored as 32000,
    // where the cast alone would give -25536.
    if (t > 32000) t = 32000;
    if (t < -32000) t = -32000;
    a[i] = static_cast<int16_t>(t);
  }
}

void divideUnsigned16(uint16_t* a, int32_t divisor, int32_t count) noexcept {
  // A zero divisor would trap; the array is left as it is.
  if (count <= 0 || divisor == 0) return;
  for (size_t i = 0; i < elements(count); ++i) {
    const int32_t quotient = static_cast<int32_t>(a[i]) / divisor;  // |a| <= 65535: never overflows
    // A negative quotient wraps: 7 / -2 is -3, stored as 65533.
    a[i] = static_cast<uint16_t>(store16(quotient));
  }
}

void multiplyOneUnsigned16(int16_t* out, const uint16_t* in, float k) noexcept {
  out[0] = store16(halfUpTruncate(static_cast<float>(in[0]) * k));
}

void logarithm16(int16_t* a, int32_t count) noexcept {
  if (count <= 0) return;
  for (size_t i = 0; i < elements(count); ++i) {
    // Raising to 1 keeps the logarithm finite and yields 0; the largest input, 32767, gives 4515,
    // which fits 16 bits.
    const int32_t value = a[i] <= 0 ? 1 : a[i];
    a[i] = store16(roundToInt32(1000.0f * log10f(static_cast<float>(value))));
  }
}

void exponential16(int16_t* a, float scale, float factor, int32_t count) noexcept {
  if (count <= 0) return;
  const float reciprocal = 1.0f / scale;  // multiplied, not divided: the results depend on it
  for (size_t i = 0; i < elements(count); ++i) {
    float y = powf(10.0f, static_cast<float>(a[i]) * reciprocal) * factor;
    // Capping in float, before the conversion, also brings an infinite power down to 32000.
    if (y > 32000.0f) y = 32000.0f;
    a[i] = store16(halfUpTruncate(y));
  }
}

}  // namespace tessik
