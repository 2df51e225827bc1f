#include "flat_panel_log.h"

#include <cmath>
#include <cstddef>

#include "kernel_arithmetic.h"
#include "kestrave/worker_fan_out.h"

namespace tessik {

void flatPanelLogarithm(int16_t* data, const int16_t* dark, const int16_t* gain, float air, int width, int height) {
  if (width <= 0 || height <= 0) return;
  const int band = height / 4;
  const float inverseAir = 1.0f / air;
  // The last height % 4 rows belong to no worker and stay as they are.
  kestrave::fanOut(4, [&](int part) {
    const std::ptrdiff_t first = static_cast<std::ptrdiff_t>(part) * band * width;
    const std::ptrdiff_t end = first + static_cast<std::ptrdiff_t>(band) * width;
    for (std::ptrdiff_t i = first; i < end; ++i) {
      const float q =
          static_cast<float>(data[i] - dark[i]) * (static_cast<float>(gain[i]) * (1.0f / 4096.0f)) * inverseAir;
      float y;
      if (!(q > 0.0f)) {
        // No signal above dark (or a negative gain): no attenuation information, clamp to the top.
        y = 32000.0f;
      } else {
        y = -5000.0f * std::log10(q);
        if (y > 32000.0f) y = 32000.0f;
        if (y < 0.0f) y = 0.0f;
      }
      data[i] = static_cast<int16_t>(arithmetic::truncate(y));
    }
  });
}

}  // namespace tessik
