#include "circle_fade.h"

#include <cmath>
#include <cstddef>

#include "kernel_arithmetic.h"

namespace tessik {

void fadeOutsideCircle(int16_t* dst, const int16_t* src, int offsetCode, float edge) {
  constexpr int kSize = 512;
  constexpr float kCentre = 255.5f;
  // Brings both stored-value conventions to air of about 0 before the fade.
  const int shift = offsetCode == -1024 ? -24 : (offsetCode == 0 ? 1000 : 0);
  // A rim narrower than one pixel (or NaN) counts as one pixel.
  const float inverseEdge = 1.0f / (edge > 1.0f ? edge : 1.0f);
  for (int y = 0; y < kSize; ++y) {
    const float dy = static_cast<float>(y) - kCentre;
    for (int x = 0; x < kSize; ++x) {
      const float dx = static_cast<float>(x) - kCentre;
      const float gain = arithmetic::clampUnit((kCentre - std::sqrt(dx * dx + dy * dy)) * inverseEdge);
      const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(y) * kSize + x;
      int value = src[at] + shift;
      if (value < 0) value = 0;
      dst[at] = arithmetic::store16(arithmetic::halfUpTruncate(static_cast<float>(value) * gain));
    }
  }
}

}  // namespace tessik
