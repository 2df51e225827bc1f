#include "averages.h"

namespace tessik {

float centredAverage(const float* centre, int32_t n) noexcept {
  if (n <= 0) return 0.0f;
  const int32_t half = n / 2;
  float sum = 0.0f;
  for (int32_t k = -half; k <= half; ++k) sum += centre[k];  // 2*half+1 terms: one more than n when n is even
  return sum / static_cast<float>(n);
}

void movingAverage(float* centre, int32_t span, int32_t window) noexcept {
  // Span 0 still averages centre[0] (h = 0); only negative spans and windows are refused.
  if (span < 0 || window <= 0) return;
  const int32_t half = span / 2;
  const int32_t windowHalf = window / 2;
  const int32_t reach = half + windowHalf;
  // The copy below holds centre[-63 .. +63]; a wider reach would run past it, so such a call does nothing.
  if (reach > kMovingAverageReach) return;

  // Averages come from this copy, so results already written do not feed later ones.
  float scratch[2 * kMovingAverageReach + 2];
  constexpr int32_t kMiddle = kMovingAverageReach + 1;
  for (int32_t k = -reach; k <= reach; ++k) scratch[kMiddle + k] = centre[k];

  const float reciprocal = 1.0f / static_cast<float>(window);  // 2*windowHalf+1 terms scaled by 1/window
  for (int32_t i = -half; i <= half; ++i) {
    float sum = 0.0f;
    for (int32_t k = -windowHalf; k <= windowHalf; ++k) sum += scratch[kMiddle + i + k];
    centre[i] = reciprocal * sum;
  }
}

}  // namespace tessik
