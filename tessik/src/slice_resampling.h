#pragma once
// Whole-image rotation and the blends of three 512 x 512 slices.

#include <cstdint>

namespace tessik {

void rotateImage(const int16_t* src, int16_t* dst, int32_t width, int32_t height, float angle) noexcept;
void blendSlices(int16_t* p, const int16_t* q, const int16_t* r, float k) noexcept;
void blendSlicesByReference(int16_t* p, const int16_t* q, const int16_t* r) noexcept;

}  // namespace tessik
