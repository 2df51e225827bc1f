#pragma once
// Bicubic (Catmull-Rom) enlargement of a 32-bit picture.

#include <cstdint>

namespace lumra {

// Writes bytes 0..2 of every destination pixel; byte 3 of neither picture is touched. Does nothing unless
// dstWidth, dstHeight >= 2 and srcWidth, srcHeight >= 1.
void magnifyCubic(uint8_t* dst, const uint8_t* src, int32_t dstWidth, int32_t dstHeight, int32_t srcWidth,
                  int32_t srcHeight);

}  // namespace lumra
