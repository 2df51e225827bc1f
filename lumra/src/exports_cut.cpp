// C entry points of the volume cuts.
#include "kept_volumes.h"
#include "lumra.h"
#include "volume_cut.h"

extern "C" void cutroi(int16_t* volume, int32_t nx, int32_t ny, int32_t nz, float a1, float a2, float a3, float uMin,
                       float vMin, float uMax, float vMax) {
  lumra::forgetVolume(volume);
  try {
    lumra::cutRectangle(volume, nx, ny, nz, a1, a2, a3, uMin, vMin, uMax, vMax);
  } catch (...) {
    // Only its small scratch tables can fail, before the volume is touched.
  }
}

extern "C" void cut3dexec(int16_t* volume, int32_t nx, int32_t ny, int32_t nz, float a1, float a2, float a3,
                          int32_t depth) {
  lumra::forgetVolume(volume);
  try {
    lumra::cutAtDepth(volume, nx, ny, nz, a1, a2, a3, depth);
  } catch (...) {
  }
}

extern "C" void cut3dexecfrom(int16_t* dst, const int16_t* src, int32_t nx, int32_t ny, int32_t nz, float a1, float a2,
                              float a3, int32_t depth) {
  lumra::forgetVolume(dst);
  try {
    lumra::cutAtDepthFrom(dst, src, nx, ny, nz, a1, a2, a3, depth);
  } catch (...) {
  }
}

extern "C" void cut3drestore(int16_t* dst, const int16_t* src, int32_t nx, int32_t ny, int32_t nz) {
  lumra::forgetVolume(dst);
  lumra::restoreVolume(dst, src, nx, ny, nz);
}
