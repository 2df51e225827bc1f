#pragma once
// Parallel-beam forward and back projection.

#include <cstdint>

namespace tessik {

constexpr int kSinogramRowFloats = 2050;

// One view of a 512 x 512 slice into sinogram row `view` (2050 floats, bins 0 .. 511 used).
void forwardProjectSlice(float* sinogram, const int16_t* slice, int viewCount, int view);
// Accumulates a 1024-bin projection of a 2048 x 2048 image into proj[512 .. 1535].
void forwardProjectBigImage(float* proj, const int16_t* image, float angle);
// Adds the weighted back projection of a 2050-float projection to a 512 x 512 float image.
void backProject(float* image, const float* proj, float angle, float weight);

}  // namespace tessik
