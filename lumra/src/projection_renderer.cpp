#include "projection_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "brick_bounds.h"
#include "kept_volumes.h"
#include "kestrave/worker_fan_out.h"
#include "ray_caster.h"
#include "trilinear.h"
#include "view_rotation.h"

namespace lumra {
namespace {

// The blend at p reads samples floor(p) and floor(p) + 1.
inline bool insideForBlend(float p, int32_t n) {
  return p >= 0.0f && p < static_cast<float>(n - 1);
}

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

struct ProjectionFrame {
  ProjectionArguments arguments;
  RenderFrame geometry;
  float zoom, panH, panV;
  int firstDepth, endDepth;  // the slab's integer depths [firstDepth, endDepth)
  const BrickBounds* bricks = nullptr;
  bool lanes = false;   // the tiles walk eight rays at a time (walkTileLanes)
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

// Each kind of turn has a build of its own, so that a plain view pays for none of the others' arithmetic.
template <Turn kTurn>
inline Point3 positionAt(const RenderFrame& f, float u, float v, float depth) {
  return mapTurned<kTurn>(f.rotation, u, v, depth, f.halfX, f.halfY, f.halfZ);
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

// Samples (k, k + 1) for the eight k from `first` on, as words of the first and second sample.
__attribute__((target("avx2"))) inline __m256i adjacentPairs(const int16_t* first) {
  const __m256i low = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first)));
  const __m256i high = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 1)));
  return _mm256_or_si256(_mm256_and_si256(low, _mm256_set1_epi32(0xFFFF)), _mm256_slli_epi32(high, 16));
}

// The word (two samples) at sample `index`.
inline int32_t wordAt(const int16_t* volume, ptrdiff_t index) {
  int32_t word;
  std::memcpy(&word, volume + index, sizeof word);
  return word;
}

// The pairs of samples eight lanes blend on rows y and y + 1 of one slice, where each lane's row y lies one row
// after the lane before it (rising) or before it: lane j's row y + 1 is then row y of lane j + 1 (or j - 1), so one
// gather and one word read give both.
template <bool kRising>
__attribute__((target("avx2"))) inline void neighbouringRows(const int* volumeWords, const int16_t* volume,
                                                             __m256i corner, int32_t edgeCorner, int32_t rowStride,
                                                             __m256i& rowY, __m256i& rowNext) {
  rowY = _mm256_i32gather_epi32(volumeWords, corner, 2);
  const __m256i extra = _mm256_set1_epi32(wordAt(volume, static_cast<ptrdiff_t>(edgeCorner) + rowStride));
  if (kRising)
    rowNext =
        _mm256_blend_epi32(_mm256_permutevar8x32_epi32(rowY, _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 7)), extra, 0x80);
  else
    rowNext =
        _mm256_blend_epi32(_mm256_permutevar8x32_epi32(rowY, _mm256_setr_epi32(0, 0, 1, 2, 3, 4, 5, 6)), extra, 0x01);
}

