#pragma once
// Streak reduction chain: project a half-resolution slice, back-project the normalised projection
// into a weight map, blend two slices under projection and map weights.

#include <cstdint>

namespace tessik {

void projectHalfResolution(float* proj, const int16_t* slice, int16_t* half, float* max, float angle);
void accumulateStreakMap(int16_t* map, const float* proj, float hi, float lo, float* max, float angle);
void blendAlongStreaks(int16_t* a, const int16_t* b, const int16_t* map, const float* proj, float hi, float lo,
                       float mhi, float mfrac, float g, float angle);

}  // namespace tessik
