#ifndef TESSIK_H
#define TESSIK_H
/* tessik: array primitives and CT image processing on caller-owned arrays.

   Every argument is 32 bits wide: an address, an int32_t, or a float by value. Parameters documented as
   "16-bit" are passed as int32_t and only their low 16 bits, read as a signed value, are used.
   Arrays belong to the caller and are never kept. Counts are numbers of elements (bytes only for the byte
   arrays of varclr/vartrn). A count <= 0 returns at once and touches no memory. Sources and destinations
   must not overlap. Conversions to integers are defined for every input: a float outside the 32-bit range
   saturates to INT32_MIN/INT32_MAX and NaN gives 0 before any 16-bit store (which keeps the low 16 bits). */

#include <stdint.h>

#if defined(TESSIK_BUILDING)
#define TESSIK_EXPORT __attribute__((visibility("default")))
#else
#define TESSIK_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Fills, copies and byte order ------------------------------------------------------------------- */

/* dst[0..count-1] = low 8 bits of value. */
TESSIK_EXPORT void varclr(uint8_t* dst, int32_t value, int32_t count);
/* dst[0..count-1] = low 16 bits of value. */
TESSIK_EXPORT void var2clr(int16_t* dst, int32_t value, int32_t count);
/* count 32-bit elements set to the bit pattern of value (int or float arrays). */
TESSIK_EXPORT void var4clr(void* dst, int32_t value, int32_t count);
/* Copies count bytes from src to dst. */
TESSIK_EXPORT void vartrn(uint8_t* dst, const uint8_t* src, int32_t count);
/* Copies count 16-bit elements from src to dst. */
TESSIK_EXPORT void var2trn(int16_t* dst, const int16_t* src, int32_t count);
/* Copies count 32-bit elements from src to dst. */
TESSIK_EXPORT void var4trn(void* dst, const void* src, int32_t count);
/* dst[i*dstStep] = src[i*srcStep] for i = 0..count-1, 32-bit elements; steps in elements, may be negative. */
TESSIK_EXPORT void var4skiptrn(void* dst, int32_t dstStep, const void* src, int32_t srcStep, int32_t count);
/* dst[i] = src[i] * k for count floats. */
TESSIK_EXPORT void var4trn_sp(float* dst, const float* src, float k, int32_t count);
/* Exchanges the two bytes of each of count 16-bit elements in place. */
TESSIK_EXPORT void varswap(void* data, int32_t count);
/* Reverses the four bytes of each of count 32-bit elements in place. */
TESSIK_EXPORT void var4swap(void* data, int32_t count);

/* ---- Element-wise float arithmetic (a updated in place, b read) ------------------------------------- */

/* a[i] = a[i] + b[i] */
TESSIK_EXPORT void var4add(float* a, const float* b, int32_t count);
/* a[i] = max(a[i] + b[i], 0) */
TESSIK_EXPORT void var4addnz(float* a, const float* b, int32_t count);
/* a[i] = a[i] * b[i] */
TESSIK_EXPORT void var4mul(float* a, const float* b, int32_t count);
/* a[i] = a[i] + k */
TESSIK_EXPORT void var4addconst(float* a, float k, int32_t count);
/* a[i] = a[i] * k */
TESSIK_EXPORT void var4mulconst(float* a, float k, int32_t count);
/* dst[i] = (a[i] + b[i]) * 0.5; dst written, a and b read. */
TESSIK_EXPORT void vartwosingleave(float* dst, const float* a, const float* b, int32_t count);

/* ---- 16-bit integer arithmetic (a updated in place) ------------------------------------------------- */

