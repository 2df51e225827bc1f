/*
 * Allocates the light grid, turns map positions into cell offsets that lookups on every layer can
 * share, and holds one volume between keepLightVolume and takeLightVolume.
 */
#include "light_volume.h"

#include <new>

namespace lumra {
namespace {

// Built by the light sweep, consumed by the lit renderers; the only state the library keeps between calls.
std::unique_ptr<LightVolume> heldLightVolume;

}  // namespace

std::unique_ptr<LightVolume> LightVolume::allocate(int32_t side) {
  if (side < 1) return nullptr;
  size_t count = 0;
  // Checked before allocating so that neither the count nor its byte size can wrap; side 200 gives
  // 40000, then 10240000 floats.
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

LightVolume::MapPoint LightVolume::pointAt(float mc, float mr) const {
  int c0, c1, r0, r1;
  MapPoint point;
  around(mc, side_ - 1, c0, c1, point.fc);
  around(mr, side_ - 1, r0, r1, point.fr);
  // With side 4, mc 1.25 and mr 2.5 give columns 1 and 2, rows 2 and 3, hence offsets 9, 10, 13,
  // 14.
  const size_t row0 = static_cast<size_t>(side_) * r0, row1 = static_cast<size_t>(side_) * r1;
  point.c0r0 = row0 + c0;
  point.c1r0 = row0 + c1;
  point.c0r1 = row1 + c0;
  point.c1r1 = row1 + c1;
  return point;
}

void keepLightVolume(std::unique_ptr<LightVolume> volume) {
  heldLightVolume = std::move(volume);
}

std::unique_ptr<LightVolume> takeLightVolume() {
  // The move leaves the holder null, so a second take without a new keep returns null.
  return std::move(heldLightVolume);
}

void releaseLightVolume() {
  heldLightVolume.reset();
}

}  // namespace lumra
