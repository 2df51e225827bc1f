#include "volume_cut.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "kestrave/worker_fan_out.h"
#include "large_buffer.h"
#include "trilinear.h"
#include "view_rotation.h"

namespace lumra {
namespace {

constexpr int kMapRows = 768;  // rows of the depth map, v = row - 384
constexpr int kMapRowCentre = 384;
constexpr int kMapSlabs = 7;  // depths n - 3 .. n + 3
constexpr int kCutWorkers = 4;

// The resampled slabs around the cut depth; exists only during a cut3dexec call.
LargeBuffer<float> cutDepthMap;

// Frees the depth map when the call ends, however it ends.
struct DepthMapRelease {
  ~DepthMapRelease() { cutDepthMap.reset(); }
};

// View coordinates of volume samples, each from the inverse of the view rotation. The per-row and
// per-column products are the ones the direct formula forms, taken once.
class SampleToView {
 public:
  struct Row {
    float zSin3, zCos3, yCos2, ySin2;
  };

  SampleToView(const ViewRotation& rotation, int32_t nx, int32_t ny, int32_t nz)
      : r_(rotation), halfY_(ny * 0.5f), halfZ_(nz * 0.5f), xCos3_(nx), xSin3_(nx) {
    const float halfX = nx * 0.5f;
    for (int x = 0; x < nx; ++x) {
      const float xc = static_cast<float>(x) - halfX;
      xCos3_[x] = xc * r_.c3;
      xSin3_[x] = xc * r_.s3;
    }
  }

  Row row(int y, int z) const {
    const float yc = static_cast<float>(y) - halfY_;
    const float zc = static_cast<float>(z) - halfZ_;
    return {zc * r_.s3, zc * r_.c3, yc * r_.c2, yc * r_.s2};
  }

  // P = xc c3 - zc s3, W' = xc s3 + zc c3; M = yc c2 - W' s2, v = yc s2 + W' c2; u = P c1 - M s1,
  // i = P s1 + M c1.
  void at(const Row& row, int x, float& u, float& v, float& i) const {
    const float p = xCos3_[x] - row.zSin3;
    const float w = xSin3_[x] + row.zCos3;
    const float m = row.yCos2 - w * r_.s2;
    v = row.ySin2 + w * r_.c2;
    u = p * r_.c1 - m * r_.s1;
    i = p * r_.s1 + m * r_.c1;
  }

