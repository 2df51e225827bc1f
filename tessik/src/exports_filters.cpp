// C exports of the noise-reduction filters; 16-bit parameters keep their low 16 bits.
#include "bilateral_filter.h"
#include "circle_fade.h"
#include "kernel_arithmetic.h"
#include "median_filter.h"
#include "nonlocal_means.h"
#include "tessik.h"

using tessik::arithmetic::parameter16;

extern "C" {

// Has only pointers and floats, so there is nothing to narrow with parameter16.
void bilate2dct(const int16_t* src, const int16_t* guide, int16_t* dst, float sigmaRange, float sigmaX, float sigmaY) {
  tessik::bilateralSlice(src, guide, dst, sigmaRange, sigmaX, sigmaY);
}

// Narrowing the radius means that 65537 acts as 1, since only the low 16 bits count.
void bilate2dcts(const int16_t* src, const int16_t* guide, int16_t* dst, float sigmaRange, int32_t radius,
                 float sigmaSpatial) {
  tessik::bilateralSliceFixedRadius(src, guide, dst, sigmaRange, parameter16(radius), sigmaSpatial);
}

// Passes width, height and radius on in full 32 bits, unlike the radius in bilate2dcts; adding
// parameter16 here would alter images wider than 16 bits can hold.
void bilate2dms(const int16_t* src, const int16_t* guide, int16_t* dst, int32_t width, int32_t height, float sigmaRange,
                int32_t radius, float sigmaSpatial) {
  tessik::bilateralImageThreaded(src, guide, dst, width, height, sigmaRange, radius, sigmaSpatial);
}

// The rectangle, z and both radii are all narrowed. The number of slices is not an argument, so
// the callee cannot learn the volume's depth from this call; the caller must know which z and
// radiusZ its volume allows.
void bilate3dct(const int16_t* srcVolume, const int16_t* guideVolume, int16_t* dstSlice, float sigmaRange,
                float sigmaSpatial, int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t z, int32_t radiusXY,
                int32_t radiusZ) {
  tessik::bilateralVolumeRectangle(srcVolume, guideVolume, dstSlice, sigmaRange, sigmaSpatial, parameter16(x0),
                                   parameter16(x1), parameter16(y0), parameter16(y1), parameter16(z),
                                   parameter16(radiusXY), parameter16(radiusZ));
}

// Differs from bilate3dct in taking the slice count nz and a separate sigmaZ, and in having no
// rectangle arguments.
void bilate3dcti(const int16_t* srcVolume, const int16_t* guideVolume, int16_t* dstSlice, int32_t nz, float sigmaRange,
                 int32_t radiusXY, float sigmaSpatial, int32_t radiusZ, float sigmaZ, int32_t z) {
  tessik::bilateralVolumeSlice(srcVolume, guideVolume, dstSlice, parameter16(nz), sigmaRange, parameter16(radiusXY),
                               sigmaSpatial, parameter16(radiusZ), sigmaZ, parameter16(z), 0);
}

// The same call as bilate3dcti except for the last argument, 8 here and 0 there; keep the two
// argument lists in step when either changes.
void bilate3dctms(const int16_t* srcVolume, const int16_t* guideVolume, int16_t* dstSlice, int32_t nz, float sigmaRange,
                  int32_t radiusXY, float sigmaSpatial, int32_t radiusZ, float sigmaZ, int32_t z) {
  tessik::bilateralVolumeSlice(srcVolume, guideVolume, dstSlice, parameter16(nz), sigmaRange, parameter16(radiusXY),
                               sigmaSpatial, parameter16(radiusZ), sigmaZ, parameter16(z), 8);
}

void nlm2dct(const int16_t* src, int16_t* dst, int32_t searchRadius, int32_t patchRadius, float h, float k) {
  tessik::nonLocalMeansSlice(src, dst, parameter16(searchRadius), parameter16(patchRadius), h, k);
}

// As in bilate3dct, no slice count is passed along with z.
void nlm3dct(const int16_t* srcVolume, int16_t* dstSlice, int32_t searchRadius, int32_t patchRadius, float h, float k,
             int32_t z) {
  tessik::nonLocalMeansVolumeSlice(srcVolume, dstSlice, parameter16(searchRadius), parameter16(patchRadius), h, k,
                                   parameter16(z));
}

// Width and rows go through unnarrowed.
void mediantd(int16_t* dst, const int16_t* src, int32_t width, int32_t rows) {
  tessik::medianOfThreeRows(dst, src, width, rows);
}

// Only offsetCode is narrowed; edge stays a float.
void ctcircleblur(int16_t* dst, const int16_t* src, int32_t offsetCode, float edge) {
  tessik::fadeOutsideCircle(dst, src, parameter16(offsetCode), edge);
}

}  // extern "C"
