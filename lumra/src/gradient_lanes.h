#pragma once
// gradshade for several sample positions at once, one position per vector lane. Each lane performs the
// operations of the single-position form in the same order, so every answer is identical to it.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "gradient_shading.h"
#include "vector_lanes.h"
#include "view_rotation.h"

namespace lumra {

constexpr int kShadeLanes = lanes::kCount;

// The lights' answers for up to kShadeLanes positions.
struct SurfaceLights {
  bool surface[kShadeLanes];
  float diffuse[kShadeLanes];
  float specular[kShadeLanes];
};

// Asks for the rows of the 4x4x4 block that viewNormalLanes will read for a position at least one step inside the
// volume, so that a lane waiting for the others has its block on the way to the cache.
inline void prefetchNeighbourhood(const int16_t* volume, int32_t nx, int32_t ny, float x, float y, float z) {
  const ptrdiff_t row = nx;
  const ptrdiff_t slice = static_cast<ptrdiff_t>(nx) * ny;
  const int16_t* base =
      volume + static_cast<int>(x - 1.0f) + row * static_cast<int>(y - 1.0f) + slice * static_cast<int>(z - 1.0f);
  for (int bz = 0; bz < 4; ++bz)
    for (int by = 0; by < 4; ++by) __builtin_prefetch(base + slice * bz + row * by);
}

// View-space normals of up to kShadeLanes positions, one per lane.
struct NormalLanes {
  lanes::Floats nh, nv, nd, q;
};

// viewNormal(gatherNeighbourhood(...)) at positions xs, ys, zs of `count` samples (1 .. kShadeLanes), each at
// least one step inside the volume. Lanes whose three neighbouring positions do not share one 4x4x4 block take
// the single-position functions; spare lanes repeat the first position.
// With kWholeSamplesLikely (views along the axes), a call whose lanes all lie on whole samples reads the values
// straight from the block.
template <bool kWholeSamplesLikely = false>
inline void viewNormalLanes(const int16_t* volume, int32_t nx, int32_t ny, const float* xs, const float* ys,
                            const float* zs, int count, const ViewRotation& rotation, NormalLanes& normal) {
  using lanes::Floats;
  const ptrdiff_t row = nx;
  const ptrdiff_t slice = static_cast<ptrdiff_t>(nx) * ny;
  // Spare lanes repeat the first position.
  alignas(32) float positions[3][kShadeLanes];
  for (int lane = 0; lane < kShadeLanes; ++lane) {
    const int source = lane < count ? lane : 0;
    positions[0][lane] = xs[source];
    positions[1][lane] = ys[source];
    positions[2][lane] = zs[source];
  }
  // NeighbourhoodCells, lane by lane: integer parts and fractions of p - 1, p, p + 1 on each axis.
  Floats axis[3];
  lanes::Ints whole[3][3];
  Floats fraction[3][3];
  for (int a = 0; a < 3; ++a) {
    lanes::load(axis[a], positions[a]);
    for (int d = 0; d < 3; ++d) {
      const Floats p = axis[a] + static_cast<float>(d - 1);
      whole[a][d] = __builtin_convertvector(p, lanes::Ints);
      fraction[a][d] = p - __builtin_convertvector(whole[a][d], Floats);
    }
  }
  lanes::Ints oneBlock = lanes::Ints{} - 1;  // all lanes true
  for (int a = 0; a < 3; ++a)
    oneBlock &= (whole[a][0] + 1 == whole[a][1]) & (whole[a][1] + 1 == whole[a][2]) &
                (fraction[a][0] == fraction[a][1]) & (fraction[a][1] == fraction[a][2]);
  // Per lane, the corner of its 4x4x4 block. x - 1 is exact for positions of at least 1, so the block starting
  // there lies inside the volume even for an irregular lane (whose values are replaced below).
  const int16_t* corner[kShadeLanes];
  for (int lane = 0; lane < kShadeLanes; ++lane)
    corner[lane] = volume + whole[0][0][lane] + row * whole[1][0][lane] + slice * whole[2][0][lane];
  Floats t[3][3][3];
  if (kWholeSamplesLikely) {
    // Every lane on a whole sample: blending with weights 1 and 0 returns a corner exactly (x * 1 + y * 0 == x
    // for the finite sample values), so each value is a sample of the block itself (and each lane is regular):
    // its first three rows and layers.
    const lanes::Ints whole = (fraction[0][1] == 0.0f) & (fraction[1][1] == 0.0f) & (fraction[2][1] == 0.0f);
    bool allWhole = true;
    for (int lane = 0; lane < kShadeLanes; ++lane) allWhole = allWhole && whole[lane] != 0;
    if (allWhole) {
      for (int dz = 0; dz < 3; ++dz)
        for (int dy = 0; dy < 3; ++dy) {
          Floats fourth;
          lanes::loadRows(corner, slice * dz + row * dy, t[dz][dy][0], t[dz][dy][1], t[dz][dy][2], fourth);
        }
      normalOfNeighbourhood(t, rotation, normal.nh, normal.nv, normal.nd, normal.q);
      return;
    }
  }
  // The shared partial blends of gatherNeighbourhood, lane by lane.
  const Floats ax = fraction[0][1], ay = fraction[1][1], az = fraction[2][1];
  const Floats one = Floats{} + 1.0f;
  const Floats gx = one - ax, gy = one - ay, gz = one - az;
  Floats alongX[4][4][3];
  for (int bz = 0; bz < 4; ++bz)
    for (int by = 0; by < 4; ++by) {
      Floats v0, v1, v2, v3;
      lanes::loadRows(corner, slice * bz + row * by, v0, v1, v2, v3);
      alongX[bz][by][0] = v0 * gx + v1 * ax;
      alongX[bz][by][1] = v1 * gx + v2 * ax;
      alongX[bz][by][2] = v2 * gx + v3 * ax;
    }
  Floats alongY[4][3][3];
  for (int bz = 0; bz < 4; ++bz)
    for (int dy = 0; dy < 3; ++dy)
      for (int dx = 0; dx < 3; ++dx) alongY[bz][dy][dx] = alongX[bz][dy][dx] * gy + alongX[bz][dy + 1][dx] * ay;
  for (int dz = 0; dz < 3; ++dz)
    for (int dy = 0; dy < 3; ++dy)
      for (int dx = 0; dx < 3; ++dx) t[dz][dy][dx] = alongY[dz][dy][dx] * gz + alongY[dz + 1][dy][dx] * az;
  normalOfNeighbourhood(t, rotation, normal.nh, normal.nv, normal.nd, normal.q);
  for (int lane = 0; lane < count; ++lane) {
    if (oneBlock[lane]) continue;
    float t[3][3][3];
    gatherNeighbourhood(volume, nx, ny, xs[lane], ys[lane], zs[lane], t);
    const ViewNormal n = viewNormal(t, rotation);
    normal.nh[lane] = n.nh;
    normal.nv[lane] = n.nv;
    normal.nd[lane] = n.nd;
    normal.q[lane] = n.q;
  }
}

// sqrt(q) of every lane.
inline void normalLengths(const NormalLanes& normal, lanes::Floats& length) {
  for (int lane = 0; lane < kShadeLanes; ++lane) length[lane] = std::sqrt(normal.q[lane]);
}

// lightCosine of every lane (the absolute value taken after the division, which is the same for a positive divisor).
inline void lightCosines(const NormalLanes& n, const LightSlopes& light, const lanes::Floats& normalLength,
                         lanes::Floats& cosine) {
  const lanes::Floats quotient = (n.nh * light.h + n.nv * light.l + n.nd) / (light.length * normalLength);
  for (int lane = 0; lane < kShadeLanes; ++lane) cosine[lane] = std::fabs(quotient[lane]);
}

// gradshade at up to kShadeLanes positions (see viewNormalLanes).
template <bool kWholeSamplesLikely = false>
inline void gradshadeLanes(const int16_t* volume, int32_t nx, int32_t ny, const float* xs, const float* ys,
                           const float* zs, int count, const ViewRotation& rotation, const LightSlopes& diffuseLight,
                           const LightSlopes& halfway, SurfaceLights& out) {
  NormalLanes normal;
  viewNormalLanes<kWholeSamplesLikely>(volume, nx, ny, xs, ys, zs, count, rotation, normal);
  lanes::Floats length, diffuse, specular;
  normalLengths(normal, length);
  lightCosines(normal, diffuseLight, length, diffuse);
  lightCosines(normal, halfway, length, specular);
  for (int lane = 0; lane < count; ++lane) {
    out.surface[lane] = !(normal.q[lane] <= kNoSurfaceLimit);
    out.diffuse[lane] = diffuse[lane];
    out.specular[lane] = specular[lane];
  }
}

}  // namespace lumra
