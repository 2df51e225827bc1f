#ifndef LUMRA_H
#define LUMRA_H
/* lumra: CPU ray casting of 16-bit CT volumes, pictures and volume cutting.
   Plain C exports; every buffer is owned by the caller and never kept.

   Common layouts:
   - volume: nx * ny * nz int16 CT numbers, sample (x, y, z) at x + nx * (y + ny * z).
   - 32-bit picture: W * H pixels of 4 bytes (blue, green, red, fourth byte never written), rows without gaps.
   - 24-bit picture: W * H pixels of 3 bytes (blue, green, red), rows without gaps.
   - colours: 768 floats, red ramp 0..255, green ramp 256..511, blue ramp 512..767 (byte scale).
   - view: float array; [0..9] light slopes (five pairs), [100] zoom, [101] horizontal pan, [102] vertical pan.
   - material: 3 floats: specular exponent, diffuse weight, specular weight.
   Angles are in radians. No export checks its arguments or reports an error. */

#include <stdint.h>

#if defined(LUMRA_BUILDING)
#define LUMRA_EXPORT __attribute__((visibility("default")))
#else
#define LUMRA_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Presence test: *dst = *src. */
LUMRA_EXPORT void vr3dtst(int32_t* dst, const int32_t* src);

/* Depth ray caster with K workers. Writes bytes 0..2 of the 32-bit picture (W * H) in rows
   0 .. K*floor(H/K)-1; reads volume, colours, view[0,1,100..102] and material[0..2]. */
LUMRA_EXPORT void vr3dz1ms(uint8_t* picture, const int16_t* volume, const float* colours, int32_t nx, int32_t ny,
                           int32_t nz, int32_t width, int32_t height, float low, float high, float a1, float a2,
                           float a3, const float* view, float ambient, const float* material, int32_t workers);

/* Projections and sections: one CT number per pixel into `picture` (W * H int16, rows without gaps), K workers
   over rows 0 .. K*floor(H/K)-1 as vr3dz1ms; the rows past them are left as they are, and so is the whole picture
   when K <= 0, W < 2, H < 2 or the mode is not 0..3. Reads volume and view[100..102].
   Pixel (r, c) looks along the ray of vr3dz1ms, so both pictures of one view line up pixel for pixel:
     u = (c * (nx-1)/(W-1) - nx/2) * view[100] + view[101],  v = (r * (nz-1)/(H-1) - nz/2) * view[100] + view[102],
   and the sample at depth i lies at the view rotation of (u, v, i), single precision as in vr3dz1ms. Its value is
   the trilinear blend there; a sample counts only where 0 <= x < nx-1, 0 <= y < ny-1 and 0 <= z < nz-1.
   mode 0 maximum, 1 minimum, 2 average: over the samples at the integer depths i with lo <= i <= hi, where
     lo = centre - thickness * 0.5f and hi = centre + thickness * 0.5f (single precision): the greatest value, the
     least value, or the mean (values summed in double in order of depth, divided by their count in double).
   mode 3 section: the one sample at depth `centre` itself (thickness is not read).
   The result is rounded to the nearest integer, halves away from zero. A pixel whose ray counts no sample (the
   slab misses the volume, is empty, or centre/thickness are not numbers) gets -32768. */
LUMRA_EXPORT void vr3dprojms(int16_t* picture, const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, int32_t width,
                             int32_t height, int32_t mode, float centre, float thickness, float a1, float a2, float a3,
                             const float* view, int32_t workers);

/* Volume generations. A caller may number the states of a volume it keeps unchanged between calls: stating
   generation g (not 0) for the volume at `volume` with these sizes promises that its samples stay as they are
   until the caller states another generation for it, or 0, which withdraws the promise. Until then the renderers
   keep what they build from that volume (an empty-space map per opacity threshold `low`) for the calls that follow,
   instead of building it again in each; pictures are the same either way. cut3dexec, cutroi and cut3drestore
   (for dst) withdraw the promise of the volume they write. The two volumes stated last are kept, with up to four
   thresholds each. Volumes never stated are read afresh by every call, as always. */