// The steps of a tile's rays, eight rays at a time in 256-bit lanes: each lane does the scalar path's single
// precision operations in the same order (a blend of zero weight reads its corner exactly, so whole positions need
// no test), and the average's double sums take the samples in the same order, so every result is the same.
template <ProjectionMode kMode, Turn kTurn>
__attribute__((target("avx2"))) void walkTileLanes(const ProjectionFrame& pf, RayState* rays, int count, int stepBegin,
                                                   int stepEnd) {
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
  const ptrdiff_t sliceSamples = static_cast<ptrdiff_t>(f.nx) * f.ny;
  // Corners of lanes one sample, one row forwards or one row backwards after the first lane's.
  const __m256i laneSteps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i laneRows = _mm256_mullo_epi32(laneSteps, rowStride);
  const __m256i laneRowsBack = _mm256_sub_epi32(_mm256_setzero_si256(), laneRows);
  const int* volumeWords = reinterpret_cast<const int*>(f.volume);
  // A lane whose cell lies in a brick that cannot pass its best value takes no blend (as takeSample).
  constexpr bool kBounded = kMode == ProjectionMode::kMaximum || kMode == ProjectionMode::kMinimum;
  const int* boundWords = nullptr;
  __m256i bricksX = _mm256_setzero_si256(), bricksY = _mm256_setzero_si256();
  if (kBounded && pf.bricks) {
    boundWords = reinterpret_cast<const int*>(kMode == ProjectionMode::kMaximum ? pf.bricks->greatestBounds()
                                                                                : pf.bricks->leastBounds());
    bricksX = _mm256_set1_epi32(pf.bricks->bricksX());
    bricksY = _mm256_set1_epi32(pf.bricks->bricksY());
  }
  // The products of each ray's own u and v with the sines and cosines, formed once: the same values each step.
  alignas(32) float uCos1[kTileColumns], uSin1[kTileColumns], vCos2[kTileColumns], vSin2[kTileColumns];
  for (int k = 0; k < padded; k += kLanes) {
    const __m256 u = _mm256_load_ps(us + k), v = _mm256_load_ps(vs + k);
    _mm256_store_ps(uCos1 + k, _mm256_mul_ps(u, c1));
    _mm256_store_ps(uSin1 + k, _mm256_mul_ps(u, s1));
    _mm256_store_ps(vCos2 + k, _mm256_mul_ps(v, c2));
    _mm256_store_ps(vSin2 + k, _mm256_mul_ps(v, s2));
  }
  // Corners index as ix + nx * (iy + ny * iz); shifts give the same where the sizes are powers of two.
  const bool shifted = (f.nx & (f.nx - 1)) == 0 && (f.ny & (f.ny - 1)) == 0;
  const __m128i rowShift = _mm_cvtsi32_si128(__builtin_ctz(static_cast<unsigned>(f.nx)));
  const __m128i sliceShift =
      _mm_cvtsi32_si128(__builtin_ctz(static_cast<unsigned>(f.nx)) + __builtin_ctz(static_cast<unsigned>(f.ny)));
  // With bounds, the rays first take every kScoutStride-th of their samples: a best value found early lets the
  // walk that follows pass over the bricks that cannot change it. The scouted samples are among the walk's own
  // (the same steps, positions and values), so the greatest or least is the same; only the walk counts them.
  constexpr int kScoutStride = 16;
  const bool scout = kBounded && boundWords;
  for (int pass = scout ? 0 : 1; pass < 2; ++pass) {
    const bool scouting = pass == 0;
    for (int step = stepBegin; step < stepEnd; step += scouting ? kScoutStride : 1) {
      const __m256 depth = _mm256_set1_ps(static_cast<float>(pf.firstDepth + step));
      const __m256 depthSin1 = _mm256_mul_ps(depth, s1), depthCos1 = _mm256_mul_ps(depth, c1);
      const __m256i stepLanes = _mm256_set1_epi32(step);
      for (int k = 0; k < padded; k += kLanes) {
        const __m256i next = _mm256_load_si256(reinterpret_cast<const __m256i*>(nexts + k));
        const __m256i end = _mm256_load_si256(reinterpret_cast<const __m256i*>(ends + k));
        const __m256i active =
            _mm256_andnot_si256(_mm256_cmpgt_epi32(next, stepLanes), _mm256_cmpgt_epi32(end, stepLanes));
        if (_mm256_testz_si256(active, active)) continue;
        __m256 x, y, z;
        if (kTurn == Turn::kNone) {
          x = _mm256_add_ps(_mm256_load_ps(us + k), halfX);
          y = _mm256_add_ps(depth, halfY);
          z = _mm256_add_ps(_mm256_load_ps(vs + k), halfZ);
        } else {
          const __m256 p = _mm256_add_ps(_mm256_load_ps(uCos1 + k), depthSin1);
          const __m256 m = _mm256_sub_ps(depthCos1, _mm256_load_ps(uSin1 + k));
          y = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(m, c2), _mm256_load_ps(vSin2 + k)), halfY);
          const __m256 w = _mm256_sub_ps(_mm256_load_ps(vCos2 + k), _mm256_mul_ps(m, s2));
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
        const __m256i inside = _mm256_and_si256(active, _mm256_castps_si256(insideLanes));
        if (_mm256_testz_si256(inside, inside)) continue;
        if (!scouting) {
          __m256i* takenLanes = reinterpret_cast<__m256i*>(taken + k);
          _mm256_store_si256(takenLanes, _mm256_sub_epi32(_mm256_load_si256(takenLanes), inside));
        }
        const __m256i ix = _mm256_cvttps_epi32(x), iy = _mm256_cvttps_epi32(y), iz = _mm256_cvttps_epi32(z);
        const __m256 bestLanes = _mm256_load_ps(best + k);
        __m256i mask = inside;
        if (kBounded && boundWords && !scouting) {
          const __m256i brick = _mm256_add_epi32(
              _mm256_srai_epi32(ix, BrickBounds::kShift),
              _mm256_mullo_epi32(
                  bricksX, _mm256_add_epi32(_mm256_srai_epi32(iy, BrickBounds::kShift),
                                            _mm256_mullo_epi32(bricksY, _mm256_srai_epi32(iz, BrickBounds::kShift)))));
          const __m256 bound =
              lowHalves(_mm256_mask_i32gather_epi32(_mm256_setzero_si256(), boundWords, brick, inside, 2));
          const __m256 passed = kMode == ProjectionMode::kMaximum ? _mm256_cmp_ps(bound, bestLanes, _CMP_LE_OQ)
                                                                  : _mm256_cmp_ps(bound, bestLanes, _CMP_GE_OQ);
          mask = _mm256_andnot_si256(_mm256_castps_si256(passed), inside);
          if (_mm256_testz_si256(mask, mask)) continue;
        }
        const __m256 fx = _mm256_sub_ps(x, _mm256_cvtepi32_ps(ix)), fy = _mm256_sub_ps(y, _mm256_cvtepi32_ps(iy)),
                     fz = _mm256_sub_ps(z, _mm256_cvtepi32_ps(iz));
        const __m256i corner =
            shifted ? _mm256_add_epi32(
                          ix, _mm256_add_epi32(_mm256_sll_epi32(iy, rowShift), _mm256_sll_epi32(iz, sliceShift)))
                    : _mm256_add_epi32(
                          ix, _mm256_mullo_epi32(rowStride, _mm256_add_epi32(iy, _mm256_mullo_epi32(sliceRows, iz))));
        // Each lane's pairs of samples x, x + 1 on rows y, y + 1 of slices z, z + 1. Rays side by side along x or
        // along y at one depth (views from the front or the side) read neighbouring samples or rows: whole loads,
        // or half the gathers, give the same words.
        __m256i w00, w10, w01, w11;
        const int32_t firstCorner = _mm256_cvtsi256_si32(corner);
        const __m256i fromFirst = _mm256_sub_epi32(corner, _mm256_set1_epi32(firstCorner));
        const bool allLanes = _mm256_movemask_ps(_mm256_castsi256_ps(mask)) == 0xFF;
        if (allLanes && _mm256_movemask_epi8(_mm256_cmpeq_epi32(fromFirst, laneSteps)) == -1) {
          const int16_t* row = f.volume + firstCorner;
          w00 = adjacentPairs(row);
          w10 = adjacentPairs(row + f.nx);
          w01 = adjacentPairs(row + sliceSamples);
          w11 = adjacentPairs(row + sliceSamples + f.nx);
        } else if (allLanes && _mm256_movemask_epi8(_mm256_cmpeq_epi32(fromFirst, laneRows)) == -1) {
          const int32_t lastCorner = firstCorner + 7 * f.nx;
          neighbouringRows<true>(volumeWords, f.volume, corner, lastCorner, f.nx, w00, w10);
          neighbouringRows<true>(volumeWords, f.volume, _mm256_add_epi32(corner, sliceStride),
                                 lastCorner + static_cast<int32_t>(sliceSamples), f.nx, w01, w11);
        } else if (allLanes && _mm256_movemask_epi8(_mm256_cmpeq_epi32(fromFirst, laneRowsBack)) == -1) {
          neighbouringRows<false>(volumeWords, f.volume, corner, firstCorner, f.nx, w00, w10);
          neighbouringRows<false>(volumeWords, f.volume, _mm256_add_epi32(corner, sliceStride),
                                  firstCorner + static_cast<int32_t>(sliceSamples), f.nx, w01, w11);
        } else {
          const __m256i none = _mm256_setzero_si256();
          w00 = _mm256_mask_i32gather_epi32(none, volumeWords, corner, mask, 2);
          w10 = _mm256_mask_i32gather_epi32(none, volumeWords, _mm256_add_epi32(corner, rowStride), mask, 2);
          w01 = _mm256_mask_i32gather_epi32(none, volumeWords, _mm256_add_epi32(corner, sliceStride), mask, 2);
          w11 = _mm256_mask_i32gather_epi32(
              none, volumeWords, _mm256_add_epi32(corner, _mm256_add_epi32(sliceStride, rowStride)), mask, 2);
        }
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
          _mm256_store_pd(sums + k,
                          _mm256_add_pd(_mm256_load_pd(sums + k), _mm256_cvtps_pd(_mm256_castps256_ps128(added))));
          _mm256_store_pd(sums + k + 4, _mm256_add_pd(_mm256_load_pd(sums + k + 4),
                                                      _mm256_cvtps_pd(_mm256_extractf128_ps(added, 1))));
        }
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
  const Turn turn = turnOf(r);
  // Rays are independent: small chunks of rows shared among one thread per core even out unequal rows.
  constexpr int kRowsPerChunk = 8;  // castTile's rows
  const int threads = std::min(pf.arguments.workers, kestrave::availableCores());
  kestrave::fanOutChunks(threads, rows, kRowsPerChunk, [&](int rowBegin, int rowEnd) {
    if (turn == Turn::kNone)
      castRows<kMode, Turn::kNone>(pf, rowBegin, rowEnd);
    else if (turn == Turn::kNoRoll)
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
  ProjectionFrame pf{
      a,
      RenderFrame(nullptr, a.volume, nullptr, a.nx, a.ny, a.nz, a.width, a.height, 0.0f, 0.0f, a.a1, a.a2, a.a3),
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
    pf.stepsPerUnit[axis] =
        std::fabs(advance[axis]) < 1e-9 ? std::numeric_limits<double>::infinity() : 1.0 / std::fabs(advance[axis]);
  }
  const int rows = band * a.workers;
  const auto mode = static_cast<ProjectionMode>(a.mode);
  // The bounds cost one pass over the volume, worth it one ray at a time when the rays take more samples than
  // that. Rays in lanes along the volume's axes read neighbouring samples from the nearest cache faster than they
  // would test bounds; turned off the axes, each of their reads may go further out, and bounds built once for a
  // volume that stays unchanged save more than their test costs.
  std::shared_ptr<const BrickBounds> bricks;
  const double raySamples = static_cast<double>(a.width) * rows * (pf.endDepth - pf.firstDepth);
  if ((mode == ProjectionMode::kMaximum || mode == ProjectionMode::kMinimum) &&
      (pf.lanes ? !quarterTurns(pf.geometry.rotation) && volumeKept(a.volume, a.nx, a.ny, a.nz)
                : raySamples >= static_cast<double>(a.nx) * a.ny * a.nz))
    bricks = brickBoundsOf(a.volume, a.nx, a.ny, a.nz, std::min(a.workers, kestrave::availableCores()));
  pf.bricks = bricks.get();
  switch (mode) {
    case ProjectionMode::kMaximum:
      castAllRows<ProjectionMode::kMaximum>(pf, rows);
      break;
    case ProjectionMode::kMinimum:
      castAllRows<ProjectionMode::kMinimum>(pf, rows);
      break;
    case ProjectionMode::kAverage:
      castAllRows<ProjectionMode::kAverage>(pf, rows);
      break;
    case ProjectionMode::kSection:
      castAllRows<ProjectionMode::kSection>(pf, rows);
      break;
  }
}

}  // namespace lumra
