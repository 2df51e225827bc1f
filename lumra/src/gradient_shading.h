#pragma once
// Gradient of the volume around a sample, turned into view space and lit by one light.

#include <cmath>
#include <cstdint>

#include "trilinear.h"
#include "view_rotation.h"

namespace lumra {

// A light given by its slopes (h, l): direction (h, l, 1) in view space; the length is taken once.
struct LightSlopes {
  float h;
  float l;
  float length;  // sqrt(h^2 + l^2 + 1)

  static LightSlopes of(float h, float l) { return {h, l, std::sqrt(h * h + l * l + 1.0f)}; }
  // Halfway direction between the light and the view direction (0, 0, 1).
  static LightSlopes halfwayOf(float h, float l) { return of(h * 0.5f, l * 0.5f); }
};

// Normal in view space (horizontal, vertical, depth) with its squared length.
struct ViewNormal {
  float nh;
  float nv;
  float nd;
  float q;
};

struct SurfaceLight {
  bool surface;  // false: the gradient is too weak to call it a surface
  float diffuse;
  float specular;
};

// Surfaces weaker than this squared gradient are not shaded.
constexpr float kNoSurfaceLimit = 0.001f;

// Per axis the three positions p - 1, p, p + 1 of a neighbourhood as float sums, so that rounding near a
// power of two is the same as when each value is interpolated on its own: integer parts and fractions.
struct NeighbourhoodCells {
  int ix[3], iy[3], iz[3];
  float fx[3], fy[3], fz[3];

