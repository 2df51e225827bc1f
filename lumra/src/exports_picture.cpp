// C entry points of the picture utilities.
#include "frame_accumulator.h"
#include "lumra.h"
#include "picture_magnify.h"

extern "C" void ucharcubicmag(uint8_t* dst, const uint8_t* src, int32_t dstWidth, int32_t dstHeight, int32_t srcWidth,
                              int32_t srcHeight) {
  lumra::magnifyCubic(dst, src, dstWidth, dstHeight, srcWidth, srcHeight);
}

extern "C" void addfrm(float* accumulator, const uint8_t* src, int32_t width, int32_t height, int32_t frames) {
  lumra::addFrame(accumulator, src, width, height, frames);
}

extern "C" void frmtobfrm(uint8_t* dst, const float* accumulator, int32_t width, int32_t height) {
  lumra::accumulatorToPicture(dst, accumulator, width, height);
}
