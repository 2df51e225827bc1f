#include "projection_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <new>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "kestrave/worker_fan_out.h"
#include "ray_caster.h"
#include "trilinear.h"
#include "view_rotation.h"

namespace lumra {
namespace {

// The blend at p reads samples floor(p) and floor(p) + 1.
inline bool insideForBlend(float p, int32_t n) { return p >= 0.0f && p < static_cast<float>(n - 1); }

// Value at a position inside the volume; on a whole sample the blend returns that sample exactly, so it is read.
inline float valueAt(const int16_t* volume, int32_t nx, int32_t ny, const Point3& p) {
  const int ix = static_cast<int>(p.x), iy = static_cast<int>(p.y), iz = static_cast<int>(p.z);
  if (p.x == static_cast<float>(ix) && p.y == static_cast<float>(iy) && p.z == static_cast<float>(iz))
    return volume[ix + static_cast<ptrdiff_t>(nx) * (iy + static_cast<ptrdiff_t>(ny) * iz)];
  return trilin16(volume, nx, ny, p.x, p.y, p.z);
}

// The nearest CT number, halves away from zero.
inline int16_t rounded(double value) {
  const double clamped = std::min(32767.0, std::max(-32768.0, value));
  return static_cast<int16_t>(std::lround(clamped));
}

// Greatest and least sample of every brick of 8^3 blend cells, the far neighbours included, so no blend inside
// a brick leaves [least, greatest] by more than its few roundings. A ray of a maximum projection passes over
// the cells of a brick whose greatest sample its best value already reaches (the minimum likewise): such a cell
// could raise the best only when the best lies within those roundings above the bound, a whole number, and both
// then round to that bound.
class BrickBounds {
 public:
  static constexpr int kShift = 3;
  static constexpr int kSide = 1 << kShift;

  // False when the memory is not available; the caller then reads every sample.
  bool build(const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, int workers) {
    if (nx < 2 || ny < 2 || nz < 2) return false;
    bricksX_ = ((nx - 2) >> kShift) + 1;
    bricksY_ = ((ny - 2) >> kShift) + 1;
    bricksZ_ = ((nz - 2) >> kShift) + 1;
    const size_t count = static_cast<size_t>(bricksX_) * bricksY_ * bricksZ_;
    greatest_.reset(new (std::nothrow) int16_t[count]);
    least_.reset(new (std::nothrow) int16_t[count]);
    if (!greatest_ || !least_) return false;
    kestrave::fanOutChunks(workers, bricksZ_, 1, [&](int begin, int end) {
      for (int bz = begin; bz < end; ++bz) boundSlab(volume, nx, ny, nz, bz);
    });
    return true;
  }

  size_t brickOf(const Point3& p) const {
    const int bx = static_cast<int>(p.x) >> kShift, by = static_cast<int>(p.y) >> kShift,
              bz = static_cast<int>(p.z) >> kShift;
    return static_cast<size_t>(bx) + static_cast<size_t>(bricksX_) * (by + static_cast<size_t>(bricksY_) * bz);
  }
  float greatest(size_t brick) const { return greatest_[brick]; }
  float least(size_t brick) const { return least_[brick]; }

