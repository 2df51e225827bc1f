#pragma once
// Radially symmetric 512 x 512 transfer functions laid out like the spectrum of a 512-point 2-D FFT.

namespace tessik {

constexpr int kTransferSide = 512;
constexpr int kTransferFloats = kTransferSide * kTransferSide;

// Analytic shapes: 0 generalised Gaussian low-pass (0.1 at f0), 1 Butterworth-type low-pass (0.5 at
// f0), 2 all-pass, 3 complement of 0. Any other type is treated as all-pass.
void fillAnalyticTransfer(float* tf, float pixel, float f0, float p, int type);
// Linear interpolation of a curve sampled every 0.01 frequency units. A pixel size that gives no
// finite frequency step (0, NaN) leaves tf untouched.
void fillTransferFromCurve(float* tf, float pixel, const float* curve);

}  // namespace tessik