LUMRA_EXPORT void vr3dgeneration(const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, uint64_t generation);

/* Builds the library-held light volume (S * S * 256 floats) with K workers; picture, W and H are ignored.
   Reads volume and view[0..9,100..102]. The volume stays in the library until vr3dzxms / vr3dzzms.
   A light volume not yet consumed is freed first. Nothing is built when S < 2, K <= 0 or the memory is not
   available; the renderer that follows then lights every sample fully. */
LUMRA_EXPORT void vr3dsdms(uint8_t* picture, const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, int32_t width,
                           int32_t height, int32_t mapSide, float low, float high, float a1, float a2, float a3,
                           const float* view, int32_t workers);

/* Renders the 32-bit picture (W * H) lit through the light volume, K workers; then frees the light volume.
   Without a light volume every sample is fully lit. The map is looked up with the side it was built with. */
LUMRA_EXPORT void vr3dzxms(uint8_t* picture, const int16_t* volume, const float* colours, int32_t nx, int32_t ny,
                           int32_t nz, int32_t width, int32_t height, int32_t mapSide, float low, float high, float a1,
                           float a2, float a3, const float* view, float ambient, const float* material,
                           int32_t workers);

/* As vr3dzxms with one shading per light and 8 workers; frees the light volume. */
LUMRA_EXPORT void vr3dzzms(uint8_t* picture, const int16_t* volume, const float* colours, int32_t nx, int32_t ny,
                           int32_t nz, int32_t width, int32_t height, int32_t mapSide, float low, float high, float a1,
                           float a2, float a3, const float* view, float ambient, const float* material);

/* Single-light sweep preview: writes a 256 * 256 grey image into the 32-bit picture whose rows are `stride`
   pixels apart; keeps nothing. */
LUMRA_EXPORT void vr3dsd(uint8_t* picture, const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, int32_t stride,
                         int32_t unused, float low, float high, float a1, float a2, float a3, float lightX,
                         float lightY);

/* Single-light transmittance preview, computed directly; same picture contract as vr3dsd. */
LUMRA_EXPORT void vr3dsd2(uint8_t* picture, const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, int32_t stride,
                          int32_t unused, float low, float high, float a1, float a2, float a3, float lightX,
                          float lightY);

/* Builds the library-held shadow volume (M = 200) on the calling thread; picture, W and H are ignored. */
LUMRA_EXPORT void vr3dsd9(uint8_t* picture, const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, int32_t width,
                          int32_t height, float low, float high, float a1, float a2, float a3, float lightX,
                          float lightY);

/* Builds the library-held shadow volume for grid size M with 16 workers; picture, W and H are ignored. */
LUMRA_EXPORT void vr3dsd9ms(uint8_t* picture, const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, int32_t width,
                            int32_t height, int32_t gridSize, float low, float high, float a1, float a2, float a3,
                            float lightX, float lightY);

/* Renders the 24-bit picture (W * H) lit through the shadow volume, 8 workers; then frees the shadow volume.
   Without a shadow volume (no builder ran, or it was built for another grid size) every sample gets full light. */
LUMRA_EXPORT void vr3dz9ms(uint8_t* picture, const int16_t* volume, const float* colours, int32_t nx, int32_t ny,
                           int32_t nz, int32_t width, int32_t height, int32_t gridSize, float low, float high, float a1,
                           float a2, float a3, const float* view, float ambient, const float* material);

/* Bicubic magnification of a 32-bit picture (sW * sH) into a 32-bit picture (dW * dH); writes bytes 0..2 of dst.
   Writes nothing unless dW, dH >= 2 and sW, sH >= 1. */
LUMRA_EXPORT void ucharcubicmag(uint8_t* dst, const uint8_t* src, int32_t dstWidth, int32_t dstHeight, int32_t srcWidth,
                                int32_t srcHeight);

