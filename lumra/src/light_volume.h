#pragma once
// Transmittance towards the lights on a view-aligned grid, kept by the library from the light sweep
// until the renderer that consumes it.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "large_buffer.h"
#include "trilinear.h"

namespace lumra {

constexpr int kLightLayers = 256;

class LightVolume {
 public:
  // side * side * 256 values, or null when the memory is not available (or the size cannot be held).
  static std::unique_ptr<LightVolume> allocate(int32_t side);

  int32_t side() const { return side_; }
  float* layer(int layerIndex) { return values_.get() + static_cast<size_t>(side_) * side_ * layerIndex; }
  const float* layer(int layerIndex) const { return values_.get() + static_cast<size_t>(side_) * side_ * layerIndex; }

  // Trilinear lookup at map column mc, map row mr and layer ml: the two neighbours on each axis,
  // each index limited to the grid, blended with the fractional parts.
  float fetch(float mc, float mr, float ml) const { return fetch(pointAt(mc, mr), ml); }

  // The four map cells around map column mc and row mr (as offsets within a layer) and the fractions beyond the
  // first: what a ray's lookups share across the layers.
  struct MapPoint {
    size_t c0r0, c1r0, c0r1, c1r1;
    float fc, fr;
  };
  MapPoint pointAt(float mc, float mr) const;
  // fetch at a map point, layer ml.
  float fetch(const MapPoint& point, float ml) const {
    int l0, l1;
    float fl;
    around(ml, kLightLayers - 1, l0, l1, fl);
    const float* a = layer(l0);
    const float* b = layer(l1);
    return blendCorners(a[point.c0r0], a[point.c1r0], a[point.c0r1], a[point.c1r1], b[point.c0r0], b[point.c1r0],
                        b[point.c0r1], b[point.c1r1], point.fc, point.fr, fl);
  }

 private:
  explicit LightVolume(int32_t side) : side_(side) {}
  // Lower and upper grid index around m and the fraction beyond the lower one, each index limited to 0 .. last.
  // Positions that are not numbers or lie far outside fall on the nearest end.
  static void around(float m, int last, int& lower, int& upper, float& fraction) {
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

  int32_t side_;
  LargeBuffer<float> values_;  // 40 MB at the program's size: huge pages where offered
};

// The library's single light volume. A new one replaces (and frees) any volume not yet consumed.
void keepLightVolume(std::unique_ptr<LightVolume> volume);
// Hands the held light volume to its consumer (null when none is held); the library no longer holds one.
std::unique_ptr<LightVolume> takeLightVolume();
// Frees the held light volume, if any.
void releaseLightVolume();

}  // namespace lumra
