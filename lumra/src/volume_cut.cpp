#include "volume_cut.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(LUMRA_BASELINE_ONLY)
#include <immintrin.h>
#define LUMRA_CUT_LANES 1
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The resampled slabs around the cut depth, every cell written by the map's workers; exists only during a
// cut3dexec call.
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

  const ViewRotation& rotation() const { return r_; }
  const float* xCos3() const { return xCos3_.data(); }
  const float* xSin3() const { return xSin3_.data(); }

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

// One cell of a slab row: the volume resampled at column c of the view plane, blended towards air; 0 where the
// plane lies outside the volume.
inline void depthMapCell(float* out, const int16_t* volume, int32_t nx, int32_t ny, int32_t nz,
                         const ViewRotation& rotation, float v, float d, int q, float weight, int c) {
  const float halfX = nx * 0.5f, halfY = ny * 0.5f, halfZ = nz * 0.5f;
  const Point3 p = rotation.map(static_cast<float>(c) - halfX, v, d, halfX, halfY, halfZ);
  if (!(cellInside(p.x, nx - 1) && cellInside(p.y, ny - 1) && cellInside(p.z, nz - 1))) {
    out[c] = 0.0f;
    return;
  }
  if (q <= 2) {
    out[c] = -1000.0f;
    return;
  }
  const float s = trilin16(volume, nx, ny, p.x, p.y, p.z);
  out[c] = weight * s - (1.0f - weight) * 1000.0f;
}

#if defined(LUMRA_CUT_LANES)
// The first and second 16-bit sample of each 32-bit word, as floats (exact).
__attribute__((target("avx2"))) inline __m256 lowSamples(__m256i words) {
  return _mm256_cvtepi32_ps(_mm256_srai_epi32(_mm256_slli_epi32(words, 16), 16));
}
__attribute__((target("avx2"))) inline __m256 highSamples(__m256i words) {
  return _mm256_cvtepi32_ps(_mm256_srai_epi32(words, 16));
}

// blendCorners in eight lanes, the same operations in the same order.
__attribute__((target("avx2"))) inline __m256 blendCornerLanes(__m256 v000, __m256 v100, __m256 v010, __m256 v110,
                                                               __m256 v001, __m256 v101, __m256 v011, __m256 v111,
                                                               __m256 fx, __m256 fy, __m256 fz) {
  const __m256 one = _mm256_set1_ps(1.0f);
  const __m256 gx = _mm256_sub_ps(one, fx), gy = _mm256_sub_ps(one, fy), gz = _mm256_sub_ps(one, fz);
  const __m256 c00 = _mm256_add_ps(_mm256_mul_ps(v000, gx), _mm256_mul_ps(v100, fx));
  const __m256 c10 = _mm256_add_ps(_mm256_mul_ps(v010, gx), _mm256_mul_ps(v110, fx));
  const __m256 c01 = _mm256_add_ps(_mm256_mul_ps(v001, gx), _mm256_mul_ps(v101, fx));
  const __m256 c11 = _mm256_add_ps(_mm256_mul_ps(v011, gx), _mm256_mul_ps(v111, fx));
  const __m256 c0 = _mm256_add_ps(_mm256_mul_ps(c00, gy), _mm256_mul_ps(c10, fy));
  const __m256 c1 = _mm256_add_ps(_mm256_mul_ps(c01, gy), _mm256_mul_ps(c11, fy));
  return _mm256_add_ps(_mm256_mul_ps(c0, gz), _mm256_mul_ps(c1, fz));
}

// The 32-bit words at 16-bit element index + offset of the lanes in mask (two neighbouring samples each), zero
// elsewhere.
__attribute__((target("avx2"))) inline __m256i gatherPairs(const int* base, __m256i index, int offset, __m256i mask) {
  return _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), base, _mm256_add_epi32(index, _mm256_set1_epi32(offset)),
                                     mask, 2);
}

