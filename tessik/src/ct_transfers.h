/*
 * Declares the functions that render CT samples as grey pictures, either from fixed 512 x 512
 * slices or from images whose size the caller gives. Sizes or origins that fail a function's
 * checks leave dst untouched, and no call reports this.
 */
#pragma once
// Window transfers of CT images to 8-bit bottom-up grey pictures.

#include <cstdint>

namespace tessik {

constexpr int32_t kSliceSide = 512;

void sliceToPicture(const int16_t* src, uint8_t* dst, int32_t width16, int32_t centre16, int32_t offset16) noexcept;
// Both origins must lie in 0 .. 255 after parameter16.
void sliceQuarterToPicture2x(const int16_t* src, uint8_t* dst, int32_t width16, int32_t centre16, int32_t offset16,
                             int32_t originX16, int32_t originY16) noexcept;
void floatSliceToPicture(const float* src, uint8_t* dst, int32_t width16, int32_t centre16, int32_t offset16) noexcept;
// From here on dst comes before src, the reverse of the slice functions above.
void imageToPicture(uint8_t* dst, const int16_t* src, int32_t width, int32_t height, int32_t windowWidth,
                    int32_t windowCentre) noexcept;
void floatImageToPicture(uint8_t* dst, const float* src, int32_t width, int32_t height, int32_t windowWidth,
                         int32_t windowCentre) noexcept;
void imageToHalfWidthPicture(uint8_t* dst, const int16_t* src, int32_t width, int32_t height, int32_t windowWidth,
                             int32_t windowCentre) noexcept;
// dst needs outHeight rows of outWidth bytes, each rounded up to a multiple of 4.
void regionToPaddedPicture(uint8_t* dst, const int16_t* src, int32_t stride, int32_t regionWidth, int32_t regionHeight,
                           int32_t originX, int32_t originY, int32_t outWidth, int32_t outHeight, int32_t windowWidth,
                           int32_t windowCentre) noexcept;

}  // namespace tessik