/* Adds a 24-bit picture (W * H), weighted 1/frames, into the caller's float accumulator (3 * W * H floats). */
LUMRA_EXPORT void addfrm(float* accumulator, const uint8_t* src, int32_t width, int32_t height, int32_t frames);

/* Converts the float accumulator (3 * W * H floats) into bytes 0..2 of a 32-bit picture (W * H). */
LUMRA_EXPORT void frmtobfrm(uint8_t* dst, const float* accumulator, int32_t width, int32_t height);

/* Sets to air every sample in front of the view-aligned plane at depth n (soft transition); edits volume in place.
   4 workers over bands of y; the last band also takes the ny mod 4 rows left over. The volume is left untouched
   when the scratch map cannot be allocated. */
LUMRA_EXPORT void cut3dexec(int16_t* volume, int32_t nx, int32_t ny, int32_t nz, float a1, float a2, float a3,
                            int32_t depth);

/* Copies nx * ny * nz samples from src to dst; nothing unless all three sizes are positive. */
LUMRA_EXPORT void cut3drestore(int16_t* dst, const int16_t* src, int32_t nx, int32_t ny, int32_t nz);

/* cut3drestore(dst, src, ...) followed by cut3dexec(dst, ...) in one pass: dst ends with the same samples, and the
   samples that become air are written without reading src. src is only read; it may be dst itself (then this is
   cut3dexec). Withdraws the generation stated for dst. */
LUMRA_EXPORT void cut3dexecfrom(int16_t* dst, const int16_t* src, int32_t nx, int32_t ny, int32_t nz, float a1,
                                float a2, float a3, int32_t depth);

/* Sets to air every sample whose view-plane projection lies in [uMin, uMax] x [vMin, vMax]; edits volume in place. */
LUMRA_EXPORT void cutroi(int16_t* volume, int32_t nx, int32_t ny, int32_t nz, float a1, float a2, float a3, float uMin,
                         float vMin, float uMax, float vMax);

/* Depth renderer on the calling thread; writes the 24-bit picture (W * H). */
LUMRA_EXPORT void vr3dz1(uint8_t* picture, const int16_t* volume, const float* colours, int32_t nx, int32_t ny,
                         int32_t nz, int32_t width, int32_t height, float low, float high, float a1, float a2, float a3,
                         const float* view, float ambient, const float* material);

/* Depth renderer with 16 workers and no specular term; writes the 32-bit picture (W * H).
   The int32 after a3 and the last pointer are ignored. */
LUMRA_EXPORT void vr3dz1ms2(uint8_t* picture, const int16_t* volume, const float* colours, int32_t nx, int32_t ny,
                            int32_t nz, int32_t width, int32_t height, float low, float high, float a1, float a2,
                            float a3, int32_t unused, const float* view, float ambient, const float* unusedMaterial);

/* Depth renderer with a smoothed random displacement field, 8 workers; writes the 24-bit picture (W * H). */
LUMRA_EXPORT void vr3dz1pvms(uint8_t* picture, const int16_t* volume, const float* colours, int32_t nx, int32_t ny,
                             int32_t nz, int32_t width, int32_t height, float low, float high, float a1, float a2,
                             float a3, const float* view, float ambient, const float* material);

/* Plane-sweep depth renderer, 8 workers; writes the 24-bit picture (W * H). */
LUMRA_EXPORT void vr3dxy1ms(uint8_t* picture, const int16_t* volume, const float* colours, int32_t nx, int32_t ny,
                            int32_t nz, int32_t width, int32_t height, float low, float high, float a1, float a2,
                            float a3, const float* view, float ambient, const float* material);

/* Resamples the volume into scratch of its own; nothing visible to the caller changes. */
LUMRA_EXPORT void vr3drota(void* unused, const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, int32_t unused1,
                           int32_t unused2, float a1, float a2, float a3);

#ifdef __cplusplus
}
#endif

#endif
