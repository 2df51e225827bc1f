#pragma once
// Smoothing of a 512 x 512 slice by a transfer function applied to its 2-D spectrum.

#include <cstdint>

namespace tessik {

// Transforms src, weights the spectrum by tf, transforms back; the rounded result goes to both src
// and dst.
void smoothWithTransfer(int16_t* src, int16_t* dst, const float* tf);
// As above with an analytic transfer function built for the call.
void smoothWithAnalyticTransfer(int16_t* src, int16_t* dst, float pixel, float f0, float p, int type);
// As above with the retained transfer function; does nothing when none is retained.
void smoothWithRetainedTransfer(int16_t* src, int16_t* dst);

}  // namespace tessik
