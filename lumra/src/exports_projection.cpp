// C entry point of the projections and sections.
#include "lumra.h"
#include "projection_renderer.h"

extern "C" void vr3dprojms(int16_t* picture, const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, int32_t width,
                           int32_t height, int32_t mode, float centre, float thickness, float a1, float a2, float a3,
                           const float* view, int32_t workers) {
  try {
    lumra::renderProjection(
        {picture, volume, nx, ny, nz, width, height, mode, centre, thickness, a1, a2, a3, view, workers});
  } catch (...) {
    // No error channel; a failure leaves the picture as far as it was written.
  }
}
