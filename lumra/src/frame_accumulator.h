#pragma once
// Averaging of several 24-bit pictures in a float accumulator (3 floats per pixel, picture byte order).

#include <cstdint>

namespace lumra {

// acc[k] += src[k] * (1 / frames) for the 3 * width * height bytes of src.
void addFrame(float* accumulator, const uint8_t* src, int32_t width, int32_t height, int32_t frames);

// Bytes 0..2 of each pixel of the 32-bit picture = accumulator + 0.5, truncated; not limited to 0..255
// (a value outside the int range gives 0).
void accumulatorToPicture(uint8_t* dst, const float* accumulator, int32_t width, int32_t height);

}  // namespace lumra