 private:
  // Bricks of one layer bz: samples z in [8 bz, 8 bz + 8] within the volume, likewise along y and x.
  void boundSlab(const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, int bz) {
    int16_t* greatest = greatest_.get() + static_cast<size_t>(bz) * bricksX_ * bricksY_;
    int16_t* least = least_.get() + static_cast<size_t>(bz) * bricksX_ * bricksY_;
    std::fill(greatest, greatest + static_cast<size_t>(bricksX_) * bricksY_, std::numeric_limits<int16_t>::min());
    std::fill(least, least + static_cast<size_t>(bricksX_) * bricksY_, std::numeric_limits<int16_t>::max());
    const int zEnd = std::min(bz * kSide + kSide, nz - 1);
    for (int z = bz * kSide; z <= zEnd; ++z)
      for (int y = 0; y < ny; ++y) {
        const int16_t* row = volume + static_cast<ptrdiff_t>(nx) * (y + static_cast<ptrdiff_t>(ny) * z);
        // Sample row y belongs to brick y / 8, and also to the brick before when it starts one.
        const int byFirst = (y % kSide == 0 && y > 0) ? y / kSide - 1 : y / kSide;
        const int byLast = std::min(y / kSide, bricksY_ - 1);
        for (int bx = 0; bx < bricksX_; ++bx) {
          const int xEnd = std::min(bx * kSide + kSide, nx - 1);
          int16_t high = row[bx * kSide], low = high;
          for (int x = bx * kSide + 1; x <= xEnd; ++x) {
            high = std::max(high, row[x]);
            low = std::min(low, row[x]);
          }
          for (int by = byFirst; by <= byLast; ++by) {
            const size_t brick = static_cast<size_t>(by) * bricksX_ + bx;
            greatest[brick] = std::max(greatest[brick], high);
            least[brick] = std::min(least[brick], low);
          }
        }
      }
  }

  int bricksX_ = 0, bricksY_ = 0, bricksZ_ = 0;
  std::unique_ptr<int16_t[]> greatest_, least_;
};

struct ProjectionFrame {
  ProjectionArguments arguments;
  RenderFrame geometry;
  float zoom, panH, panV;
  int firstDepth, endDepth;  // the slab's integer depths [firstDepth, endDepth)
  const BrickBounds* bricks = nullptr;
  bool lanes = false;  // the tiles walk eight rays at a time (walkTileLanes)
  int tileColumns = 0;  // rays of a tile, at most kTileColumns
  // Steps per unit of position along each axis (|1 / advance|, infinite where the ray does not move along it).
  double stepsPerUnit[3] = {0.0, 0.0, 0.0};
  bool rising[3] = {true, true, true};