/* a[i] = a[i] + k (k 16-bit), wrapping to 16 bits. */
TESSIK_EXPORT void var2addconst(int16_t* a, int32_t k, int32_t count);
/* As var2addconst, then a negative result becomes 0. */
TESSIK_EXPORT void var2addconstnz(int16_t* a, int32_t k, int32_t count);
/* a[i] = half-up truncation of a[i] * k, clamped to -32000..32000. */
TESSIK_EXPORT void var2mulconst(int16_t* a, float k, int32_t count);
/* a[i] = a[i] (unsigned) / d, truncating toward zero, 16-bit store. d == 0 touches nothing. */
TESSIK_EXPORT void var2idiv(uint16_t* a, int32_t d, int32_t count);
/* One value only: out[0] = 16-bit store of the half-up truncation of in[0] (unsigned) * k. */
TESSIK_EXPORT void var2imul(int16_t* out, const uint16_t* in, float k);
/* a[i] <= 0 counts as 1; a[i] = roundf(1000 * log10(a[i])), 16-bit store. */
TESSIK_EXPORT void var2log(int16_t* a, int32_t count);
/* y = 10^(a[i] * (1/s)) * m, at most 32000; a[i] = half-up truncation of y. Undoes var2log for s=1000, m=1. */
TESSIK_EXPORT void var2lin(int16_t* a, float s, float m, int32_t count);

/* ---- Conversions (dst written, sources read) --------------------------------------------------------- */

/* dst[i] = src[i] zero-extended. */
TESSIK_EXPORT void var2ito4i(int32_t* dst, const uint16_t* src, int32_t count);
/* dst[i] = src[i] read unsigned. */
TESSIK_EXPORT void var2itofloat(float* dst, const uint16_t* src, int32_t count);
/* dst[i] = src[i] read signed. */
TESSIK_EXPORT void var2tofloat(float* dst, const int16_t* src, int32_t count);
/* dst[i] = dst[i] + src[i] * k (accumulates into dst). */
TESSIK_EXPORT void var2tofloat_sp(float* dst, const int16_t* src, float k, int32_t count);
/* dst[i] = roundf(src[i]), 16-bit store. */
TESSIK_EXPORT void varfloatto2(int16_t* dst, const float* src, int32_t count);
/* dst[i] = (a[i] + b[i]) * 0.5, sources unsigned. */
TESSIK_EXPORT void vartwo2itofloat(float* dst, const uint16_t* a, const uint16_t* b, int32_t count);
/* dst[i] = (a[i] + b[i]) * 0.5, sources signed. */
TESSIK_EXPORT void vartwo2istofloat(float* dst, const int16_t* a, const int16_t* b, int32_t count);
/* dst[i] = 16-bit store of the half-up truncation of (a[i] + b[i]) * 0.5 * k, sources unsigned. */
TESSIK_EXPORT void vartwo2ito2imulconst(uint16_t* dst, const uint16_t* a, const uint16_t* b, float k, int32_t count);
/* As vartwo2ito2imulconst with signed sources and destination. */
TESSIK_EXPORT void vartwo2isto2imulconst(int16_t* dst, const int16_t* a, const int16_t* b, float k, int32_t count);
/* v = src[i] unsigned; dst[i] = v + 65536 when v < 10000, else v (unwraps 10000..75535). */
TESSIK_EXPORT void var2tosinglect(float* dst, const uint16_t* src, int32_t count);
/* dst[i] = 16-bit store of the truncation of src[i] (wraps 65536..75535 back onto 0..9999). */
TESSIK_EXPORT void varsingleto2ct(int16_t* dst, const float* src, int32_t count);

/* ---- Averages (centre may reach back before the given address) --------------------------------------- */

/* Sum of centre[-h..+h], h = n/2, divided by n. n <= 0 reads nothing and returns 0. */
TESSIK_EXPORT float var4ave(const float* centre, int32_t n);
/* centre[-(span/2)..+(span/2)] replaced by moving averages over win neighbours (window 2*(win/2)+1 values,
   scaled by 1/win), all taken from the values before the call. Reads centre[-(span/2+win/2)..+(span/2+win/2)].
   span 0 averages centre[0] alone; span < 0, win <= 0, or span/2 + win/2 > 63 touches nothing. */
TESSIK_EXPORT void var4moveave(float* centre, int32_t span, int32_t win);

/* ---- 16-bit block allocator and test calls ----------------------------------------------------------- */

/* Allocates an uninitialised block of a*b*c 16-bit elements, keeps it as the library's 16-bit block and
   returns it (NULL when it cannot be had or a*b*c < 0). A second call before shortfree replaces the kept
   block without freeing the earlier one, which stays the caller's to use and to release with free(). */