 private:
  ViewRotation r_;
  float halfY_, halfZ_;
  std::vector<float> xCos3_, xSin3_;
};

// floor(p) (truncation) lies in 0 .. limit - 1.
inline bool cellInside(float p, int32_t limit) {
  return p > -1.0f && p < static_cast<float>(limit);
}

// Rows rowBegin .. rowEnd - 1 of every slab q (depth n - 3 + q): the volume resampled on the view plane, blended
// towards air in front. The air slabs (weight 0) are -1000 wherever the plane is inside, whatever the sample
// there: 0 * s - 1000. A row of all slabs is formed before the next row, since neighbouring planes read the
// same stretch of the volume.
void buildDepthMapRows(float* map, const int16_t* volume, int32_t nx, int32_t ny, int32_t nz,
                       const ViewRotation& rotation, int32_t depth, int rowBegin, int rowEnd) {
  const float halfX = nx * 0.5f, halfY = ny * 0.5f, halfZ = nz * 0.5f;
  for (int r = rowBegin; r < rowEnd; ++r) {
    const float v = static_cast<float>(r - kMapRowCentre);
    for (int q = 0; q < kMapSlabs; ++q) {
      const float weight = q <= 2 ? 0.0f : (q == 3 ? 0.5f : 1.0f);
      const float d = static_cast<float>(depth - 3 + q);
      float* out = map + static_cast<size_t>(nx) * (r + static_cast<size_t>(kMapRows) * q);
      for (int c = 0; c < nx; ++c) {
        const Point3 p = rotation.map(static_cast<float>(c) - halfX, v, d, halfX, halfY, halfZ);
        if (!(cellInside(p.x, nx - 1) && cellInside(p.y, ny - 1) && cellInside(p.z, nz - 1))) continue;
        if (q <= 2) {
          out[c] = -1000.0f;
          continue;
        }
        const float s = trilin16(volume, nx, ny, p.x, p.y, p.z);
        out[c] = weight * s - (1.0f - weight) * 1000.0f;
      }
    }
  }
}

// Trilinear lookup in the depth map; the caller keeps every index inside.
inline float trilinf(const float* map, int32_t width, int32_t height, float x, float y, float z) {
  const int ix = static_cast<int>(x), iy = static_cast<int>(y), iz = static_cast<int>(z);
  const float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy), fz = z - static_cast<float>(iz);
  const ptrdiff_t row = width;
  const ptrdiff_t slab = static_cast<ptrdiff_t>(width) * height;
  const float* p = map + ix + row * iy + slab * iz;
  return blendCorners(p[0], p[1], p[row], p[row + 1], p[slab], p[slab + 1], p[slab + row], p[slab + row + 1], fx, fy,
                      fz);
}

// A row of the depth cut in three parts: samples clearly in front of the cut (air), samples clearly behind the
// fading slabs (kept), and the stretch between, where the exact formula decides. t(x) = tAtZero + perX x is the
// depth past the cut's front in double precision; it is monotone in x, so each part is one interval.
struct RowStretches {
  int frontBegin = 0, frontEnd = 0;  // t(x) <= inFront
  int exactBegin = 0, exactEnd = 0;  // neither
};

// The first x in [0, count) for which goesOver(x) holds, given that it holds from some x onwards; `guess` is a
// first estimate (any value).
template <typename Predicate>
int firstFrom(double guess, int count, const Predicate& goesOver) {
  int x = guess <= 0.0 ? 0 : guess >= count ? count : static_cast<int>(guess);
  while (x > 0 && goesOver(x - 1)) --x;
  while (x < count && !goesOver(x)) ++x;
  return x;
}

RowStretches rowStretches(double tAtZero, double perX, int nx, double inFront, double behind) {
  const auto t = [&](int x) { return tAtZero + perX * x; };
  RowStretches stretches;
  if (perX > 0.0) {  // in front, between, behind
    const int firstPastFront = firstFrom((inFront - tAtZero) / perX, nx, [&](int x) { return t(x) > inFront; });
    const int firstBehind = firstFrom((behind - tAtZero) / perX, nx, [&](int x) { return t(x) >= behind; });
    stretches.frontEnd = firstPastFront;
    stretches.exactBegin = firstPastFront;
    stretches.exactEnd = std::max(firstPastFront, firstBehind);
  } else if (perX < 0.0) {  // behind, between, in front
    const int firstBeforeBehind = firstFrom((behind - tAtZero) / perX, nx, [&](int x) { return t(x) < behind; });
    const int firstInFront = firstFrom((inFront - tAtZero) / perX, nx, [&](int x) { return t(x) <= inFront; });
    stretches.frontBegin = firstInFront;
    stretches.frontEnd = nx;
    stretches.exactBegin = firstBeforeBehind;
    stretches.exactEnd = std::max(firstBeforeBehind, firstInFront);
  } else if (tAtZero <= inFront) {
    stretches.frontEnd = nx;
  } else if (tAtZero < behind) {
    stretches.exactEnd = nx;
  }
  return stretches;
}

// Rounded half up, truncated toward zero, stored as a 16-bit value.
inline int16_t roundedSample(float value) {
  const float shifted = value + 0.5f;
  if (!(shifted > -2147483648.0f && shifted < 2147483648.0f)) return kAir;
  return static_cast<int16_t>(static_cast<int>(shifted));
}

}  // namespace

void cutRectangle(int16_t* volume, int32_t nx, int32_t ny, int32_t nz, float a1, float a2, float a3, float uMin,
                  float vMin, float uMax, float vMax) {
  if (nx <= 0 || ny <= 0 || nz <= 0) return;
  const SampleToView view(ViewRotation(a1, a2, a3), nx, ny, nz);
  for (int z = 0; z < nz; ++z)
    for (int y = 0; y < ny; ++y) {
      const SampleToView::Row line = view.row(y, z);
      int16_t* row = volume + static_cast<size_t>(nx) * (y + static_cast<size_t>(ny) * z);
      for (int x = 0; x < nx; ++x) {
        float u, v, i;
        view.at(line, x, u, v, i);
        if (uMin <= u && u <= uMax && vMin <= v && v <= vMax) row[x] = kAir;
      }
    }
}

