#pragma once
// The interactive depth renderer: one light, integer depth steps, 32-bit picture.

#include <cstdint>

namespace lumra {

struct DepthRenderArguments {
  uint8_t* picture;
  const int16_t* volume;
  const float* colours;
  int32_t nx, ny, nz;
  int32_t width, height;
  float low, high;
  float a1, a2, a3;
  const float* view;
  float ambient;
  const float* material;
  int32_t workers;
};

// Renders rows 0 .. workers * floor(height / workers) - 1; workers <= 0 renders nothing.
void renderDepth(const DepthRenderArguments& arguments);

}  // namespace lumra