// The map's values at index + offset of the lanes in mask, zero elsewhere.
__attribute__((target("avx2"))) inline __m256 gatherMap(const float* map, __m256i index, int offset, __m256 mask) {
  return _mm256_mask_i32gather_ps(_mm256_setzero_ps(), map, _mm256_add_epi32(index, _mm256_set1_epi32(offset)), mask,
                                  4);
}

// cellInside for eight positions: all ones where -1 < p < limit.
__attribute__((target("avx2"))) inline __m256 insideLanes(__m256 p, float limit) {
  return _mm256_and_ps(_mm256_cmp_ps(p, _mm256_set1_ps(-1.0f), _CMP_GT_OQ),
                       _mm256_cmp_ps(p, _mm256_set1_ps(limit), _CMP_LT_OQ));
}

// depthMapCell for columns c .. c + 7: rotation.map and trilin16 with each lane doing the scalar operations in
// the same order; the corners come in pairs from 32-bit gathers of the lanes inside the volume only (the sample
// after each corner lies inside too, since ix <= nx - 2), and lanes outside are 0.
__attribute__((target("avx2"))) void depthMapCells8(float* out, const int16_t* volume, int32_t nx, int32_t ny,
                                                    int32_t nz, const ViewRotation& r, float v, float d, int q,
                                                    float weight, int c) {
  const float halfX = nx * 0.5f, halfY = ny * 0.5f, halfZ = nz * 0.5f;
  const __m256 u = _mm256_sub_ps(
      _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(c), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7))),
      _mm256_set1_ps(halfX));
  // p = u c1 + i s1, m = i c1 - u s1, y = m c2 + v s2 + halfY, w = v c2 - m s2, x = p c3 + w s3 + halfX,
  // z = w c3 - p s3 + halfZ, with i = d.
  const __m256 p = _mm256_add_ps(_mm256_mul_ps(u, _mm256_set1_ps(r.c1)), _mm256_set1_ps(d * r.s1));
  const __m256 m = _mm256_sub_ps(_mm256_set1_ps(d * r.c1), _mm256_mul_ps(u, _mm256_set1_ps(r.s1)));
  const __m256 y = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(m, _mm256_set1_ps(r.c2)), _mm256_set1_ps(v * r.s2)),
                                 _mm256_set1_ps(halfY));
  const __m256 w = _mm256_sub_ps(_mm256_set1_ps(v * r.c2), _mm256_mul_ps(m, _mm256_set1_ps(r.s2)));
  const __m256 x =
      _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(p, _mm256_set1_ps(r.c3)), _mm256_mul_ps(w, _mm256_set1_ps(r.s3))),
                    _mm256_set1_ps(halfX));
  const __m256 z =
      _mm256_add_ps(_mm256_sub_ps(_mm256_mul_ps(w, _mm256_set1_ps(r.c3)), _mm256_mul_ps(p, _mm256_set1_ps(r.s3))),
                    _mm256_set1_ps(halfZ));
  const __m256 inside = _mm256_and_ps(
      _mm256_and_ps(insideLanes(x, static_cast<float>(nx - 1)), insideLanes(y, static_cast<float>(ny - 1))),
      insideLanes(z, static_cast<float>(nz - 1)));
  if (_mm256_movemask_ps(inside) == 0) {
    _mm256_storeu_ps(out + c, _mm256_setzero_ps());
    return;
  }
  __m256 value;
  if (q <= 2) {
    value = _mm256_set1_ps(-1000.0f);
  } else {
    const __m256i ix = _mm256_cvttps_epi32(x), iy = _mm256_cvttps_epi32(y), iz = _mm256_cvttps_epi32(z);
    const __m256 fx = _mm256_sub_ps(x, _mm256_cvtepi32_ps(ix));
    const __m256 fy = _mm256_sub_ps(y, _mm256_cvtepi32_ps(iy));
    const __m256 fz = _mm256_sub_ps(z, _mm256_cvtepi32_ps(iz));
    const int row = nx, slice = nx * ny;
    // Lanes outside gather from index 0 (never read: masked) and give no value.
    const __m256i mask = _mm256_castps_si256(inside);
    const __m256i index =
        _mm256_and_si256(mask, _mm256_add_epi32(_mm256_add_epi32(ix, _mm256_mullo_epi32(iy, _mm256_set1_epi32(row))),
                                                _mm256_mullo_epi32(iz, _mm256_set1_epi32(slice))));
    const int* base = reinterpret_cast<const int*>(volume);
    const __m256i near0 = gatherPairs(base, index, 0, mask), near1 = gatherPairs(base, index, row, mask);
    const __m256i far0 = gatherPairs(base, index, slice, mask), far1 = gatherPairs(base, index, slice + row, mask);
    const __m256 s =
        blendCornerLanes(lowSamples(near0), highSamples(near0), lowSamples(near1), highSamples(near1), lowSamples(far0),
                         highSamples(far0), lowSamples(far1), highSamples(far1), fx, fy, fz);
    value = _mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(weight), s), _mm256_set1_ps((1.0f - weight) * 1000.0f));
  }
  _mm256_storeu_ps(out + c, _mm256_and_ps(value, inside));
}
#endif

