// C entry points of the depth renderer.
#include "depth_renderer.h"
#include "lumra.h"

extern "C" void vr3dz1ms(uint8_t* picture, const int16_t* volume, const float* colours, int32_t nx, int32_t ny,
                         int32_t nz, int32_t width, int32_t height, float low, float high, float a1, float a2, float a3,
                         const float* view, float ambient, const float* material, int32_t workers) {
  try {
    lumra::renderDepth(
        {picture, volume, colours, nx, ny, nz, width, height, low, high, a1, a2, a3, view, ambient, material, workers});
  } catch (...) {
    // No error channel; a failure leaves the picture as far as it was written.
  }
}