  // The steps after the one at p whose positions certainly stay in p's brick: the ray's positions are affine in
  // the step up to roundings far below the margin of a hundredth of a sample kept from the brick's faces.
  int stepsWithinBrick(const Point3& p) const {
    const float position[3] = {p.x, p.y, p.z};
    double steps = 1e9;
    for (int a = 0; a < 3; ++a) {
      const int start = (static_cast<int>(position[a]) >> BrickBounds::kShift) << BrickBounds::kShift;
      const double ahead = rising[a] ? start + BrickBounds::kSide - double(position[a]) : double(position[a]) - start;
      const double behind = BrickBounds::kSide - ahead;
      if (ahead < 0.01 || behind < 0.01) return 0;  // so near a face that rounding might cross it
      if (stepsPerUnit[a] == std::numeric_limits<double>::infinity()) continue;
      steps = std::min(steps, (ahead - 0.01) * stepsPerUnit[a]);
    }
    return steps > 0.0 ? static_cast<int>(steps) : 0;
  }
};

// Which turns the view has, so that a plain view pays for none of the others' arithmetic (the shorter maps give
// exactly ViewRotation::map's results).
enum class Turn { kAny, kNoRoll, kNone };

template <Turn kTurn>
inline Point3 positionAt(const RenderFrame& f, float u, float v, float depth) {
  if (kTurn == Turn::kNone) return {u + f.halfX, depth + f.halfY, v + f.halfZ};
  if (kTurn == Turn::kNoRoll) return f.rotation.mapWithoutRoll(u, v, depth, f.halfX, f.halfY, f.halfZ);
  return f.rotation.map(u, v, depth, f.halfX, f.halfY, f.halfZ);
}

inline bool inside(const RenderFrame& f, const Point3& p) {
  return insideForBlend(p.x, f.nx) && insideForBlend(p.y, f.ny) && insideForBlend(p.z, f.nz);
}

// What one ray has gathered so far.
struct RayState {
  float u, v;
  int first, end;  // its steps that may count (clipped to the volume)
  int next;        // the next step it takes (later than step + 1 after passing over a brick)
  float best;
  double sum;
  int count;
};

// A sample at `step`; a maximum or minimum ray whose best value the sample's brick cannot pass also passes over
// the rest of the brick.
template <ProjectionMode kMode>
inline void takeSample(const ProjectionFrame& pf, const Point3& p, int step, RayState& ray) {
  const RenderFrame& f = pf.geometry;
  ++ray.count;
  if (kMode == ProjectionMode::kMaximum) {
    if (pf.bricks && pf.bricks->greatest(pf.bricks->brickOf(p)) <= ray.best) {
      ray.next = step + 1 + pf.stepsWithinBrick(p);
      return;
    }
    ray.best = std::max(ray.best, valueAt(f.volume, f.nx, f.ny, p));
  } else if (kMode == ProjectionMode::kMinimum) {
    if (pf.bricks && pf.bricks->least(pf.bricks->brickOf(p)) >= ray.best) {
      ray.next = step + 1 + pf.stepsWithinBrick(p);
      return;
    }
    ray.best = std::min(ray.best, valueAt(f.volume, f.nx, f.ny, p));
  } else {
    ray.sum += valueAt(f.volume, f.nx, f.ny, p);
  }
}

template <ProjectionMode kMode>
inline int16_t result(const RayState& ray) {
  if (ray.count == 0) return kNoSample;
  return kMode == ProjectionMode::kAverage ? rounded(ray.sum / ray.count) : rounded(ray.best);
}

// A tile of rays walks the slab together, one depth after the other: the samples of neighbouring rays at one
// depth share cache lines, and the next depth's lie beside them. Each ray still takes its samples in order of
// depth, so sums are formed as ray by ray. Views along the slices' rows read whole rows per depth in a wide tile;
// other views keep a narrow tile's few lines in the nearest cache while the rays walk along them.
constexpr int kTileColumns = 512;
constexpr int kNarrowTileColumns = 32;

#if defined(__x86_64__) && defined(__GNUC__)
#define LUMRA_PROJECTION_LANES 1

// The first and second 16-bit sample of each 32-bit word, as floats (exact).
__attribute__((target("avx2"))) inline __m256 lowHalves(__m256i words) {
  return _mm256_cvtepi32_ps(_mm256_srai_epi32(_mm256_slli_epi32(words, 16), 16));
}
__attribute__((target("avx2"))) inline __m256 highHalves(__m256i words) {
  return _mm256_cvtepi32_ps(_mm256_srai_epi32(words, 16));
}

// The steps of a tile's rays, eight rays at a time in 256-bit lanes: each lane does the scalar path's single
// precision operations in the same order (a blend of zero weight reads its corner exactly, so whole positions need
// no test), and the average's double sums take the samples in the same order, so every result is the same.
template <ProjectionMode kMode, Turn kTurn>
__attribute__((target("avx2"))) void walkTileLanes(const ProjectionFrame& pf, RayState* rays, int count,
                                                     int stepBegin, int stepEnd) {
  const RenderFrame& f = pf.geometry;
  constexpr int kLanes = 8;
  const int padded = (count + kLanes - 1) / kLanes * kLanes;
  alignas(32) float us[kTileColumns], vs[kTileColumns], best[kTileColumns];
  alignas(32) int32_t ends[kTileColumns], nexts[kTileColumns], taken[kTileColumns];
  alignas(32) double sums[kTileColumns];
  for (int k = 0; k < padded; ++k) {
    const bool real = k < count;
    us[k] = real ? rays[k].u : 0.0f;
    vs[k] = real ? rays[k].v : 0.0f;
    best[k] = real ? rays[k].best : 0.0f;
    ends[k] = real ? rays[k].end : std::numeric_limits<int32_t>::min();  // never active
    nexts[k] = real ? rays[k].next : std::numeric_limits<int32_t>::max();
    taken[k] = real ? rays[k].count : 0;
    sums[k] = real ? rays[k].sum : 0.0;
  }
  const ViewRotation& r = f.rotation;
  const __m256 c1 = _mm256_set1_ps(r.c1), s1 = _mm256_set1_ps(r.s1), c2 = _mm256_set1_ps(r.c2),
               s2 = _mm256_set1_ps(r.s2), c3 = _mm256_set1_ps(r.c3), s3 = _mm256_set1_ps(r.s3);
  const __m256 halfX = _mm256_set1_ps(f.halfX), halfY = _mm256_set1_ps(f.halfY), halfZ = _mm256_set1_ps(f.halfZ);
  const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
  const __m256 limitX = _mm256_set1_ps(static_cast<float>(f.nx - 1)),
               limitY = _mm256_set1_ps(static_cast<float>(f.ny - 1)),
               limitZ = _mm256_set1_ps(static_cast<float>(f.nz - 1));
  const __m256i rowStride = _mm256_set1_epi32(f.nx), sliceRows = _mm256_set1_epi32(f.ny);
  const __m256i sliceStride = _mm256_set1_epi32(f.nx * f.ny);
  const int* volumeWords = reinterpret_cast<const int*>(f.volume);
  for (int step = stepBegin; step < stepEnd; ++step) {
    const __m256 depth = _mm256_set1_ps(static_cast<float>(pf.firstDepth + step));
    const __m256i stepLanes = _mm256_set1_epi32(step);
    for (int k = 0; k < padded; k += kLanes) {
      const __m256i next = _mm256_load_si256(reinterpret_cast<const __m256i*>(nexts + k));
      const __m256i end = _mm256_load_si256(reinterpret_cast<const __m256i*>(ends + k));
      const __m256i active =
          _mm256_andnot_si256(_mm256_cmpgt_epi32(next, stepLanes), _mm256_cmpgt_epi32(end, stepLanes));
      if (_mm256_testz_si256(active, active)) continue;
      const __m256 u = _mm256_load_ps(us + k), v = _mm256_load_ps(vs + k);
      __m256 x, y, z;
      if (kTurn == Turn::kNone) {
        x = _mm256_add_ps(u, halfX);
        y = _mm256_add_ps(depth, halfY);
        z = _mm256_add_ps(v, halfZ);
      } else {
        const __m256 p = _mm256_add_ps(_mm256_mul_ps(u, c1), _mm256_mul_ps(depth, s1));
        const __m256 m = _mm256_sub_ps(_mm256_mul_ps(depth, c1), _mm256_mul_ps(u, s1));
        y = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(m, c2), _mm256_mul_ps(v, s2)), halfY);
        const __m256 w = _mm256_sub_ps(_mm256_mul_ps(v, c2), _mm256_mul_ps(m, s2));
        if (kTurn == Turn::kNoRoll) {
          x = _mm256_add_ps(p, halfX);
          z = _mm256_add_ps(w, halfZ);
        } else {
          x = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(p, c3), _mm256_mul_ps(w, s3)), halfX);
          z = _mm256_add_ps(_mm256_sub_ps(_mm256_mul_ps(w, c3), _mm256_mul_ps(p, s3)), halfZ);
        }
      }
      const __m256 insideLanes = _mm256_and_ps(
          _mm256_and_ps(_mm256_and_ps(_mm256_cmp_ps(x, zero, _CMP_GE_OQ), _mm256_cmp_ps(x, limitX, _CMP_LT_OQ)),
                        _mm256_and_ps(_mm256_cmp_ps(y, zero, _CMP_GE_OQ), _mm256_cmp_ps(y, limitY, _CMP_LT_OQ))),
          _mm256_and_ps(_mm256_cmp_ps(z, zero, _CMP_GE_OQ), _mm256_cmp_ps(z, limitZ, _CMP_LT_OQ)));
      const __m256i mask = _mm256_and_si256(active, _mm256_castps_si256(insideLanes));
      if (_mm256_testz_si256(mask, mask)) continue;
      __m256i* takenLanes = reinterpret_cast<__m256i*>(taken + k);
      _mm256_store_si256(takenLanes, _mm256_sub_epi32(_mm256_load_si256(takenLanes), mask));
      const __m256i ix = _mm256_cvttps_epi32(x), iy = _mm256_cvttps_epi32(y), iz = _mm256_cvttps_epi32(z);
      const __m256 bestLanes = _mm256_load_ps(best + k);
      const __m256 fx = _mm256_sub_ps(x, _mm256_cvtepi32_ps(ix)), fy = _mm256_sub_ps(y, _mm256_cvtepi32_ps(iy)),
                   fz = _mm256_sub_ps(z, _mm256_cvtepi32_ps(iz));
      const __m256i corner =
          _mm256_add_epi32(ix, _mm256_mullo_epi32(rowStride, _mm256_add_epi32(iy, _mm256_mullo_epi32(sliceRows, iz))));
      const __m256i none = _mm256_setzero_si256();
      const __m256i w00 = _mm256_mask_i32gather_epi32(none, volumeWords, corner, mask, 2);
      const __m256i w10 = _mm256_mask_i32gather_epi32(none, volumeWords, _mm256_add_epi32(corner, rowStride), mask, 2);
      const __m256i w01 =
          _mm256_mask_i32gather_epi32(none, volumeWords, _mm256_add_epi32(corner, sliceStride), mask, 2);
      const __m256i w11 = _mm256_mask_i32gather_epi32(
          none, volumeWords, _mm256_add_epi32(corner, _mm256_add_epi32(sliceStride, rowStride)), mask, 2);
      // blendCorners, lane by lane.
      const __m256 gx = _mm256_sub_ps(one, fx), gy = _mm256_sub_ps(one, fy), gz = _mm256_sub_ps(one, fz);
      const __m256 c00 = _mm256_add_ps(_mm256_mul_ps(lowHalves(w00), gx), _mm256_mul_ps(highHalves(w00), fx));
      const __m256 c10 = _mm256_add_ps(_mm256_mul_ps(lowHalves(w10), gx), _mm256_mul_ps(highHalves(w10), fx));
      const __m256 c01 = _mm256_add_ps(_mm256_mul_ps(lowHalves(w01), gx), _mm256_mul_ps(highHalves(w01), fx));
      const __m256 c11 = _mm256_add_ps(_mm256_mul_ps(lowHalves(w11), gx), _mm256_mul_ps(highHalves(w11), fx));
      const __m256 c0 = _mm256_add_ps(_mm256_mul_ps(c00, gy), _mm256_mul_ps(c10, fy));
      const __m256 c1v = _mm256_add_ps(_mm256_mul_ps(c01, gy), _mm256_mul_ps(c11, fy));
      const __m256 value = _mm256_add_ps(_mm256_mul_ps(c0, gz), _mm256_mul_ps(c1v, fz));
      const __m256 taking = _mm256_castsi256_ps(mask);
      if (kMode == ProjectionMode::kMaximum) {
        _mm256_store_ps(best + k, _mm256_blendv_ps(bestLanes, _mm256_max_ps(value, bestLanes), taking));
      } else if (kMode == ProjectionMode::kMinimum) {
        _mm256_store_ps(best + k, _mm256_blendv_ps(bestLanes, _mm256_min_ps(value, bestLanes), taking));
      } else {
        // Lanes not taking a sample add +0.0, which leaves their sums as they are.
        const __m256 added = _mm256_blendv_ps(zero, value, taking);
        _mm256_store_pd(sums + k, _mm256_add_pd(_mm256_load_pd(sums + k), _mm256_cvtps_pd(_mm256_castps256_ps128(added))));
        _mm256_store_pd(sums + k + 4,
                        _mm256_add_pd(_mm256_load_pd(sums + k + 4), _mm256_cvtps_pd(_mm256_extractf128_ps(added, 1))));
      }
    }
  }
  for (int k = 0; k < count; ++k) {
    rays[k].best = best[k];
    rays[k].count = taken[k];
    rays[k].sum = sums[k];
    rays[k].next = nexts[k];
  }
}
#endif

