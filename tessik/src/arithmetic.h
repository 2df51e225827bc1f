/*
 * Declares stateless functions on caller-supplied pointers, so calls need no set-up and no
 * particular order.
 */
#pragma once
// Element-wise arithmetic on float and 16-bit arrays, updating the first array in place. A count <= 0
// touches nothing.

#include <cstdint>

namespace tessik {

void addArrays(float* a, const float* b, int32_t count) noexcept;
void addArraysNonNegative(float* a, const float* b, int32_t count) noexcept;
void multiplyArrays(float* a, const float* b, int32_t count) noexcept;
void addConstant(float* a, float k, int32_t count) noexcept;
void multiplyConstant(float* a, float k, int32_t count) noexcept;
void averageArrays(float* dst, const float* a, const float* b, int32_t count) noexcept;

// k16 goes through parameter16 before the loop, so 65535 acts as -1.
void addConstant16(int16_t* a, int32_t k16, int32_t count) noexcept;
void addConstant16NonNegative(int16_t* a, int32_t k16, int32_t count) noexcept;
void multiplyConstant16(int16_t* a, float k, int32_t count) noexcept;
void divideUnsigned16(uint16_t* a, int32_t divisor, int32_t count) noexcept;
// Takes no count and accesses one element unconditionally, so both pointers must be valid.
void multiplyOneUnsigned16(int16_t* out, const uint16_t* in, float k) noexcept;
void logarithm16(int16_t* a, int32_t count) noexcept;
// Reverses logarithm16 with scale 1000 and factor 1, up to rounding and the cap: 32767 becomes
// 4515, then 32000.
void exponential16(int16_t* a, float scale, float factor, int32_t count) noexcept;

}  // namespace tessik
