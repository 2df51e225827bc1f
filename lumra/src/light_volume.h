#pragma once
// Transmittance towards the lights on a view-aligned grid, kept by the library from the light sweep
// until the renderer that consumes it.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "large_buffer.h"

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
  float fetch(float mc, float mr, float ml) const;

 private:
  explicit LightVolume(int32_t side) : side_(side) {}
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
