#pragma once
// Centred averages over float arrays; the centre pointer may reach back before itself.

#include <cstdint>

namespace tessik {

// Reach limit of the moving average: its scratch copy holds centre[-63 .. +63].
constexpr int32_t kMovingAverageReach = 63;

float centredAverage(const float* centre, int32_t n) noexcept;
void movingAverage(float* centre, int32_t span, int32_t window) noexcept;

}  // namespace tessik