void cutAtDepth(int16_t* volume, int32_t nx, int32_t ny, int32_t nz, float a1, float a2, float a3, int32_t depth) {
  if (nx <= 0 || ny <= 0 || nz <= 0) return;
  const size_t mapCount = static_cast<size_t>(nx) * kMapRows * kMapSlabs;
  const DepthMapRelease release;
  cutDepthMap = allocateLarge<float>(mapCount);
  if (!cutDepthMap) return;
  std::fill_n(cutDepthMap.get(), mapCount, 0.0f);
  const ViewRotation rotation(a1, a2, a3);
  // The map is complete before the volume changes: its workers are joined first.
  const int mapBand = (kMapRows + kCutWorkers - 1) / kCutWorkers;
  kestrave::fanOut(kCutWorkers, [&](int worker) {
    const int rowBegin = worker * mapBand, rowEnd = std::min(kMapRows, rowBegin + mapBand);
    buildDepthMapRows(cutDepthMap.get(), volume, nx, ny, nz, rotation, depth, rowBegin, rowEnd);
  });

  const float* map = cutDepthMap.get();
  const float front = static_cast<float>(depth - 3);
  const float halfX = nx * 0.5f, halfY = ny * 0.5f, halfZ = nz * 0.5f;
  const SampleToView view(rotation, nx, ny, nz);
  // In exact arithmetic the depth is affine along a row: i = xc (c3 s1 - s3 s2 c1) + yc c2 c1 - zc (s3 s1 + c3 s2 c1)
  // with xc = x - nx/2 and so on. The float path differs from it by roundings far below the slack, so a run
  // whose exact t lies clearly on one side of a limit gets the same verdict from the float path everywhere.
  const double c1 = rotation.c1, s1 = rotation.s1, c2 = rotation.c2, s2 = rotation.s2, c3 = rotation.c3,
               s3 = rotation.s3;
  const double perX = c3 * s1 - s3 * s2 * c1, perY = c2 * c1, perZ = -(s3 * s1 + c3 * s2 * c1);
  const double slack = 0.01 + 1e-5 * (double(nx) + ny + nz + std::fabs(double(front)));
  const int band = ny / kCutWorkers;
  const double inFront = -1.0 - slack, behind = 6.0 + slack;
  kestrave::fanOut(kCutWorkers, [&](int worker) {
    const int yBegin = worker * band;
    const int yEnd = worker == kCutWorkers - 1 ? ny : yBegin + band;
    for (int z = 0; z < nz; ++z)
      for (int y = yBegin; y < yEnd; ++y) {
        int16_t* row = volume + static_cast<size_t>(nx) * (y + static_cast<size_t>(ny) * z);
        // t = i - (n - 3) at x = 0 and per sample along the row. Samples clearly in front of the cut become air,
        // those clearly behind the slabs stay; the float formula decides only for the stretch in between.
        const double tAtZero = -double(halfX) * perX + (double(y) - halfY) * perY + (double(z) - halfZ) * perZ -
                               double(front);
        const RowStretches stretches = rowStretches(tAtZero, perX, nx, inFront, behind);
        std::fill(row + stretches.frontBegin, row + stretches.frontEnd, kAir);
        if (stretches.exactBegin >= stretches.exactEnd) continue;
        const SampleToView::Row line = view.row(y, z);
        for (int x = stretches.exactBegin; x < stretches.exactEnd; ++x) {
          float u, v, i;
          view.at(line, x, u, v, i);
          const float t = i - front;
          if (t <= -1.0f) {  // floor(t) < 0: in front of the cut
            row[x] = kAir;
          } else if (t < 6.0f) {  // floor(t) 0 .. 5: the fading slabs
            const float mc = u + halfX;
            const float mr = v + static_cast<float>(kMapRowCentre);
            if (cellInside(mc, nx - 1) && cellInside(mr, kMapRows - 1))
              row[x] = roundedSample(trilinf(map, nx, kMapRows, mc, mr, t));
          }
        }
      }
  });
}

void restoreVolume(int16_t* dst, const int16_t* src, int32_t nx, int32_t ny, int32_t nz) {
  if (nx <= 0 || ny <= 0 || nz <= 0) return;
  std::memmove(dst, src, static_cast<size_t>(nx) * ny * nz * sizeof(int16_t));
}

}  // namespace lumra