template <ProjectionMode kMode, Turn kTurn>
void castTile(const ProjectionFrame& pf, int rowBegin, int rowEnd, int columnBegin, int columnEnd) {
  const RenderFrame& f = pf.geometry;
  RayState rays[kTileColumns];
  int count = 0, stepBegin = 0, stepEnd = 0;
  for (int row = rowBegin; row < rowEnd; ++row)
    for (int column = columnBegin; column < columnEnd; ++column) {
      RayState& ray = rays[count++];
      pixelToView(f, row, column, pf.zoom, pf.panH, pf.panV, ray.u, ray.v);
      ray.best = kMode == ProjectionMode::kMaximum ? -std::numeric_limits<float>::infinity()
                                                   : std::numeric_limits<float>::infinity();
      ray.sum = 0.0;
      ray.count = 0;
      if (kMode == ProjectionMode::kSection) {
        const Point3 p = positionAt<kTurn>(f, ray.u, ray.v, pf.arguments.centre);
        if (inside(f, p)) {
          ray.count = 1;
          ray.best = valueAt(f.volume, f.nx, f.ny, p);
        }
        continue;
      }
      ray.first = 0;
      ray.end = pf.endDepth - pf.firstDepth;
      clipRaySteps<-1>(f, ray.u, ray.v, pf.firstDepth, 1.0, ray.first, ray.end);
      ray.next = ray.first;
      if (ray.first >= ray.end) continue;
      if (stepBegin >= stepEnd) {
        stepBegin = ray.first;
        stepEnd = ray.end;
      } else {
        stepBegin = std::min(stepBegin, ray.first);
        stepEnd = std::max(stepEnd, ray.end);
      }
    }
#ifdef LUMRA_PROJECTION_LANES
  if (kMode != ProjectionMode::kSection && pf.lanes) {
    walkTileLanes<kMode, kTurn>(pf, rays, count, stepBegin, stepEnd);
    stepEnd = stepBegin;  // walked
  }
#endif
  for (int step = stepBegin; step < stepEnd; ++step) {
    const float depth = static_cast<float>(pf.firstDepth + step);
    for (int k = 0; k < count; ++k) {
      RayState& ray = rays[k];
      if (step < ray.next || step >= ray.end) continue;
      const Point3 p = positionAt<kTurn>(f, ray.u, ray.v, depth);
      if (inside(f, p)) takeSample<kMode>(pf, p, step, ray);
    }
  }
  int k = 0;
  for (int row = rowBegin; row < rowEnd; ++row) {
    int16_t* pixel = pf.arguments.picture + static_cast<ptrdiff_t>(row) * f.width;
    for (int column = columnBegin; column < columnEnd; ++column) pixel[column] = result<kMode>(rays[k++]);
  }
}

