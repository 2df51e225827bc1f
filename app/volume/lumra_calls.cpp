/*
 * Passes each call of the interface straight to the bound library, with the arguments in the same
 * order and nothing checked, converted or stored. Because many neighbouring arguments share a
 * type, two swapped names would still compile, so each list has to be compared with its
 * declaration by eye.
 */
#include "volume/lumra_calls.h"

namespace kestrave::volume {

// The three volume sizes, then the picture sizes, are all int32_t, and low, high and the three
// angles are all float: the compiler tells none of them apart.
void BoundLumraCalls::vr3dz1ms(uint8_t* picture, const int16_t* volume, const float* colours, int32_t nx, int32_t ny,
                               int32_t nz, int32_t width, int32_t height, float low, float high, float a1, float a2,
                               float a3, const float* view, float ambient, const float* material, int32_t workers) {
  library_.vr3dz1ms(picture, volume, colours, nx, ny, nz, width, height, low, high, a1, a2, a3, view, ambient, material,
                    workers);
}

// The destination comes before the source, both for the pointers and for the sizes.
void BoundLumraCalls::ucharcubicmag(uint8_t* dst, const uint8_t* src, int32_t dstWidth, int32_t dstHeight,
                                    int32_t srcWidth, int32_t srcHeight) {
  library_.ucharcubicmag(dst, src, dstWidth, dstHeight, srcWidth, srcHeight);
}

// Takes neither colours nor material; mapSide stands between the picture height and low.
void BoundLumraCalls::vr3dsdms(uint8_t* picture, const int16_t* volume, int32_t nx, int32_t ny, int32_t nz,
                               int32_t width, int32_t height, int32_t mapSide, float low, float high, float a1,
                               float a2, float a3, const float* view, int32_t workers) {
  library_.vr3dsdms(picture, volume, nx, ny, nz, width, height, mapSide, low, high, a1, a2, a3, view, workers);
}

// The argument list of vr3dz1ms with mapSide inserted after height, so the two calls are easily
// confused when edited.
void BoundLumraCalls::vr3dzxms(uint8_t* picture, const int16_t* volume, const float* colours, int32_t nx, int32_t ny,
                               int32_t nz, int32_t width, int32_t height, int32_t mapSide, float low, float high,
                               float a1, float a2, float a3, const float* view, float ambient, const float* material,
                               int32_t workers) {
  library_.vr3dzxms(picture, volume, colours, nx, ny, nz, width, height, mapSide, low, high, a1, a2, a3, view, ambient,
                    material, workers);
}

// The bounds go as both minima, then both maxima, not as a pair for each axis.
void BoundLumraCalls::cutroi(int16_t* volume, int32_t nx, int32_t ny, int32_t nz, float a1, float a2, float a3,
                             float uMin, float vMin, float uMax, float vMax) {
  library_.cutroi(volume, nx, ny, nz, a1, a2, a3, uMin, vMin, uMax, vMax);
}

// The depth is an integer and comes last, after the float angles.
void BoundLumraCalls::cut3dexecfrom(int16_t* dst, const int16_t* src, int32_t nx, int32_t ny, int32_t nz, float a1,
                                    float a2, float a3, int32_t depth) {
  library_.cut3dexecfrom(dst, src, nx, ny, nz, a1, a2, a3, depth);
}

void BoundLumraCalls::cut3drestore(int16_t* dst, const int16_t* src, int32_t nx, int32_t ny, int32_t nz) {
  library_.cut3drestore(dst, src, nx, ny, nz);
}

// Here the angles follow centre and thickness, so five floats stand in a row.
void BoundLumraCalls::vr3dprojms(int16_t* picture, const int16_t* volume, int32_t nx, int32_t ny, int32_t nz,
                                 int32_t width, int32_t height, int32_t mode, float centre, float thickness, float a1,
                                 float a2, float a3, const float* view, int32_t workers) {
  library_.vr3dprojms(picture, volume, nx, ny, nz, width, height, mode, centre, thickness, a1, a2, a3, view, workers);
}

void BoundLumraCalls::vr3dgeneration(const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, uint64_t generation) {
  library_.vr3dgeneration(volume, nx, ny, nz, generation);
}

}  // namespace kestrave::volume