// Rows rowBegin .. rowEnd - 1 of every slab q (depth n - 3 + q): the volume resampled on the view plane, blended
// towards air in front. The air slabs (weight 0) are -1000 wherever the plane is inside, whatever the sample
// there: 0 * s - 1000. A row of all slabs is formed before the next row, since neighbouring planes read the
// same stretch of the volume.
void buildDepthMapRows(float* map, const int16_t* volume, int32_t nx, int32_t ny, int32_t nz,
                       const ViewRotation& rotation, int32_t depth, int rowBegin, int rowEnd, bool lanes) {
  for (int r = rowBegin; r < rowEnd; ++r) {
    const float v = static_cast<float>(r - kMapRowCentre);
    for (int q = 0; q < kMapSlabs; ++q) {
      const float weight = q <= 2 ? 0.0f : (q == 3 ? 0.5f : 1.0f);
      const float d = static_cast<float>(depth - 3 + q);
      float* out = map + static_cast<size_t>(nx) * (r + static_cast<size_t>(kMapRows) * q);
      int c = 0;
#if defined(LUMRA_CUT_LANES)
      if (lanes)
        for (; c + 8 <= nx; c += 8) depthMapCells8(out, volume, nx, ny, nz, rotation, v, d, q, weight, c);
#else
      (void)lanes;
#endif
      for (; c < nx; ++c) depthMapCell(out, volume, nx, ny, nz, rotation, v, d, q, weight, c);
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
// first estimate (any value, even not a number).
template <typename Predicate>
int firstFrom(double guess, int count, const Predicate& goesOver) {
  int x = !(guess > 0.0) ? 0 : guess >= count ? count : static_cast<int>(guess);
  while (x > 0 && goesOver(x - 1)) --x;
  while (x < count && !goesOver(x)) ++x;
  return x;
}

// perXInverse (1 / perX) only places the first guesses.
RowStretches rowStretches(double tAtZero, double perX, double perXInverse, int nx, double inFront, double behind) {
  const auto t = [&](int x) { return tAtZero + perX * x; };
  RowStretches stretches;
  if (perX > 0.0) {  // in front, between, behind
    const int firstPastFront = firstFrom((inFront - tAtZero) * perXInverse, nx, [&](int x) { return t(x) > inFront; });
    const int firstBehind = firstFrom((behind - tAtZero) * perXInverse, nx, [&](int x) { return t(x) >= behind; });
    stretches.frontEnd = firstPastFront;
    stretches.exactBegin = firstPastFront;
    stretches.exactEnd = std::max(firstPastFront, firstBehind);
  } else if (perX < 0.0) {  // behind, between, in front
    const int firstBeforeBehind = firstFrom((behind - tAtZero) * perXInverse, nx, [&](int x) { return t(x) < behind; });
    const int firstInFront = firstFrom((inFront - tAtZero) * perXInverse, nx, [&](int x) { return t(x) <= inFront; });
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

// Writes [begin, end) with the samples at `from`, or with air where `from` is null. Most of the volume in front of a
// cut, and what a cut from a source keeps, is written this way and not read again during the cut: whole cache lines
// go straight to memory without being read first (the caller fences before the volume is read elsewhere).
inline void writeStreamed(int16_t* begin, int16_t* end, const int16_t* from) {
  const auto plain = [&](int16_t* first, int16_t* last) {
    if (from)
      std::memcpy(first, from + (first - begin), sizeof(int16_t) * static_cast<size_t>(last - first));
    else
      std::fill(first, last, kAir);
  };
  if (begin >= end) return;
#if defined(__SSE2__)
  constexpr uintptr_t kLine = 64;
  int16_t* lineBegin = reinterpret_cast<int16_t*>((reinterpret_cast<uintptr_t>(begin) + kLine - 1) & ~(kLine - 1));
  int16_t* lineEnd = reinterpret_cast<int16_t*>(reinterpret_cast<uintptr_t>(end) & ~(kLine - 1));
  if (lineBegin < lineEnd && (reinterpret_cast<uintptr_t>(begin) & 1) == 0) {
    plain(begin, lineBegin);
    const __m128i air = _mm_set1_epi16(kAir);
    for (int16_t* line = lineBegin; line < lineEnd; line += kLine / sizeof(int16_t)) {
      __m128i* lanes = reinterpret_cast<__m128i*>(line);
      const __m128i* in = from ? reinterpret_cast<const __m128i*>(from + (line - begin)) : nullptr;
      for (int k = 0; k < 4; ++k) _mm_stream_si128(lanes + k, in ? _mm_loadu_si128(in + k) : air);
    }
    plain(lineEnd, end);
    return;
  }
#endif
  plain(begin, end);
}

// Copies [begin, end) of a row from the source; the exact stretch, written again by the cut, the plain way.
inline void copyRowPart(int16_t* row, const int16_t* from, int begin, int end, const RowStretches& stretches) {
  const int exactBegin = std::clamp(stretches.exactBegin, begin, end);
  const int exactEnd = std::clamp(stretches.exactEnd, exactBegin, end);
  writeStreamed(row + begin, row + exactBegin, from + begin);
  std::memcpy(row + exactBegin, from + exactBegin, sizeof(int16_t) * static_cast<size_t>(exactEnd - exactBegin));
  writeStreamed(row + exactEnd, row + end, from + exactEnd);
}

// Rounded half up, truncated toward zero, stored as a 16-bit value.
inline int16_t roundedSample(float value) {
  const float shifted = value + 0.5f;
  if (!(shifted > -2147483648.0f && shifted < 2147483648.0f)) return kAir;
  return static_cast<int16_t>(static_cast<int>(shifted));
}

// Sample x of a row in its exact stretch: air in front of the cut, the depth map's value in the fading slabs.
inline void exactSample(int16_t* row, const SampleToView& view, const SampleToView::Row& line, const float* map,
                        int32_t nx, float front, int x) {
  const float halfX = nx * 0.5f;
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

// exactSample over [begin, end) of row (y, z) for an unturned cut of a volume with even ny and nz. Every position
// the cut forms is then a whole number, its rotation exact: the map is looked up on one of its cells with no blend,
// and that cell was resampled at the very sample being cut. So the cell is formed here from the source sample.
inline void exactWholeSamples(int16_t* row, const int16_t* from, int32_t nx, int32_t ny, int32_t nz, int y, int z,
                              float front, int begin, int end) {
  const float halfY = ny * 0.5f, halfZ = nz * 0.5f;
  const float t = (static_cast<float>(y) - halfY) - front;
  if (t <= -1.0f) {
    std::fill(row + begin, row + end, kAir);
    return;
  }
  const float mapRow = (static_cast<float>(z) - halfZ) + static_cast<float>(kMapRowCentre);
  if (!(t < 6.0f) || !cellInside(mapRow, kMapRows - 1)) return;
  end = std::min(end, nx - 1);  // the map's column x lies inside for x up to nx - 2
  if (begin >= end) return;
  // The slab's cell: outside the volume, air, or the sample blended towards air.
  const int q = static_cast<int>(t);
  const bool inside = cellInside(static_cast<float>(y), ny - 1) && cellInside(static_cast<float>(z), nz - 1);
  if (!inside || q <= 2) {
    std::fill(row + begin, row + end, roundedSample(inside ? -1000.0f : 0.0f));
    return;
  }
  const float weight = q == 3 ? 0.5f : 1.0f;
  for (int x = begin; x < end; ++x)
    row[x] = roundedSample(weight * static_cast<float>(from[x]) - (1.0f - weight) * 1000.0f);
}

#if defined(LUMRA_CUT_LANES)
// exactSample for x .. x + 7, each lane with the scalar operations in the same order; the map's corners are
// gathered for the lanes in the fading slabs only.
__attribute__((target("avx2"))) void exactSamples8(int16_t* row, const SampleToView& view,
                                                   const SampleToView::Row& line, const float* map, int32_t nx,
                                                   float front, int x) {
  const ViewRotation& r = view.rotation();
  const __m256 p = _mm256_sub_ps(_mm256_loadu_ps(view.xCos3() + x), _mm256_set1_ps(line.zSin3));
  const __m256 w = _mm256_add_ps(_mm256_loadu_ps(view.xSin3() + x), _mm256_set1_ps(line.zCos3));
  const __m256 m = _mm256_sub_ps(_mm256_set1_ps(line.yCos2), _mm256_mul_ps(w, _mm256_set1_ps(r.s2)));
  const __m256 v = _mm256_add_ps(_mm256_set1_ps(line.ySin2), _mm256_mul_ps(w, _mm256_set1_ps(r.c2)));
  const __m256 u = _mm256_sub_ps(_mm256_mul_ps(p, _mm256_set1_ps(r.c1)), _mm256_mul_ps(m, _mm256_set1_ps(r.s1)));
  const __m256 i = _mm256_add_ps(_mm256_mul_ps(p, _mm256_set1_ps(r.s1)), _mm256_mul_ps(m, _mm256_set1_ps(r.c1)));
  const __m256 t = _mm256_sub_ps(i, _mm256_set1_ps(front));
  const __m256 air = _mm256_cmp_ps(t, _mm256_set1_ps(-1.0f), _CMP_LE_OQ);
  const __m256 mc = _mm256_add_ps(u, _mm256_set1_ps(nx * 0.5f));
  const __m256 mr = _mm256_add_ps(v, _mm256_set1_ps(static_cast<float>(kMapRowCentre)));
  const __m256 fading = _mm256_and_ps(
      _mm256_andnot_ps(air, _mm256_cmp_ps(t, _mm256_set1_ps(6.0f), _CMP_LT_OQ)),
      _mm256_and_ps(insideLanes(mc, static_cast<float>(nx - 1)), insideLanes(mr, static_cast<float>(kMapRows - 1))));
  const int airBits = _mm256_movemask_ps(air);
  const int fadingBits = _mm256_movemask_ps(fading);
  if ((airBits | fadingBits) == 0) return;
  alignas(32) float values[8];
  if (fadingBits != 0) {
    const __m256i ix = _mm256_cvttps_epi32(mc), iy = _mm256_cvttps_epi32(mr), iz = _mm256_cvttps_epi32(t);
    const __m256 fx = _mm256_sub_ps(mc, _mm256_cvtepi32_ps(ix));
    const __m256 fy = _mm256_sub_ps(mr, _mm256_cvtepi32_ps(iy));
    const __m256 fz = _mm256_sub_ps(t, _mm256_cvtepi32_ps(iz));
    const int rowStep = nx, slabStep = nx * kMapRows;
    const __m256i mask = _mm256_castps_si256(fading);
    const __m256i index = _mm256_and_si256(
        mask, _mm256_add_epi32(_mm256_add_epi32(ix, _mm256_mullo_epi32(iy, _mm256_set1_epi32(rowStep))),
                               _mm256_mullo_epi32(iz, _mm256_set1_epi32(slabStep))));
    _mm256_store_ps(
        values, blendCornerLanes(gatherMap(map, index, 0, fading), gatherMap(map, index, 1, fading),
                                 gatherMap(map, index, rowStep, fading), gatherMap(map, index, rowStep + 1, fading),
                                 gatherMap(map, index, slabStep, fading), gatherMap(map, index, slabStep + 1, fading),
                                 gatherMap(map, index, slabStep + rowStep, fading),
                                 gatherMap(map, index, slabStep + rowStep + 1, fading), fx, fy, fz));
  }
  for (int lane = 0; lane < 8; ++lane) {
    if (airBits & (1 << lane))
      row[x + lane] = kAir;
    else if (fadingBits & (1 << lane))
      row[x + lane] = roundedSample(values[lane]);
  }
}
#endif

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
  cutAtDepthFrom(volume, volume, nx, ny, nz, a1, a2, a3, depth);
}

void cutAtDepthFrom(int16_t* volume, const int16_t* source, int32_t nx, int32_t ny, int32_t nz, float a1, float a2,
                    float a3, int32_t depth) {
  if (nx <= 0 || ny <= 0 || nz <= 0) return;
  const size_t samples = static_cast<size_t>(nx) * ny * nz;
  if (source != volume && source < volume + samples && volume < source + samples) {
    // Overlapping copies: the plain way, copy first, then cut in place.
    restoreVolume(volume, source, nx, ny, nz);
    source = volume;
  }
  const bool copying = source != volume;
  const size_t mapCount = static_cast<size_t>(nx) * kMapRows * kMapSlabs;
  const DepthMapRelease release;
  cutDepthMap = allocateLarge<float>(mapCount);
  if (!cutDepthMap) {
    if (copying) restoreVolume(volume, source, nx, ny, nz);
    return;
  }
  const ViewRotation rotation(a1, a2, a3);
  // Eight samples at a time where the processor has 256-bit lanes with gathers, and the 32-bit gather indices
  // cover the volume and the map.
#if defined(LUMRA_CUT_LANES)
  const bool lanes = nx >= 8 && static_cast<double>(nx) * ny * nz < 2147483647.0 &&
                     static_cast<double>(nx) * kMapRows * kMapSlabs < 2147483647.0 && __builtin_cpu_supports("avx2");
#else
  const bool lanes = false;
#endif
  // An unturned cut of even ny and nz needs no map (exactWholeSamples); its memory is still asked for above, so
  // that without it every cut leaves the volume alike.
  const bool wholeSamples = turnOf(rotation) == Turn::kNone && ny % 2 == 0 && nz % 2 == 0;
  // The map is complete before the volume changes: its workers are joined first.
  const int mapBand = (kMapRows + kCutWorkers - 1) / kCutWorkers;
  if (!wholeSamples)
    kestrave::fanOut(kCutWorkers, [&](int worker) {
      const int rowBegin = worker * mapBand, rowEnd = std::min(kMapRows, rowBegin + mapBand);
      buildDepthMapRows(cutDepthMap.get(), source, nx, ny, nz, rotation, depth, rowBegin, rowEnd, lanes);
    });

  const float* map = cutDepthMap.get();
  const float front = static_cast<float>(depth - 3);
  const float halfX = nx * 0.5f, halfY = ny * 0.5f, halfZ = nz * 0.5f;
  const SampleToView view(rotation, nx, ny, nz);
  // In exact arithmetic the depth is affine along a row: i = xc (c3 s1 - s3 s2 c1) + yc c2 c1 - zc (s3 s1 + c3 s2 c1)
  // with xc = x - nx/2 and so on. The float path differs from it by roundings far below the slack, so a sample
  // whose exact t lies clearly on one side of a limit gets the same verdict from the float path.
  const double c1 = rotation.c1, s1 = rotation.s1, c2 = rotation.c2, s2 = rotation.s2, c3 = rotation.c3,
               s3 = rotation.s3;
  const double perX = c3 * s1 - s3 * s2 * c1, perY = c2 * c1, perZ = -(s3 * s1 + c3 * s2 * c1);
  const double slack = 0.01 + 1e-5 * (double(nx) + ny + nz + std::fabs(double(front)));
  const int band = ny / kCutWorkers;
  const double inFront = -1.0 - slack, behind = 6.0 + slack;
  const double perXInverse = perX != 0.0 ? 1.0 / perX : 0.0;
  kestrave::fanOut(kCutWorkers, [&](int worker) {
    const int yBegin = worker * band;
    const int yEnd = worker == kCutWorkers - 1 ? ny : yBegin + band;
    for (int z = 0; z < nz; ++z)
      for (int y = yBegin; y < yEnd; ++y) {
        int16_t* row = volume + static_cast<size_t>(nx) * (y + static_cast<size_t>(ny) * z);
        // t = i - (n - 3) at x = 0 and per sample along the row. Samples clearly in front of the cut become air,
        // those clearly behind the slabs stay; the float formula decides only for the stretch in between.
        const double tAtZero =
            -double(halfX) * perX + (double(y) - halfY) * perY + (double(z) - halfZ) * perZ - double(front);
        const RowStretches stretches = rowStretches(tAtZero, perX, perXInverse, nx, inFront, behind);
        writeStreamed(row + stretches.frontBegin, row + stretches.frontEnd, nullptr);
        if (copying) {
          // Only what is not air in front of the cut is read from the source: the exact stretch keeps the
          // samples the formula leaves alone.
          const int16_t* from = source + (row - volume);
          copyRowPart(row, from, 0, stretches.frontBegin, stretches);
          copyRowPart(row, from, stretches.frontEnd, nx, stretches);
        }
        if (stretches.exactBegin >= stretches.exactEnd) continue;
        if (wholeSamples) {
          // In place, each sample is read before it is written.
          exactWholeSamples(row, source + (row - volume), nx, ny, nz, y, z, front, stretches.exactBegin,
                            stretches.exactEnd);
          continue;
        }
        const SampleToView::Row line = view.row(y, z);
#if defined(LUMRA_CUT_LANES)
        // Groups of eight, the last one moved back so as to end with the row or the stretch: a sample outside
        // the stretch gets the verdict it already has, and one done twice the same value.
        if (lanes) {
          for (int x = stretches.exactBegin; x < stretches.exactEnd; x += 8)
            exactSamples8(row, view, line, map, nx, front, std::min(x, std::max(stretches.exactEnd, 8) - 8));
          continue;
        }
#endif
        for (int x = stretches.exactBegin; x < stretches.exactEnd; ++x) exactSample(row, view, line, map, nx, front, x);
      }
#if defined(__SSE2__)
    _mm_sfence();  // the streamed stores are seen before the worker is joined
#endif
  });
}

void restoreVolume(int16_t* dst, const int16_t* src, int32_t nx, int32_t ny, int32_t nz) {
  if (nx <= 0 || ny <= 0 || nz <= 0) return;
  std::memmove(dst, src, static_cast<size_t>(nx) * ny * nz * sizeof(int16_t));
}

}  // namespace lumra
