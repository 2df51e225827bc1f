#pragma once
// Edits of the caller's volume that open it for viewing: cuts along and across the view direction,
// and restoring a saved copy.

#include <cstdint>

namespace lumra {

// CT value of air, given to every removed sample.
constexpr int16_t kAir = -1000;

// Sets to air every sample whose view-plane position (u, v) lies in [uMin, uMax] x [vMin, vMax].
void cutRectangle(int16_t* volume, int32_t nx, int32_t ny, int32_t nz, float a1, float a2, float a3, float uMin,
                  float vMin, float uMax, float vMax);

// Sets to air everything in front of the view-aligned plane at depth n - 3 and fades into the volume over the
// following steps, with 4 workers over bands of y (the last band also takes the rows left over when ny is not
// a multiple of 4). Leaves the volume untouched when its scratch map cannot be allocated.
void cutAtDepth(int16_t* volume, int32_t nx, int32_t ny, int32_t nz, float a1, float a2, float a3, int32_t depth);

// cutAtDepth of source written to volume: the same samples as restoreVolume(volume, source) and then cutAtDepth,
// with the samples that become air never read. The source is only read (it may be the volume itself).
void cutAtDepthFrom(int16_t* volume, const int16_t* source, int32_t nx, int32_t ny, int32_t nz, float a1, float a2,
                    float a3, int32_t depth);

// Copies nx * ny * nz samples; nothing unless all three sizes are positive.
void restoreVolume(int16_t* dst, const int16_t* src, int32_t nx, int32_t ny, int32_t nz);

}  // namespace lumra
