#pragma once
// Maximum, minimum and average projections of a slab along the view, and sections across it: one CT number
// per pixel, on the rays of the depth renderer.

#include <cstdint>

namespace lumra {

enum class ProjectionMode : int32_t { kMaximum = 0, kMinimum = 1, kAverage = 2, kSection = 3 };

struct ProjectionArguments {
  int16_t* picture;
  const int16_t* volume;
  int32_t nx, ny, nz;
  int32_t width, height;
  int32_t mode;
  float centre, thickness;
  float a1, a2, a3;
  const float* view;
  int32_t workers;
  bool lanes = true;  // eight rays at a time where the processor has the instructions; false: one at a time
};

// The value of a pixel whose ray counts no sample.
constexpr int16_t kNoSample = -32768;

// Renders rows 0 .. workers * floor(height / workers) - 1; workers <= 0 or an unknown mode renders nothing.
void renderProjection(const ProjectionArguments& arguments);

}  // namespace lumra