template <ProjectionMode kMode, Turn kTurn>
void castRows(const ProjectionFrame& pf, int rowBegin, int rowEnd) {
  for (int row = rowBegin; row < rowEnd; ++row)
    for (int column = 0; column < pf.geometry.width; column += pf.tileColumns)
      castTile<kMode, kTurn>(pf, row, row + 1, column, std::min(pf.geometry.width, column + pf.tileColumns));
}

template <ProjectionMode kMode>
void castAllRows(const ProjectionFrame& pf, int rows) {
  const ViewRotation& r = pf.geometry.rotation;
  const bool noRoll = r.s3 == 0.0f && r.c3 == 1.0f;
  const bool none = noRoll && r.s1 == 0.0f && r.s2 == 0.0f && r.c1 == 1.0f && r.c2 == 1.0f;
  // Rays are independent: small chunks of rows shared among one thread per core even out unequal rows.
  constexpr int kRowsPerChunk = 8;  // castTile's rows
  const int threads = std::min(pf.arguments.workers, kestrave::availableCores());
  kestrave::fanOutChunks(threads, rows, kRowsPerChunk, [&](int rowBegin, int rowEnd) {
    if (none)
      castRows<kMode, Turn::kNone>(pf, rowBegin, rowEnd);
    else if (noRoll)
      castRows<kMode, Turn::kNoRoll>(pf, rowBegin, rowEnd);
    else
      castRows<kMode, Turn::kAny>(pf, rowBegin, rowEnd);
  });
}

