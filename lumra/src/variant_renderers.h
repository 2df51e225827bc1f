#pragma once
// Depth renderers that differ from the interactive one in threading, picture format, sampling and shading.

#include <cstdint>

namespace lumra {

struct VariantArguments {
  uint8_t* picture;
  const int16_t* volume;
  const float* colours;
  int32_t nx, ny, nz;
  int32_t width, height;
  float low, high;
  float a1, a2, a3;
  const float* view;
  float ambient;
  const float* material;  // not read by renderDiffuse
};

// On the calling thread, 24-bit, constant opacity of high - 10 wherever the position lies inside the volume.
void renderConstantOpacity(const VariantArguments& arguments);

// 16 workers, 32-bit, no zoom or pan, diffuse shading only, rounded bytes.
void renderDiffuse(const VariantArguments& arguments);

// 8 workers, 24-bit, half depth steps through a smoothed random displacement field drawn from seed.
void renderDisplaced(const VariantArguments& arguments, unsigned seed);

// 8 workers, 24-bit, half depth steps swept plane by plane, one picture step per volume step.
void renderPlaneSweep(const VariantArguments& arguments);

// Resamples the volume along rotated rays into scratch of its own, which is then discarded.
void resampleRotated(const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, float a1, float a2, float a3);

}  // namespace lumra
