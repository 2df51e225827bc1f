#include "light_volume.h"

#include <new>

#include "trilinear.h"

namespace lumra {
namespace {

// Built by the light sweep, consumed by the lit renderers; the only state the library keeps between calls.
std::unique_ptr<LightVolume> heldLightVolume;

// Lower and upper grid index around m and the fraction beyond the lower one, each index limited to 0 .. last.
// Positions that are not numbers or lie far outside fall on the nearest end.
inline void around(float m, int last, int& lower, int& upper, float& fraction) {
  if (!(m > -1.0e9f)) {
    lower = upper = 0;
    fraction = 0.0f;
    return;
  }
  if (!(m < 1.0e9f)) {
    lower = upper = last;
    fraction = 0.0f;
    return;
  }
  const int index = static_cast<int>(m);
  fraction = m - static_cast<float>(index);
  lower = index < 0 ? 0 : (index > last ? last : index);
  upper = index + 1 < 0 ? 0 : (index + 1 > last ? last : index + 1);
}

}  // namespace

std::unique_ptr<LightVolume> LightVolume::allocate(int32_t side) {
  if (side < 1) return nullptr;
  size_t count = 0;
  if (__builtin_mul_overflow(static_cast<size_t>(side), static_cast<size_t>(side), &count) ||
      __builtin_mul_overflow(count, static_cast<size_t>(kLightLayers), &count) ||
      count > static_cast<size_t>(PTRDIFF_MAX) / sizeof(float))
    return nullptr;
  std::unique_ptr<LightVolume> volume(new (std::nothrow) LightVolume(side));
  if (!volume) return nullptr;
  volume->values_ = allocateLarge<float>(count);
  if (!volume->values_) return nullptr;
  return volume;
}

float LightVolume::fetch(float mc, float mr, float ml) const {
  int c0, c1, r0, r1, l0, l1;
  float fc, fr, fl;
  around(mc, side_ - 1, c0, c1, fc);
  around(mr, side_ - 1, r0, r1, fr);
  around(ml, kLightLayers - 1, l0, l1, fl);
  const float* a = layer(l0);
  const float* b = layer(l1);
  const size_t row0 = static_cast<size_t>(side_) * r0, row1 = static_cast<size_t>(side_) * r1;
  return blendCorners(a[row0 + c0], a[row0 + c1], a[row1 + c0], a[row1 + c1], b[row0 + c0], b[row0 + c1], b[row1 + c0],
                      b[row1 + c1], fc, fr, fl);
}

void keepLightVolume(std::unique_ptr<LightVolume> volume) {
  heldLightVolume = std::move(volume);
}

std::unique_ptr<LightVolume> takeLightVolume() {
  return std::move(heldLightVolume);
}

void releaseLightVolume() {
  heldLightVolume.reset();
}

}  // namespace lumra
