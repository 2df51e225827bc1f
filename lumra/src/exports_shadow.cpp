// C entry points of the shadow-volume builders and renderer.
#include "lumra.h"
#include "shadow_renderer.h"
#include "shadow_volume.h"

extern "C" void vr3dsd9(uint8_t*, const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, int32_t, int32_t,
                        float low, float high, float a1, float a2, float a3, float lightX, float lightY) {
  try {
    lumra::buildShadowVolumeSingle({volume, nx, ny, nz, 200, low, high, a1, a2, a3, lightX, lightY});
  } catch (...) {
    // No error channel; the renderer then finds no shadow volume.
  }
}

extern "C" void vr3dsd9ms(uint8_t*, const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, int32_t, int32_t,
                          int32_t gridSize, float low, float high, float a1, float a2, float a3, float lightX,
                          float lightY) {
  try {
    lumra::buildShadowVolumeBanded({volume, nx, ny, nz, gridSize, low, high, a1, a2, a3, lightX, lightY});
  } catch (...) {
  }
}

extern "C" void vr3dz9ms(uint8_t* picture, const int16_t* volume, const float* colours, int32_t nx, int32_t ny,
                         int32_t nz, int32_t width, int32_t height, int32_t gridSize, float low, float high, float a1,
                         float a2, float a3, const float* view, float ambient, const float* material) {
  try {
    lumra::renderShadowed(
        {picture, volume, colours, nx, ny, nz, width, height, low, high, a1, a2, a3, view, ambient, material},
        gridSize);
  } catch (...) {
  }
}