// The slab's integer depths: lo <= i <= hi with lo = centre - thickness / 2 and hi = centre + thickness / 2 in
// single precision. Beyond nx + ny + nz from the centre no sample lies inside the volume, so the range stops there.
void slabDepths(const ProjectionArguments& a, int& first, int& end) {
  first = end = 0;
  const float lo = a.centre - a.thickness * 0.5f, hi = a.centre + a.thickness * 0.5f;
  if (!(lo <= hi)) return;  // also a centre or thickness that is not a number
  const double reach = static_cast<double>(a.nx) + a.ny + a.nz;
  const double low = std::max(-reach, std::ceil(static_cast<double>(lo)));
  const double high = std::min(reach, std::floor(static_cast<double>(hi)));
  if (low > high) return;
  first = static_cast<int>(low);
  end = static_cast<int>(high) + 1;
}

}  // namespace

void renderProjection(const ProjectionArguments& a) {
  if (a.workers <= 0 || a.width < 2 || a.height < 2 || a.mode < 0 || a.mode > 3) return;
  const int band = a.height / a.workers;
  if (band <= 0) return;
  ProjectionFrame pf{a,
                     RenderFrame(nullptr, a.volume, nullptr, a.nx, a.ny, a.nz, a.width, a.height, 0.0f, 0.0f, a.a1,
                                 a.a2, a.a3),
                     a.view[100],
                     a.view[101],
                     a.view[102],
                     0,
                     0};
  slabDepths(a, pf.firstDepth, pf.endDepth);
#ifdef LUMRA_PROJECTION_LANES
  // The lanes index samples in 32 bits.
  pf.lanes = a.lanes && static_cast<double>(a.nx) * a.ny * a.nz < 2147483647.0 && __builtin_cpu_supports("avx2");
#endif
  double advance[3];
  depthAxis(pf.geometry.rotation, advance[0], advance[1], advance[2]);
  pf.tileColumns = std::fabs(advance[1]) >= 0.95 ? kTileColumns : kNarrowTileColumns;
  for (int axis = 0; axis < 3; ++axis) {
    pf.rising[axis] = advance[axis] >= 0.0;
    pf.stepsPerUnit[axis] = std::fabs(advance[axis]) < 1e-9 ? std::numeric_limits<double>::infinity()
                                                             : 1.0 / std::fabs(advance[axis]);
  }
  const int rows = band * a.workers;
  const auto mode = static_cast<ProjectionMode>(a.mode);
  // The bounds cost one pass over the volume, worth it only when the rays take more samples than that, and only
  // one ray at a time: rays in lanes sample faster than they would test bounds and pass over bricks.
  BrickBounds bricks;
  const double raySamples = static_cast<double>(a.width) * rows * (pf.endDepth - pf.firstDepth);
  if (!pf.lanes && (mode == ProjectionMode::kMaximum || mode == ProjectionMode::kMinimum) &&
      raySamples >= static_cast<double>(a.nx) * a.ny * a.nz &&
      bricks.build(a.volume, a.nx, a.ny, a.nz, std::min(a.workers, kestrave::availableCores())))
    pf.bricks = &bricks;
  switch (mode) {
    case ProjectionMode::kMaximum: castAllRows<ProjectionMode::kMaximum>(pf, rows); break;
    case ProjectionMode::kMinimum: castAllRows<ProjectionMode::kMinimum>(pf, rows); break;
    case ProjectionMode::kAverage: castAllRows<ProjectionMode::kAverage>(pf, rows); break;
    case ProjectionMode::kSection: castAllRows<ProjectionMode::kSection>(pf, rows); break;
  }
}

}  // namespace lumra
