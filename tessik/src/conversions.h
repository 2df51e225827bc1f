/*
 * Declares array converters that write into a caller-owned dst, which must hold count elements, as
 * must each source. Nothing is allocated and no error is reported.
 */
#pragma once
// Conversions between 16-bit, 32-bit integer and float arrays. A count <= 0 touches nothing.

#include <cstdint>

namespace tessik {

void unsigned16ToInt32(int32_t* dst, const uint16_t* src, int32_t count) noexcept;
void unsigned16ToFloat(float* dst, const uint16_t* src, int32_t count) noexcept;
void signed16ToFloat(float* dst, const int16_t* src, int32_t count) noexcept;
// Adds src * k to what dst already holds, so dst must be set, for instance to zero, before the
// first call of a series.
void accumulateScaled16(float* dst, const int16_t* src, float k, int32_t count) noexcept;
void floatToSigned16Rounded(int16_t* dst, const float* src, int32_t count) noexcept;
void averageUnsigned16ToFloat(float* dst, const uint16_t* a, const uint16_t* b, int32_t count) noexcept;
void averageSigned16ToFloat(float* dst, const int16_t* a, const int16_t* b, int32_t count) noexcept;
void scaledAverageUnsigned16(uint16_t* dst, const uint16_t* a, const uint16_t* b, float k, int32_t count) noexcept;
void scaledAverageSigned16(int16_t* dst, const int16_t* a, const int16_t* b, float k, int32_t count) noexcept;
void unwrapCtToFloat(float* dst, const uint16_t* src, int32_t count) noexcept;
// Takes the truncating path, unlike floatToSigned16Rounded, and does not itself subtract the 65536
// that unwrapCtToFloat may have added.
void floatToWrappedCt(int16_t* dst, const float* src, int32_t count) noexcept;

}  // namespace tessik
