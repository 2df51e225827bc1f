// C entry points of the light sweep and the renderers lit through it.
#include "light_renderer.h"
#include "light_sweep.h"
#include "light_volume.h"
#include "lumra.h"

extern "C" void vr3dsdms(uint8_t* /*picture*/, const int16_t* volume, int32_t nx, int32_t ny, int32_t nz,
                         int32_t /*width*/, int32_t /*height*/, int32_t mapSide, float low, float high, float a1,
                         float a2, float a3, const float* view, int32_t workers) {
  try {
    lumra::buildLightVolume({volume, nx, ny, nz, mapSide, low, high, a1, a2, a3, view, workers});
  } catch (...) {
    // No error channel; a sweep that fails leaves no light volume and the renderer lights fully.
    lumra::releaseLightVolume();
  }
}

extern "C" void vr3dzxms(uint8_t* picture, const int16_t* volume, const float* colours, int32_t nx, int32_t ny,
                         int32_t nz, int32_t width, int32_t height, int32_t mapSide, float low, float high, float a1,
                         float a2, float a3, const float* view, float ambient, const float* material, int32_t workers) {
  try {
    lumra::renderLitHalfSteps({picture, volume, colours, nx, ny, nz, width, height, mapSide, low, high, a1, a2, a3,
                               view, ambient, material, workers});
  } catch (...) {
    // No error channel; the picture stays as far as it was written.
  }
  lumra::releaseLightVolume();
}

extern "C" void vr3dzzms(uint8_t* picture, const int16_t* volume, const float* colours, int32_t nx, int32_t ny,
                         int32_t nz, int32_t width, int32_t height, int32_t mapSide, float low, float high, float a1,
                         float a2, float a3, const float* view, float ambient, const float* material) {
  try {
    lumra::renderLitPerLight({picture, volume, colours, nx, ny, nz, width, height, mapSide, low, high, a1, a2, a3, view,
                              ambient, material, 8});
  } catch (...) {
  }
  lumra::releaseLightVolume();
}

extern "C" void vr3dsd(uint8_t* picture, const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, int32_t stride,
                       int32_t /*unused*/, float low, float high, float a1, float a2, float a3, float lightX,
                       float lightY) {
  try {
    lumra::previewLightSweep({picture, volume, nx, ny, nz, stride, low, high, a1, a2, a3, lightX, lightY});
  } catch (...) {
  }
}

extern "C" void vr3dsd2(uint8_t* picture, const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, int32_t stride,
                        int32_t /*unused*/, float low, float high, float a1, float a2, float a3, float lightX,
                        float lightY) {
  try {
    lumra::previewLightTransmittance({picture, volume, nx, ny, nz, stride, low, high, a1, a2, a3, lightX, lightY});
  } catch (...) {
  }
}
