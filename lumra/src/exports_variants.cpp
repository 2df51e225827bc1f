// C entry points of the depth renderer variants.
#include <ctime>

#include "lumra.h"
#include "variant_renderers.h"

extern "C" void vr3dz1(uint8_t* picture, const int16_t* volume, const float* colours, int32_t nx, int32_t ny,
                       int32_t nz, int32_t width, int32_t height, float low, float high, float a1, float a2, float a3,
                       const float* view, float ambient, const float* material) {
  try {
    lumra::renderConstantOpacity(
        {picture, volume, colours, nx, ny, nz, width, height, low, high, a1, a2, a3, view, ambient, material});
  } catch (...) {
    // No error channel; a failure leaves the picture as far as it was written.
  }
}

extern "C" void vr3dz1ms2(uint8_t* picture, const int16_t* volume, const float* colours, int32_t nx, int32_t ny,
                          int32_t nz, int32_t width, int32_t height, float low, float high, float a1, float a2,
                          float a3, int32_t, const float* view, float ambient, const float*) {
  try {
    lumra::renderDiffuse(
        {picture, volume, colours, nx, ny, nz, width, height, low, high, a1, a2, a3, view, ambient, nullptr});
  } catch (...) {
  }
}

extern "C" void vr3dz1pvms(uint8_t* picture, const int16_t* volume, const float* colours, int32_t nx, int32_t ny,
                           int32_t nz, int32_t width, int32_t height, float low, float high, float a1, float a2,
                           float a3, const float* view, float ambient, const float* material) {
  try {
    // Seeded from the clock in seconds: every call (a second apart) shows a different field.
    lumra::renderDisplaced(
        {picture, volume, colours, nx, ny, nz, width, height, low, high, a1, a2, a3, view, ambient, material},
        static_cast<unsigned>(std::time(nullptr)));
  } catch (...) {
  }
}

extern "C" void vr3dxy1ms(uint8_t* picture, const int16_t* volume, const float* colours, int32_t nx, int32_t ny,
                          int32_t nz, int32_t width, int32_t height, float low, float high, float a1, float a2,
                          float a3, const float* view, float ambient, const float* material) {
  try {
    lumra::renderPlaneSweep(
        {picture, volume, colours, nx, ny, nz, width, height, low, high, a1, a2, a3, view, ambient, material});
  } catch (...) {
  }
}

extern "C" void vr3drota(void*, const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, int32_t, int32_t, float a1,
                         float a2, float a3) {
  try {
    lumra::resampleRotated(volume, nx, ny, nz, a1, a2, a3);
  } catch (...) {
  }
}
