/*
 * Declares stateless block operations on caller-owned buffers, with counts given in elements
 * rather than bytes.
 */
#pragma once
// Fills, copies and byte-order swaps. A count <= 0 touches nothing.

#include <cstdint>

namespace tessik {

void fillBytes(uint8_t* dst, int32_t value, int32_t count) noexcept;
void fill16(int16_t* dst, int32_t value, int32_t count) noexcept;
void fill32(void* dst, int32_t bitPattern, int32_t count) noexcept;
void copyBytes(uint8_t* dst, const uint8_t* src, int32_t count) noexcept;
void copy16(int16_t* dst, const int16_t* src, int32_t count) noexcept;
void copy32(void* dst, const void* src, int32_t count) noexcept;
// Steps are in 32-bit elements: element i moves from src + i * srcStep to dst + i * dstStep,
// counted in those units.
void copy32Strided(void* dst, int32_t dstStep, const void* src, int32_t srcStep, int32_t count) noexcept;
void copyScaled(float* dst, const float* src, float k, int32_t count) noexcept;
void swapBytes16(void* data, int32_t count) noexcept;
void swapBytes32(void* data, int32_t count) noexcept;

}  // namespace tessik
