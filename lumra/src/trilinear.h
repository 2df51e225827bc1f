#pragma once
// Trilinear interpolation of the 16-bit volume.

#include <cstddef>
#include <cstdint>

namespace lumra {

// Blends eight corner values with weights (1 - f) and f: along x first, then y, then z.
// Every sampler of the library blends in this order so shared results stay bit-identical.
inline float blendCorners(float v000, float v100, float v010, float v110, float v001, float v101, float v011,
                          float v111, float fx, float fy, float fz) {
  const float gx = 1.0f - fx;
  const float gy = 1.0f - fy;
  const float gz = 1.0f - fz;
  const float c00 = v000 * gx + v100 * fx;
  const float c10 = v010 * gx + v110 * fx;
  const float c01 = v001 * gx + v101 * fx;
  const float c11 = v011 * gx + v111 * fx;
  const float c0 = c00 * gy + c10 * fy;
  const float c1 = c01 * gy + c11 * fy;
  return c0 * gz + c1 * fz;
}

// Value at (x, y, z); the integer parts are truncations. No bounds check: the caller keeps
// 0 <= ix <= nx - 2 (likewise y, z).
inline float trilin16(const int16_t* volume, int32_t nx, int32_t ny, float x, float y, float z) {
  const int ix = static_cast<int>(x);
  const int iy = static_cast<int>(y);
  const int iz = static_cast<int>(z);
  const float fx = x - static_cast<float>(ix);
  const float fy = y - static_cast<float>(iy);
  const float fz = z - static_cast<float>(iz);
  const ptrdiff_t row = nx;
  const ptrdiff_t slice = static_cast<ptrdiff_t>(nx) * ny;
  const int16_t* p = volume + ix + row * iy + slice * iz;
  return blendCorners(p[0], p[1], p[row], p[row + 1], p[slice], p[slice + 1], p[slice + row], p[slice + row + 1], fx,
                      fy, fz);
}

// trilin16, with a whole sample (x, y, z) read directly: the blend returns that corner exactly there. Worth the test
// only where whole positions are likely (views along the volume's axes at a 1:1 scale).
template <bool kWholeSamplesLikely>
inline float sampleAt(const int16_t* volume, int32_t nx, int32_t ny, float x, float y, float z) {
  if (kWholeSamplesLikely) {
    const int ix = static_cast<int>(x), iy = static_cast<int>(y), iz = static_cast<int>(z);
    if (x == static_cast<float>(ix) && y == static_cast<float>(iy) && z == static_cast<float>(iz))
      return volume[ix + static_cast<ptrdiff_t>(nx) * (iy + static_cast<ptrdiff_t>(ny) * iz)];
  }
  return trilin16(volume, nx, ny, x, y, z);
}

}  // namespace lumra
