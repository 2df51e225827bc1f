#pragma once
// Radix-2 complex FFT on separate real and imaginary float arrays, in one and two dimensions.

#include <cstdint>

#include "fft_tables.h"

namespace tessik {

// In-place transform of length n with the given tables (built for n). dir 1 forward, -1 inverse
// (scaled by 1/n).
void transformInPlace(float* re, float* im, int n, int dir, const TwiddleTables& tables);

// cfft: own == 1 builds tables for this call in the slot and empties it afterwards; otherwise the slot
// must hold tables for n, else nothing is done.
void complexTransform(float* re, float* im, int n, int dir, int own);

// cfft2d: n x n block of 512-float rows; dir 1 loads img (rows of n values) first, dir -1 writes the
// rounded real part back (rows of 512). Sizes that are not a power of 2 in 1 .. 512 do nothing.
void complexTransform2d(int16_t* img, float* re, float* im, int n, int dir);

}  // namespace tessik
