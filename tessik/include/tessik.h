#ifndef TESSIK_H
#define TESSIK_H
/* tessik: array primitives and CT image processing on caller-owned arrays.
   Plain C exports; counts are numbers of elements; a count <= 0 touches nothing. */

#include <stdint.h>

#if defined(TESSIK_BUILDING)
#define TESSIK_EXPORT __attribute__((visibility("default")))
#else
#define TESSIK_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Test calls. */
TESSIK_EXPORT void tessiktst(int32_t* dst, const int32_t* src);

/* ---- Noise-reduction filters ----------------------------------------------------------------
   Slices are 512 x 512 signed 16-bit values (x fastest), volumes consecutive slices. Parameters
   documented as 16-bit use only the low 16 bits of the int32_t passed. dst never aliases src/guide.
   Calls whose windows or patches would reach outside the arrays, and bilate2dct/bilate2dcts kernels of
   more than 256 weights, write nothing. */
TESSIK_EXPORT void bilate2dct(const int16_t* src, const int16_t* guide, int16_t* dst, float sigmaRange, float sigmaX,
                              float sigmaY);
TESSIK_EXPORT void bilate2dcts(const int16_t* src, const int16_t* guide, int16_t* dst, float sigmaRange, int32_t radius,
                               float sigmaSpatial);
TESSIK_EXPORT void bilate2dms(const int16_t* src, const int16_t* guide, int16_t* dst, int32_t width, int32_t height,
                              float sigmaRange, int32_t radius, float sigmaSpatial);
TESSIK_EXPORT void bilate3dct(const int16_t* srcVolume, const int16_t* guideVolume, int16_t* dstSlice, float sigmaRange,
                              float sigmaSpatial, int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t z,
                              int32_t radiusXY, int32_t radiusZ);
TESSIK_EXPORT void bilate3dcti(const int16_t* srcVolume, const int16_t* guideVolume, int16_t* dstSlice, int32_t nz,
                               float sigmaRange, int32_t radiusXY, float sigmaSpatial, int32_t radiusZ, float sigmaZ,
                               int32_t z);
TESSIK_EXPORT void bilate3dctms(const int16_t* srcVolume, const int16_t* guideVolume, int16_t* dstSlice, int32_t nz,
                                float sigmaRange, int32_t radiusXY, float sigmaSpatial, int32_t radiusZ, float sigmaZ,
                                int32_t z);
TESSIK_EXPORT void nlm2dct(const int16_t* src, int16_t* dst, int32_t searchRadius, int32_t patchRadius, float h,
                           float k);
TESSIK_EXPORT void nlm3dct(const int16_t* srcVolume, int16_t* dstSlice, int32_t searchRadius, int32_t patchRadius,
                           float h, float k, int32_t z);
TESSIK_EXPORT void mediantd(int16_t* dst, const int16_t* src, int32_t width, int32_t rows);
TESSIK_EXPORT void ctcircleblur(int16_t* dst, const int16_t* src, int32_t offsetCode, float edge);

/* ---- Frequency-domain smoothing ----------------------------------------------------------------
   Complex data as separate real and imaginary float arrays; 2-D arrays have rows of 512 floats.
   cfft with own != 1 needs tables for the same n from cfftprep, else it does nothing; cfft2d (and the
   smoothing calls) empty the table slot. cfft2d sizes other than powers of 2 up to 512 do nothing;
   cttf types other than 0..3 give all ones; ctsmooth_wotf without a retained function does nothing. */
TESSIK_EXPORT void cfftprep(int32_t n);
TESSIK_EXPORT void cfftfree(void);
TESSIK_EXPORT void cfft(float* re, float* im, int32_t n, int32_t dir, int32_t own);
TESSIK_EXPORT void cfft2d(int16_t* img, float* re, float* im, int32_t n, int32_t dir);
TESSIK_EXPORT void cttf(float* tf, float pixel, float f0, float p, int32_t type);
TESSIK_EXPORT void cttf1d2d(float* tf, float pixel, const float* curve);
TESSIK_EXPORT void ctsmooth_wtf(int16_t* src, int16_t* dst, float pixel, float f0, float p, int32_t type);
TESSIK_EXPORT void ctsmooth_tfset(float pixel, float f0, float p, int32_t type);
TESSIK_EXPORT void ctsmooth_tf1dset(float pixel, const float* curve);
TESSIK_EXPORT void ctsmooth_wotf(int16_t* src, int16_t* dst);
TESSIK_EXPORT void ctsmooth_tffree(void);

/* ---- Projection and streak tools ----------------------------------------------------------------
   fpj centres its rays on the slice (bins 0..511 of the row, slice centre on bin 256). fpdlogms gives
   32000 where the reading is not above dark (or the gain is not positive). */
TESSIK_EXPORT void fpj(float* sino, const int16_t* slice, int32_t nviews, int32_t view);
TESSIK_EXPORT void fpjbig(float* proj, const int16_t* bigImage, float angle);
TESSIK_EXPORT void bpj(float* image, const float* proj, float angle, float weight);
TESSIK_EXPORT void fpdlogms(int16_t* data, const int16_t* dark, const int16_t* gain, float air, int32_t width,
                            int32_t height);
TESSIK_EXPORT void ctzwait(int16_t* dstVolume, const int16_t* srcVolume, int32_t a, int32_t nz);
TESSIK_EXPORT void strkfpj(float* proj, const int16_t* slice, int16_t* half, float* max, float angle);
TESSIK_EXPORT void strkrmap(int16_t* map, const float* proj, float hi, float lo, float* max, float angle);
TESSIK_EXPORT void strkwaitsum(int16_t* a, const int16_t* b, const int16_t* map, const float* proj, float hi, float lo,
                               float mhi, float mfrac, float g, float angle);

/* ---- Test noise and checksum ---------------------------------------------------------------- */
TESSIK_EXPORT void randominit(void);
TESSIK_EXPORT void randomimg(int16_t* image, int32_t width, int32_t rows, float sd, float mean);
TESSIK_EXPORT void randomadd(float* image, int32_t width, int32_t rows, float sd, float mean);
TESSIK_EXPORT int32_t CRC16(const uint8_t* data, int32_t length);

#ifdef __cplusplus
}
#endif

#endif
