#pragma once
// Renderers lit through the light volume: half or whole depth steps, five lights, 32-bit picture.

#include <cstdint>

namespace lumra {

struct LitRenderArguments {
  uint8_t* picture;
  const int16_t* volume;
  const float* colours;
  int32_t nx, ny, nz;
  int32_t width, height;
  int32_t side;  // S of the light volume the caller built
  float low, high;
  float a1, a2, a3;
  const float* view;
  float ambient;
  const float* material;
  int32_t workers;
};

// Half depth steps, one five-light shading per sample, light factor lambda. Renders rows
// 0 .. workers * floor(height / workers) - 1, then frees the light volume. Without a light volume every
// sample is fully lit (lambda = 1).
void renderLitHalfSteps(const LitRenderArguments& arguments);

// Whole depth steps, the five lights shaded one by one, light factor 0.9 * lambda + 0.1, 8 workers
// (arguments.workers is not read); then frees the light volume.
void renderLitPerLight(const LitRenderArguments& arguments);

}  // namespace lumra