TESSIK_EXPORT int16_t* shortmalloc(int32_t a, int32_t b, int32_t c);
/* Frees the kept 16-bit block, if any; a second call frees nothing. */
TESSIK_EXPORT void shortfree(void);
/* dst[0] = src[0]. */
TESSIK_EXPORT void tessiktst(int32_t* dst, const int32_t* src);
/* dst[0] = 16-bit store of the truncation of src[0]. */
TESSIK_EXPORT void tessiktst2(int16_t* dst, const float* src);

/* ---- CT display transfers ---------------------------------------------------------------------------
   Window mapping of a sample v with bounds lo, hi: v >= hi gives 255, else v <= lo gives 0, else the half-up
   truncation of (v - lo) / (hi - lo) * 255. Pictures are stored bottom-up: image row r (0 = top) of an
   H-row picture lands in stored row H-1-r. Slices are 512 x 512, row-major, no padding. */

/* 512 x 512 slice to 512 x 512 picture. ww, wc, offset 16-bit; half = ww/2 in integers; v = src + offset. */
TESSIK_EXPORT void ct2trn(const int16_t* src, uint8_t* dst, int32_t ww, int32_t wc, int32_t offset);
/* The 256 x 256 region at column x0, row y0 magnified 2x bilinearly into a 512 x 512 picture. All 16-bit.
   Origins outside 0..255 touch nothing. */
TESSIK_EXPORT void ct2trn2x(const int16_t* src, uint8_t* dst, int32_t ww, int32_t wc, int32_t offset, int32_t x0,
                            int32_t y0);
/* As ct2trn for a 512 x 512 float image; the offset is added in float. NaN samples give 0. */
TESSIK_EXPORT void ct4trn(const float* src, uint8_t* dst, int32_t ww, int32_t wc, int32_t offset);
/* width x height 16-bit image to a picture of the same size, rows unpadded; half = ww * 0.5 in float. */
TESSIK_EXPORT void dr2trn(uint8_t* dst, const int16_t* src, int32_t width, int32_t height, int32_t ww, int32_t wc);
/* As dr2trn for a float image. NaN samples give 0. */
TESSIK_EXPORT void dr4trn(uint8_t* dst, const float* src, int32_t width, int32_t height, int32_t ww, int32_t wc);
/* As dr2trn using every second column: picture of (width/2) x height, rows of width/2 bytes. */
TESSIK_EXPORT void dr2strn(uint8_t* dst, const int16_t* src, int32_t width, int32_t height, int32_t ww, int32_t wc);
/* Bilinear resampling of the srcW x srcH region at (x0, y0) of an image with stride values per row into an
   outW x outH picture whose stored rows are padded to a multiple of 4 bytes (padding bytes untouched).
   The fourth argument is ignored. The source must hold rows y0..y0+srcH and columns x0..x0+srcW.
   outW, outH, srcW or srcH below 2, or a negative origin, touches nothing. */
TESSIK_EXPORT void li2bmp(uint8_t* dst, const int16_t* src, int32_t stride, int32_t ignored, int32_t srcW, int32_t srcH,
                          int32_t x0, int32_t y0, int32_t outW, int32_t outH, int32_t ww, int32_t wc);
/* Bilinear rotation by angle (radians) about source point (256, 256); points outside repeat the border.
   dst has the size of src and must not overlap it. width or height below 2 touches nothing. */
TESSIK_EXPORT void imgrota(const int16_t* src, int16_t* dst, int32_t width, int32_t height, float angle);
/* 512 x 512 slices: p = roundf(q*k + p*(1-k) + r*k), 16-bit store. */
TESSIK_EXPORT void ctorgmul(int16_t* p, const int16_t* q, const int16_t* r, float k);
/* 512 x 512 slices: p blended toward q by a weight of r rising over 624..974 and falling over 1224..1624. */
TESSIK_EXPORT void ctorgmix(int16_t* p, const int16_t* q, const int16_t* r);

/* ---- Noise-reduction filters ------------------------------------------------------------------------- */

/* ---- Frequency-domain smoothing ---------------------------------------------------------------------- */

/* ---- Projection and streak tools --------------------------------------------------------------------- */

/* ---- Test-image noise and checksum ------------------------------------------------------------------- */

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
