// C exports of the FFT toolkit and frequency-domain smoothing; 16-bit parameters keep their low 16 bits.
#include "fft.h"
#include "fft_tables.h"
#include "frequency_smoothing.h"
#include "kernel_arithmetic.h"
#include "tessik.h"
#include "transfer_function.h"
#include "transfer_function_slot.h"

using tessik::arithmetic::parameter16;

extern "C" {

// Fills the shared twiddle slot that cfft reads when own is not 1. The length must match: tables
// for 256 make a later cfft of 512 leave its data unchanged.
void cfftprep(int32_t n) {
  tessik::fillTwiddleSlot(parameter16(n));
}

void cfftfree(void) {
  tessik::releaseTwiddleSlot();
}

// With own == 1 the call fills the slot and releases it again at the end, so a later call that
// relies on the slot needs a new cfftprep.
void cfft(float* re, float* im, int32_t n, int32_t dir, int32_t own) {
  tessik::complexTransform(re, im, parameter16(n), parameter16(dir), parameter16(own));
}

// n must be a power of two from 1 to 512, otherwise nothing is touched. Rows of re and im lie 512
// floats apart whatever n is, and the twiddle slot is filled and released inside the call.
void cfft2d(int16_t* img, float* re, float* im, int32_t n, int32_t dir) {
  tessik::complexTransform2d(img, re, im, parameter16(n), parameter16(dir));
}

void cttf(float* tf, float pixel, float f0, float p, int32_t type) {
  tessik::fillAnalyticTransfer(tf, pixel, f0, p, parameter16(type));
}

void cttf1d2d(float* tf, float pixel, const float* curve) {
  tessik::fillTransferFromCurve(tf, pixel, curve);
}

void ctsmooth_wtf(int16_t* src, int16_t* dst, float pixel, float f0, float p, int32_t type) {
  tessik::smoothWithAnalyticTransfer(src, dst, pixel, f0, p, parameter16(type));
}

// A null slot skips the fill, so the call then ends without a sign of failure.
void ctsmooth_tfset(float pixel, float f0, float p, int32_t type) {
  if (float* tf = tessik::replaceTransferSlot()) tessik::fillAnalyticTransfer(tf, pixel, f0, p, parameter16(type));
}

void ctsmooth_tf1dset(float pixel, const float* curve) {
  float* tf = tessik::replaceTransferSlot();
  if (tf == nullptr) return;
  // A pixel size with no usable frequency step leaves the buffer unfilled: keep no garbage retained.
  for (int i = 0; i < tessik::kTransferFloats; ++i) tf[i] = 1.0f;
  tessik::fillTransferFromCurve(tf, pixel, curve);
}

void ctsmooth_wotf(int16_t* src, int16_t* dst) {
  tessik::smoothWithRetainedTransfer(src, dst);
}

void ctsmooth_tffree(void) {
  tessik::releaseTransferSlot();
}

}  // extern "C"