  NeighbourhoodCells(float x, float y, float z) {
    for (int d = 0; d < 3; ++d) {
      const float offset = static_cast<float>(d - 1);
      const float px = x + offset, py = y + offset, pz = z + offset;
      ix[d] = static_cast<int>(px);
      iy[d] = static_cast<int>(py);
      iz[d] = static_cast<int>(pz);
      fx[d] = px - static_cast<float>(ix[d]);
      fy[d] = py - static_cast<float>(iy[d]);
      fz[d] = pz - static_cast<float>(iz[d]);
    }
  }
  // True when the three positions share one 4x4x4 block with equal fractions (the common case).
  bool oneBlock() const {
    return ix[0] + 1 == ix[1] && ix[1] + 1 == ix[2] && iy[0] + 1 == iy[1] && iy[1] + 1 == iy[2] &&
           iz[0] + 1 == iz[1] && iz[1] + 1 == iz[2] && fx[0] == fx[1] && fx[1] == fx[2] && fy[0] == fy[1] &&
           fy[1] == fy[2] && fz[0] == fz[1] && fz[1] == fz[2];
  }
};

// The 27 interpolated values t[dz+1][dy+1][dx+1] = trilin16(x + dx, y + dy, z + dz), dx, dy, dz in {-1, 0, 1}.
// Caller keeps every sample position at least one step inside the volume.
inline void gatherNeighbourhood(const int16_t* volume, int32_t nx, int32_t ny, float x, float y, float z,
                                float t[3][3][3]) {
  const NeighbourhoodCells cells(x, y, z);
  const int *ix = cells.ix, *iy = cells.iy, *iz = cells.iz;
  const float *fx = cells.fx, *fy = cells.fy, *fz = cells.fz;
  const bool regular = cells.oneBlock();
  const ptrdiff_t row = nx;
  const ptrdiff_t slice = static_cast<ptrdiff_t>(nx) * ny;
  if (!regular) {
    for (int dz = 0; dz < 3; ++dz)
      for (int dy = 0; dy < 3; ++dy)
        for (int dx = 0; dx < 3; ++dx) {
          const int16_t* p = volume + ix[dx] + row * iy[dy] + slice * iz[dz];
          t[dz][dy][dx] = blendCorners(p[0], p[1], p[row], p[row + 1], p[slice], p[slice + 1], p[slice + row],
                                       p[slice + row + 1], fx[dx], fy[dy], fz[dz]);
        }
    return;
  }
  // Common case: one 4x4x4 block with equal fractions. The partial blends along x and y are shared
  // between neighbours; each value is still formed by exactly the operations of blendCorners.
  const float gx = 1.0f - fx[1], gy = 1.0f - fy[1], gz = 1.0f - fz[1];
  const float ax = fx[1], ay = fy[1], az = fz[1];
  const int16_t* base = volume + ix[0] + row * iy[0] + slice * iz[0];
  float alongX[4][4][3];
  for (int bz = 0; bz < 4; ++bz)
    for (int by = 0; by < 4; ++by) {
      const int16_t* p = base + slice * bz + row * by;
      const float v0 = p[0], v1 = p[1], v2 = p[2], v3 = p[3];
      alongX[bz][by][0] = v0 * gx + v1 * ax;
      alongX[bz][by][1] = v1 * gx + v2 * ax;
      alongX[bz][by][2] = v2 * gx + v3 * ax;
    }
  float alongY[4][3][3];
  for (int bz = 0; bz < 4; ++bz)
    for (int dy = 0; dy < 3; ++dy)
      for (int dx = 0; dx < 3; ++dx) alongY[bz][dy][dx] = alongX[bz][dy][dx] * gy + alongX[bz][dy + 1][dx] * ay;
  for (int dz = 0; dz < 3; ++dz)
    for (int dy = 0; dy < 3; ++dy)
      for (int dx = 0; dx < 3; ++dx) t[dz][dy][dx] = alongY[dz][dy][dx] * gz + alongY[dz + 1][dy][dx] * az;
}

// Central-difference gradient over the 3x3 faces of the neighbourhood, turned into view space: (nh, nv, nd)
// and its squared length q. Each face sum is accumulated in the order dz, dy, dx of the neighbourhood.
// Value is float, or a vector of floats holding one neighbourhood per lane.
template <typename Value>
inline void normalOfNeighbourhood(const Value (&t)[3][3][3], const ViewRotation& rotation, Value& nh, Value& nv,
                                  Value& nd, Value& q) {
  Value sxMinus{}, sxPlus{}, syMinus{}, syPlus{}, szMinus{}, szPlus{};
  for (int dz = 0; dz < 3; ++dz)
    for (int dy = 0; dy < 3; ++dy)
      for (int dx = 0; dx < 3; ++dx) {
        const Value value = t[dz][dy][dx];
        if (dx == 0) sxMinus += value;
        if (dx == 2) sxPlus += value;
        if (dy == 0) syMinus += value;
        if (dy == 2) syPlus += value;
        if (dz == 0) szMinus += value;
        if (dz == 2) szPlus += value;
      }
  const float ninth = 1.0f / 9.0f;
  // The y difference runs the other way round than x and z.
  const Value gx = (sxMinus - sxPlus) * ninth;
  const Value gy = (syPlus - syMinus) * ninth;
  const Value gz = (szMinus - szPlus) * ninth;
  const ViewRotation& r = rotation;
  const Value a = gz * r.c3 - gx * r.s3;
  const Value b = gz * r.s3 + gx * r.c3;
  nv = a * r.c2 - gy * r.s2;
  const Value d = a * r.s2 + gy * r.c2;
  nh = d * r.s1 + b * r.c1;
  nd = d * r.c1 - b * r.s1;
  q = nh * nh + nv * nv + nd * nd;
}

inline ViewNormal viewNormal(const float (&t)[3][3][3], const ViewRotation& rotation) {
  ViewNormal n;
  normalOfNeighbourhood(t, rotation, n.nh, n.nv, n.nd, n.q);
  return n;
}

// |cos| of the angle between the normal and a light direction.
inline float lightCosine(const ViewNormal& n, const LightSlopes& light, float normalLength) {
  return std::fabs(n.nh * light.h + n.nv * light.l + n.nd) / (light.length * normalLength);
}

// Diffuse cosine against `diffuseLight` and specular cosine against the halfway direction `halfway`,
// or no surface.
inline SurfaceLight gradshade(const int16_t* volume, int32_t nx, int32_t ny, float x, float y, float z,
                              const ViewRotation& rotation, const LightSlopes& diffuseLight,
                              const LightSlopes& halfway) {
  float t[3][3][3];
  gatherNeighbourhood(volume, nx, ny, x, y, z, t);
  const ViewNormal n = viewNormal(t, rotation);
  if (n.q <= kNoSurfaceLimit) return {false, 0.0f, 0.0f};
  const float normalLength = std::sqrt(n.q);
  return {true, lightCosine(n, diffuseLight, normalLength), lightCosine(n, halfway, normalLength)};
}

}  // namespace lumra
