#include "frame_accumulator.h"

#include <cstddef>

namespace lumra {
namespace {

size_t pixelCount(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return 0;
  return static_cast<size_t>(width) * static_cast<size_t>(height);
}

// The byte a plain conversion of the truncated value would store (its low eight bits).
uint8_t truncatedByte(float value) {
  const float shifted = value + 0.5f;
  if (!(shifted > -2147483648.0f && shifted < 2147483648.0f)) return 0;
  return static_cast<uint8_t>(static_cast<int>(shifted));
}

}  // namespace

void addFrame(float* accumulator, const uint8_t* src, int32_t width, int32_t height, int32_t frames) {
  const size_t count = 3 * pixelCount(width, height);
  const float share = 1.0f / static_cast<float>(frames);
  for (size_t k = 0; k < count; ++k) accumulator[k] = accumulator[k] + static_cast<float>(src[k]) * share;
}

void accumulatorToPicture(uint8_t* dst, const float* accumulator, int32_t width, int32_t height) {
  const size_t count = pixelCount(width, height);
  for (size_t p = 0; p < count; ++p) {
    dst[4 * p] = truncatedByte(accumulator[3 * p]);
    dst[4 * p + 1] = truncatedByte(accumulator[3 * p + 1]);
    dst[4 * p + 2] = truncatedByte(accumulator[3 * p + 2]);
  }
}

}  // namespace lumra
