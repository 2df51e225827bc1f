#include "bilateral_filter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "kernel_arithmetic.h"
#include "kestrave/worker_fan_out.h"
#include "vector_clones.h"

namespace tessik {
namespace {

using arithmetic::gaussianWeight;

constexpr int kSliceSize = 512;
constexpr std::ptrdiff_t kSliceVoxels = 512 * 512;
constexpr int kRangeTableSize = 4096;
constexpr int kLargestGuideDifference = 4000;
constexpr float kCutOff = 0.01f;
constexpr float kThreadedCutOff = 0.001f;
// The fixed-window slice filters keep their kernel in a table of 256 weights.
constexpr int kMostSliceKernelWeights = 256;

constexpr int kLargestThreadedRadius = 32767;

enum class Rounding { kRoundf, kHalfUp };

// Range weights by guide difference. Past a few hundred differences the weights are usually all cut off:
// `leading` then holds every weight that is not +0 in its first `chunks` * 32 entries (+0 after them), so
// the vector code can look the weights up with in-register permutes instead of memory gathers; chunks 0
// means the table has to be read as it is.
constexpr int kLeadingChunks = 8;
constexpr int kChunkEntries = 32;

struct RangeTable {
  std::vector<float> values;
  int chunks = 0;
  alignas(64) float leading[kLeadingChunks * kChunkEntries] = {};

  const float* data() const { return values.data(); }
};

RangeTable buildRangeTable(float sigmaRange, float cutOff) {
  RangeTable table;
  table.values.resize(kRangeTableSize);
  const float sigmaSquared = sigmaRange * sigmaRange;
  int reach = 0;  // one past the last entry that is not +0
  for (int k = 0; k < kRangeTableSize; ++k) {
    float weight = gaussianWeight(static_cast<float>(k * k), sigmaSquared);
    if (weight < cutOff) weight = 0.0f;
    table.values[k] = weight;
    uint32_t bits;
    std::memcpy(&bits, &weight, sizeof bits);
    if (bits != 0) reach = k + 1;
  }
  // Differences run to kLargestGuideDifference (larger ones read that entry), which must lie in the +0 part.
  if (reach <= kLeadingChunks * kChunkEntries && reach <= kLargestGuideDifference) {
    table.chunks = std::max(1, (reach + kChunkEntries - 1) / kChunkEntries);
    std::copy(table.values.begin(), table.values.begin() + table.chunks * kChunkEntries, table.leading);
  }
  return table;
}

// Window offsets whose spatial weight survived the cut-off, in kernel order (z, then y, then x).
struct Kernel {
  std::vector<int> dx, dy, dz;
  std::vector<std::ptrdiff_t> offset;  // linear offset for windows that need no clamping
  std::vector<float> weight;

  void add(int x, int y, int z, float w, std::ptrdiff_t rowStride, std::ptrdiff_t sliceStride) {
    if (!(w > 0.0f)) return;  // zero (cut off) and undefined weights are skipped
    dx.push_back(x);
    dy.push_back(y);
    dz.push_back(z);
    offset.push_back(z * sliceStride + y * rowStride + x);
    weight.push_back(w);
  }
  std::size_t size() const { return weight.size(); }
};

// exp(-d^2 / s2) for d = -radius .. radius; a factor that is NaN is stored as 0 (never used).
std::vector<float> axisFactors(int radius, float sigmaSquared) {
  std::vector<float> factors(radius < 0 ? 0 : 2 * static_cast<std::size_t>(radius) + 1);
  for (int d = -radius; d <= radius; ++d) {
    const float w = gaussianWeight(static_cast<float>(d) * static_cast<float>(d), sigmaSquared);
    factors[d + radius] = std::isnan(w) ? 0.0f : w;
  }
  return factors;
}

inline float cutOff(float weight, float limit) {
  return weight < limit ? 0.0f : weight;
}

inline int guideDifference(int centre, int neighbour) {
  const int difference = std::abs(centre - neighbour);
  return difference < kLargestGuideDifference ? difference : kLargestGuideDifference;
}

inline int16_t finish(float num, float den, Rounding rounding) {
  if (den == 0.0f) return 0;
  const float value = num / den;
  return arithmetic::store16(rounding == Rounding::kRoundf ? arithmetic::roundAwayFromZero(value)
                                                           : arithmetic::halfUpTruncate(value));
}

// One output value whose whole window lies inside the array.
inline int16_t accumulateInside(const int16_t* src, const int16_t* guide, std::ptrdiff_t centre, const Kernel& kernel,
                                const float* range, Rounding rounding) {
  const int guideCentre = guide[centre];
  const std::ptrdiff_t* offsets = kernel.offset.data();
  const float* weights = kernel.weight.data();
  const std::size_t count = kernel.size();
  float num = 0.0f;
  float den = 0.0f;
  for (std::size_t t = 0; t < count; ++t) {
    const std::ptrdiff_t q = centre + offsets[t];
    const float wr = range[guideDifference(guideCentre, guide[q])];
    const float ws = weights[t];
    num = num + static_cast<float>(src[q]) * ws * wr;
    den = den + wr * ws;
  }
  return finish(num, den, rounding);
}

constexpr int kLanes = 16;

// Sums of kLanes neighbouring output values whose windows lie inside the array, the first centred at
// `first`. Each lane adds its terms in kernel order, exactly as accumulateInside does, so the lanes only
// change how many pixels share one pass over the kernel. One version per x86-64 level: the wider ones
// read the range weights with vector gathers; all perform the same single-precision operations.
TESSIK_LEVEL("default")
void accumulateLanes(const int16_t* src, const int16_t* guide, std::ptrdiff_t first, const std::ptrdiff_t* offsets,
                     const float* weights, std::size_t taps, const float* range, float* numOut, float* denOut) {
  int guideCentre[kLanes];
  float num[kLanes], den[kLanes];
  for (int lane = 0; lane < kLanes; ++lane) {
    guideCentre[lane] = guide[first + lane];
    num[lane] = 0.0f;
    den[lane] = 0.0f;
  }
  for (std::size_t t = 0; t < taps; ++t) {
    const int16_t* srcAt = src + first + offsets[t];
    const int16_t* guideAt = guide + first + offsets[t];
    const float ws = weights[t];
    for (int lane = 0; lane < kLanes; ++lane) {
      const float wr = range[guideDifference(guideCentre[lane], guideAt[lane])];
      num[lane] = num[lane] + static_cast<float>(srcAt[lane]) * ws * wr;
      den[lane] = den[lane] + wr * ws;
    }
  }
  for (int lane = 0; lane < kLanes; ++lane) {
    numOut[lane] = num[lane];
    denOut[lane] = den[lane];
  }
}

#ifdef TESSIK_HAS_LEVELS

typedef int16_t Values16 __attribute__((vector_size(16 * sizeof(int16_t)), aligned(alignof(int16_t)), may_alias));
typedef int32_t Integers16 __attribute__((vector_size(16 * sizeof(int32_t))));
typedef float Floats16 __attribute__((vector_size(16 * sizeof(float))));
typedef int16_t Values8 __attribute__((vector_size(8 * sizeof(int16_t)), aligned(alignof(int16_t)), may_alias));
typedef int32_t Integers8 __attribute__((vector_size(8 * sizeof(int32_t))));
typedef float Floats8 __attribute__((vector_size(8 * sizeof(float))));

TESSIK_LEVEL("arch=x86-64-v4")
void accumulateLanes(const int16_t* src, const int16_t* guide, std::ptrdiff_t first, const std::ptrdiff_t* offsets,
                     const float* weights, std::size_t taps, const float* range, float* numOut, float* denOut) {
  const Integers16 centre = __builtin_convertvector(*reinterpret_cast<const Values16*>(guide + first), Integers16);
  Floats16 num = {};
  Floats16 den = {};
  for (std::size_t t = 0; t < taps; ++t) {
    const std::ptrdiff_t at = first + offsets[t];
    const Integers16 neighbour = __builtin_convertvector(*reinterpret_cast<const Values16*>(guide + at), Integers16);
    const Floats16 value = __builtin_convertvector(*reinterpret_cast<const Values16*>(src + at), Floats16);
    Integers16 difference = centre - neighbour;
    difference = difference < 0 ? -difference : difference;
    difference = difference < kLargestGuideDifference ? difference : kLargestGuideDifference;
    const Floats16 wr = reinterpret_cast<Floats16>(_mm512_mask_i32gather_ps(
        _mm512_setzero_ps(), static_cast<__mmask16>(0xFFFF), reinterpret_cast<__m512i>(difference), range, 4));
    const float ws = weights[t];
    num = num + value * ws * wr;
    den = den + wr * ws;
  }
  for (int lane = 0; lane < kLanes; ++lane) {
    numOut[lane] = num[lane];
    denOut[lane] = den[lane];
  }
}

TESSIK_LEVEL("arch=x86-64-v3")
void accumulateLanes(const int16_t* src, const int16_t* guide, std::ptrdiff_t first, const std::ptrdiff_t* offsets,
                     const float* weights, std::size_t taps, const float* range, float* numOut, float* denOut) {
  // Two halves of eight lanes, each lane as in the other versions.
  const Integers8 centreLow = __builtin_convertvector(*reinterpret_cast<const Values8*>(guide + first), Integers8);
  const Integers8 centreHigh = __builtin_convertvector(*reinterpret_cast<const Values8*>(guide + first + 8), Integers8);
  Floats8 numLow = {}, numHigh = {}, denLow = {}, denHigh = {};
  for (std::size_t t = 0; t < taps; ++t) {
    const std::ptrdiff_t at = first + offsets[t];
    const float ws = weights[t];
    for (int part = 0; part < 2; ++part) {
      const Integers8 neighbour =
          __builtin_convertvector(*reinterpret_cast<const Values8*>(guide + at + 8 * part), Integers8);
      const Floats8 value = __builtin_convertvector(*reinterpret_cast<const Values8*>(src + at + 8 * part), Floats8);
      Integers8 difference = (part == 0 ? centreLow : centreHigh) - neighbour;
      difference = difference < 0 ? -difference : difference;
      difference = difference < kLargestGuideDifference ? difference : kLargestGuideDifference;
      const Floats8 wr = reinterpret_cast<Floats8>(
          _mm256_mask_i32gather_ps(_mm256_setzero_ps(), range, reinterpret_cast<__m256i>(difference),
                                   _mm256_castsi256_ps(_mm256_set1_epi32(-1)), 4));
      Floats8& num = part == 0 ? numLow : numHigh;
      Floats8& den = part == 0 ? denLow : denHigh;
      num = num + value * ws * wr;
      den = den + wr * ws;
    }
  }
  for (int lane = 0; lane < 8; ++lane) {
    numOut[lane] = numLow[lane];
    denOut[lane] = denLow[lane];
    numOut[8 + lane] = numHigh[lane];
    denOut[8 + lane] = denHigh[lane];
  }
}

#endif

// Consecutive outputs of a run, kLanes at a time; a short tail is covered by one more pass ending at the
// run's end, recomputing some values (the same values: each pixel is independent of the others).
TESSIK_LEVEL("default")
void accumulateRunLanes(const int16_t* src, const int16_t* guide, std::ptrdiff_t centre, int count, int16_t* out,
                        const Kernel& kernel, const RangeTable& range, Rounding rounding) {
  float num[kLanes], den[kLanes];
  for (int done = 0; done < count; done += kLanes) {
    const int start = done + kLanes <= count ? done : count - kLanes;
    accumulateLanes(src, guide, centre + start, kernel.offset.data(), kernel.weight.data(), kernel.size(), range.data(),
                    num, den);
    for (int lane = 0; lane < kLanes; ++lane) out[start + lane] = finish(num[lane], den[lane], rounding);
  }
}

#ifdef TESSIK_HAS_LEVELS

constexpr __mmask16 kAllLanes = 0xFFFF;

// The range weights of sixteen guide differences (0 .. 65535): from `leading` through permutes of 32
// entries each, +0 past its chunks, which is what the table holds there; chunks 0 gathers from the table.
template <int kChunks>
TESSIK_LEVEL("arch=x86-64-v4")
inline __m512 rangeWeights(__m512i difference, const __m512* leading, const float* table) {
  if (kChunks == 0) {
    Integers16 clamped = reinterpret_cast<Integers16>(difference);
    clamped = clamped < kLargestGuideDifference ? clamped : kLargestGuideDifference;
    return _mm512_mask_i32gather_ps(_mm512_setzero_ps(), kAllLanes, reinterpret_cast<__m512i>(clamped), table, 4);
  }
  const __m512i chunk = reinterpret_cast<__m512i>(reinterpret_cast<Integers16>(difference) >> 5);
  __m512 weights = _mm512_maskz_permutex2var_ps(_mm512_cmpeq_epi32_mask(chunk, _mm512_setzero_si512()), leading[0],
                                                difference, leading[1]);
  for (int c = 1; c < kChunks; ++c) {
    const __mmask16 pick = _mm512_cmpeq_epi32_mask(chunk, _mm512_set1_epi32(c));
    weights = _mm512_mask_mov_ps(weights, pick, _mm512_permutex2var_ps(leading[2 * c], difference, leading[2 * c + 1]));
  }
  return weights;
}

// store16 of finish() for sixteen lanes. A truncating conversion gives 0x80000000 (INT32_MIN) for NaN and
// values outside the 32-bit range, as arithmetic::truncate does; roundf is the truncation moved one away
// from zero when the exact remainder is at least one half.
TESSIK_LEVEL("arch=x86-64-v4")
inline void finishLanes(__m512 num, __m512 den, Rounding rounding, int16_t* out) {
  const __m512 value = _mm512_div_ps(num, den);
  __m512i result;
  if (rounding == Rounding::kRoundf) {
    result = _mm512_maskz_cvttps_epi32(kAllLanes, value);
    const __m512 remainder = _mm512_sub_ps(
        value, reinterpret_cast<__m512>(__builtin_convertvector(reinterpret_cast<Integers16>(result), Floats16)));
    const __mmask16 inRange = _mm512_cmp_ps_mask(value, _mm512_set1_ps(-2147483648.0f), _CMP_GT_OQ) &
                              _mm512_cmp_ps_mask(value, _mm512_set1_ps(2147483648.0f), _CMP_LT_OQ);
    const __mmask16 up = inRange & _mm512_cmp_ps_mask(remainder, _mm512_set1_ps(0.5f), _CMP_GE_OQ);
    const __mmask16 down = inRange & _mm512_cmp_ps_mask(remainder, _mm512_set1_ps(-0.5f), _CMP_LE_OQ);
    result = _mm512_mask_add_epi32(result, up, result, _mm512_set1_epi32(1));
    result = _mm512_mask_sub_epi32(result, down, result, _mm512_set1_epi32(1));
  } else {
    result = _mm512_maskz_cvttps_epi32(kAllLanes, _mm512_add_ps(value, _mm512_set1_ps(0.5f)));
  }
  result = _mm512_maskz_mov_epi32(_mm512_cmp_ps_mask(den, _mm512_setzero_ps(), _CMP_NEQ_UQ), result);
  *reinterpret_cast<Values16*>(out) = __builtin_convertvector(reinterpret_cast<Integers16>(result), Values16);
}

// Sixteen 16-bit values widened to 32 bits.
TESSIK_LEVEL("arch=x86-64-v4")
inline __m512i widen(const int16_t* values) {
  return _mm512_maskz_cvtepi16_epi32(kAllLanes, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values)));
}

// kGroups groups of sixteen outputs, the first starting at `first`, share each pass over the kernel; each
// lane adds its terms in kernel order with the operations of accumulateInside.
template <int kChunks, int kGroups>
TESSIK_LEVEL("arch=x86-64-v4")
inline void accumulateGroups(const int16_t* src, const int16_t* guide, std::ptrdiff_t first, int16_t* out,
                             const Kernel& kernel, const __m512* leading, const float* table, Rounding rounding) {
  const std::ptrdiff_t* offsets = kernel.offset.data();
  const float* weights = kernel.weight.data();
  const std::size_t taps = kernel.size();
  __m512i guideCentre[kGroups];
  __m512 num[kGroups], den[kGroups];
  for (int g = 0; g < kGroups; ++g) {
    guideCentre[g] = widen(guide + first + g * kLanes);
    num[g] = _mm512_setzero_ps();
    den[g] = _mm512_setzero_ps();
  }
  for (std::size_t t = 0; t < taps; ++t) {
    const std::ptrdiff_t at = first + offsets[t];
    const __m512 ws = _mm512_set1_ps(weights[t]);
    for (int g = 0; g < kGroups; ++g) {
      const __m512 value = _mm512_maskz_cvtepi32_ps(kAllLanes, widen(src + at + g * kLanes));
      const __m512i difference =
          _mm512_maskz_abs_epi32(kAllLanes, _mm512_sub_epi32(guideCentre[g], widen(guide + at + g * kLanes)));
      const __m512 wr = rangeWeights<kChunks>(difference, leading, table);
      num[g] = _mm512_add_ps(num[g], _mm512_mul_ps(_mm512_mul_ps(value, ws), wr));
      den[g] = _mm512_add_ps(den[g], _mm512_mul_ps(wr, ws));
    }
  }
  for (int g = 0; g < kGroups; ++g) finishLanes(num[g], den[g], rounding, out + g * kLanes);
}

// A run of at least kLanes outputs; the last pass ends at the run's end.
template <int kChunks>
TESSIK_LEVEL("arch=x86-64-v4")
void accumulateRunPasses(const int16_t* src, const int16_t* guide, std::ptrdiff_t centre, int count, int16_t* out,
                         const Kernel& kernel, const RangeTable& range, Rounding rounding) {
  __m512 leading[2 * kLeadingChunks];
  for (int c = 0; c < 2 * kChunks; ++c) leading[c] = _mm512_load_ps(range.leading + 16 * c);
  if (count < 2 * kLanes) {
    for (int done = 0; done < count; done += kLanes) {
      const int start = done + kLanes <= count ? done : count - kLanes;
      accumulateGroups<kChunks, 1>(src, guide, centre + start, out + start, kernel, leading, range.data(), rounding);
    }
    return;
  }
  for (int done = 0; done < count; done += 2 * kLanes) {
    const int start = done + 2 * kLanes <= count ? done : count - 2 * kLanes;
    accumulateGroups<kChunks, 2>(src, guide, centre + start, out + start, kernel, leading, range.data(), rounding);
  }
}

TESSIK_LEVEL("arch=x86-64-v4")
void accumulateRunLanes(const int16_t* src, const int16_t* guide, std::ptrdiff_t centre, int count, int16_t* out,
                        const Kernel& kernel, const RangeTable& range, Rounding rounding) {
  switch (range.chunks) {
    case 1:
      return accumulateRunPasses<1>(src, guide, centre, count, out, kernel, range, rounding);
    case 2:
      return accumulateRunPasses<2>(src, guide, centre, count, out, kernel, range, rounding);
    case 3:
      return accumulateRunPasses<3>(src, guide, centre, count, out, kernel, range, rounding);
    case 4:
      return accumulateRunPasses<4>(src, guide, centre, count, out, kernel, range, rounding);
    case 5:
      return accumulateRunPasses<5>(src, guide, centre, count, out, kernel, range, rounding);
    case 6:
      return accumulateRunPasses<6>(src, guide, centre, count, out, kernel, range, rounding);
    case 7:
      return accumulateRunPasses<7>(src, guide, centre, count, out, kernel, range, rounding);
    case 8:
      return accumulateRunPasses<8>(src, guide, centre, count, out, kernel, range, rounding);
    default:
      return accumulateRunPasses<0>(src, guide, centre, count, out, kernel, range, rounding);
  }
}

#endif

// A run of `count` consecutive output values whose windows all lie inside the array, the first centred
// at `centre`.
void accumulateRunInside(const int16_t* src, const int16_t* guide, std::ptrdiff_t centre, int count, int16_t* out,
                         const Kernel& kernel, const RangeTable& range, Rounding rounding) {
  if (count < kLanes) {
    for (int done = 0; done < count; ++done) {
      out[done] = accumulateInside(src, guide, centre + done, kernel, range.data(), rounding);
    }
    return;
  }
  accumulateRunLanes(src, guide, centre, count, out, kernel, range, rounding);
}

inline int clampIndex(int value, int last) {
  return value < 0 ? 0 : (value > last ? last : value);
}

// One output value with neighbour coordinates clamped to the array (edge replication).
inline int16_t accumulateClamped(const int16_t* src, const int16_t* guide, int x, int y, int z, int width, int height,
                                 int depth, const Kernel& kernel, const float* range, Rounding rounding) {
  const std::ptrdiff_t rowStride = width;
  const std::ptrdiff_t sliceStride = rowStride * height;
  const int guideCentre = guide[z * sliceStride + y * rowStride + x];
  float num = 0.0f;
  float den = 0.0f;
  for (std::size_t t = 0; t < kernel.size(); ++t) {
    const int qx = clampIndex(x + kernel.dx[t], width - 1);
    const int qy = clampIndex(y + kernel.dy[t], height - 1);
    const int qz = clampIndex(z + kernel.dz[t], depth - 1);
    const std::ptrdiff_t q = qz * sliceStride + qy * rowStride + qx;
    const float wr = range[guideDifference(guideCentre, guide[q])];
    const float ws = kernel.weight[t];
    num = num + static_cast<float>(src[q]) * ws * wr;
    den = den + wr * ws;
  }
  return finish(num, den, rounding);
}

// Windows of the slice filters stay inside the slice: only pixels at least the radius away from the
// border are written, the others keep what the caller had there.
void filterSliceInterior(const int16_t* src, const int16_t* guide, int16_t* dst, int radiusX, int radiusY,
                         float sigmaXSquared, float sigmaYSquared, float sigmaRange) {
  Kernel kernel;
  for (int dy = -radiusY; dy <= radiusY; ++dy) {
    const float wy = gaussianWeight(static_cast<float>(dy * dy), sigmaYSquared);
    for (int dx = -radiusX; dx <= radiusX; ++dx) {
      const float wx = gaussianWeight(static_cast<float>(dx * dx), sigmaXSquared);
      kernel.add(dx, dy, 0, cutOff(wx * wy, kCutOff), kSliceSize, kSliceVoxels);
    }
  }
  const RangeTable range = buildRangeTable(sigmaRange, kCutOff);
  const int count = kSliceSize - 2 * radiusX;
  for (int y = radiusY; y <= kSliceSize - 1 - radiusY; ++y) {
    const std::ptrdiff_t centre = static_cast<std::ptrdiff_t>(y) * kSliceSize + radiusX;
    accumulateRunInside(src, guide, centre, count, dst + centre, kernel, range, Rounding::kRoundf);
  }
}

bool sliceKernelFits(int radiusX, int radiusY) {
  return radiusX >= 0 && radiusY >= 0 && (2 * radiusX + 1) * (2 * radiusY + 1) <= kMostSliceKernelWeights;
}

// Radius 1 + trunc(1.43 sigma), worked in double; sigma 0 has radius 0. Returns -1 for sigmas whose
// window could never fit the kernel table.
int radiusFromSigma(float sigma) {
  if (sigma == 0.0f) return 0;
  const double scaled = 1.430615164520744 * static_cast<double>(sigma);
  if (!(std::fabs(scaled) < 1000.0)) return -1;
  return 1 + static_cast<int>(scaled);
}

}  // namespace

void bilateralSlice(const int16_t* src, const int16_t* guide, int16_t* dst, float sigmaRange, float sigmaX,
                    float sigmaY) {
  const int radiusX = radiusFromSigma(sigmaX);
  const int radiusY = radiusFromSigma(sigmaY);
  // A window over 256 weights (or a negative radius) is refused: nothing is written.
  if (!sliceKernelFits(radiusX, radiusY)) return;
  try {
    const float sigmaXSquared = radiusX == 0 ? 0.0001f : std::pow(sigmaX, 2.0f);
    const float sigmaYSquared = radiusY == 0 ? 0.0001f : std::pow(sigmaY, 2.0f);
    filterSliceInterior(src, guide, dst, radiusX, radiusY, sigmaXSquared, sigmaYSquared, sigmaRange);
  } catch (const std::bad_alloc&) {
    // No memory for the tables: the destination is left as it was.
  }
}

void bilateralSliceFixedRadius(const int16_t* src, const int16_t* guide, int16_t* dst, float sigmaRange, int radius,
                               float sigmaSpatial) {
  if (!sliceKernelFits(radius, radius)) return;
  try {
    const float sigmaSquared = std::pow(sigmaSpatial, 2.0f);
    filterSliceInterior(src, guide, dst, radius, radius, sigmaSquared, sigmaSquared, sigmaRange);
  } catch (const std::bad_alloc&) {
  }
}

void bilateralImageThreaded(const int16_t* src, const int16_t* guide, int16_t* dst, int width, int height,
                            float sigmaRange, int radius, float sigmaSpatial) {
  // Radii beyond 16 bits are refused (their window loops would overflow).
  if (width <= 0 || height <= 0 || radius > kLargestThreadedRadius) return;
  try {
    const std::vector<float> factor = axisFactors(radius, sigmaSpatial * sigmaSpatial);
    Kernel kernel;
    for (int dy = -radius; dy <= radius; ++dy) {
      const float wy = factor[dy + radius];
      if (wy < kThreadedCutOff) continue;  // every product of this row is cut off too
      for (int dx = -radius; dx <= radius; ++dx) {
        kernel.add(dx, dy, 0, cutOff(wy * factor[dx + radius], kThreadedCutOff), width, 0);
      }
    }
    const RangeTable range = buildRangeTable(sigmaRange, kThreadedCutOff);
    const int band = height / 4;
    auto rowsOfPart = [band, height](int part, int& firstRow, int& lastRow) {
      firstRow = part * band;
      lastRow = part == 3 ? height - 1 : firstRow + band - 1;
    };

    // Edge replication through copies padded by the kernel's reach: every pixel then takes the unclamped
    // lane path and reads exactly the values clamping would give. Each worker copies a strip of its rows at
    // a time (with the rows its windows reach) into its own small buffers, which stay in the cache. Reaches
    // that would make the padded image much larger than the image keep the per-pixel clamping below.
    int reachX = 0, reachY = 0;
    for (std::size_t t = 0; t < kernel.size(); ++t) {
      reachX = std::max(reachX, std::abs(kernel.dx[t]));
      reachY = std::max(reachY, std::abs(kernel.dy[t]));
    }
    const std::ptrdiff_t paddedWidth = static_cast<std::ptrdiff_t>(width) + 2 * reachX;
    const std::ptrdiff_t paddedHeight = static_cast<std::ptrdiff_t>(height) + 2 * reachY;
    if (paddedWidth * paddedHeight <= 4 * static_cast<std::ptrdiff_t>(width) * height + 65536) {
      // At least twice the reach, so the rows copied twice stay a small share.
      const int stripRows = std::min(std::max(16, 2 * reachY), height);
      const std::size_t stripSize = static_cast<std::size_t>((stripRows + 2 * reachY) * paddedWidth);
      std::vector<int16_t> strips(2 * 4 * stripSize);
      Kernel padded;
      for (std::size_t t = 0; t < kernel.size(); ++t) {
        padded.add(kernel.dx[t], kernel.dy[t], 0, kernel.weight[t], paddedWidth, 0);
      }
      // Padded rows of image rows first - reachY .. first + rows - 1 + reachY, clamped.
      auto copyPadded = [&](int16_t* strip, const int16_t* image, int first, int rows) {
        for (int r = 0; r < rows + 2 * reachY; ++r) {
          const int16_t* from = image + static_cast<std::ptrdiff_t>(clampIndex(first + r - reachY, height - 1)) * width;
          int16_t* to = strip + r * paddedWidth;
          std::fill(to, to + reachX, from[0]);
          std::copy(from, from + width, to + reachX);
          std::fill(to + reachX + width, to + paddedWidth, from[width - 1]);
        }
      };
      kestrave::fanOut(4, [&](int part) {
        int firstRow = 0, lastRow = -1;
        rowsOfPart(part, firstRow, lastRow);
        int16_t* stripSrc = strips.data() + 2 * part * stripSize;
        int16_t* stripGuide = stripSrc + stripSize;
        for (int y0 = firstRow; y0 <= lastRow; y0 += stripRows) {
          const int rows = std::min(stripRows, lastRow - y0 + 1);
          copyPadded(stripSrc, src, y0, rows);
          copyPadded(stripGuide, guide, y0, rows);
          for (int y = y0; y < y0 + rows; ++y) {
            accumulateRunInside(stripSrc, stripGuide, (y - y0 + reachY) * paddedWidth + reachX, width,
                                dst + static_cast<std::ptrdiff_t>(y) * width, padded, range, Rounding::kHalfUp);
          }
        }
      });
      return;
    }

    // Pixels whose window needs no clamping take the direct path; it gives the same sums.
    const int reach = radius < 0 ? 0 : radius;
    kestrave::fanOut(4, [&](int part) {
      int firstRow = 0, lastRow = -1;
      rowsOfPart(part, firstRow, lastRow);
      for (int y = firstRow; y <= lastRow; ++y) {
        const bool rowInside = y - reach >= 0 && y + reach <= height - 1;
        const int firstInside = rowInside ? reach : width;
        const int endInside = rowInside ? std::max(width - reach, firstInside) : width;
        const std::ptrdiff_t rowStart = static_cast<std::ptrdiff_t>(y) * width;
        for (int x = 0; x < width; ++x) {
          if (x == firstInside && endInside > firstInside) {
            accumulateRunInside(src, guide, rowStart + x, endInside - firstInside, dst + rowStart + x, kernel, range,
                                Rounding::kHalfUp);
            x = endInside - 1;
            continue;
          }
          dst[rowStart + x] =
              accumulateClamped(src, guide, x, y, 0, width, height, 1, kernel, range.data(), Rounding::kHalfUp);
        }
      }
    });
  } catch (const std::bad_alloc&) {
  }
}

namespace {

Kernel buildVolumeKernel(int radiusXY, int radiusZ, float sigmaSpatialSquared, float sigmaZSquared) {
  const std::vector<float> factorZ = axisFactors(radiusZ, sigmaZSquared);
  const std::vector<float> factorXY = axisFactors(radiusXY, sigmaSpatialSquared);
  Kernel kernel;
  // Each factor is at most 1, so one factor under the cut-off cuts the whole product: skip it early.
  for (int dz = -radiusZ; dz <= radiusZ; ++dz) {
    const float wz = factorZ[dz + radiusZ];
    if (wz < kCutOff) continue;
    for (int dy = -radiusXY; dy <= radiusXY; ++dy) {
      const float wy = factorXY[dy + radiusXY];
      if (wy < kCutOff) continue;
      for (int dx = -radiusXY; dx <= radiusXY; ++dx) {
        const float wx = factorXY[dx + radiusXY];
        kernel.add(dx, dy, dz, cutOff(wx * wy * wz, kCutOff), kSliceSize, kSliceVoxels);
      }
    }
  }
  return kernel;
}

}  // namespace

void bilateralVolumeRectangle(const int16_t* srcVolume, const int16_t* guideVolume, int16_t* dstSlice, float sigmaRange,
                              float sigmaSpatial, int x0, int x1, int y0, int y1, int z, int radiusXY, int radiusZ) {
  // Every window must stay inside the volume: a rectangle reaching outside the slice, slices below 0 or
  // negative radii are refused. The depth is not passed, so slices above z + radiusZ are the caller's.
  if (radiusXY < 0 || radiusZ < 0 || x0 < 0 || y0 < 0 || x1 > kSliceSize - 1 || y1 > kSliceSize - 1 ||
      z - radiusZ < 0) {
    return;
  }
  const int firstX = x0 + radiusXY, lastX = x1 - radiusXY;
  const int firstY = y0 + radiusXY, lastY = y1 - radiusXY;
  if (firstX > lastX || firstY > lastY) return;
  try {
    const float sigmaSpatialSquared = std::pow(sigmaSpatial, 2.0f);
    // radiusZ 0 gives sigma 0: the single z weight is 1 (see gaussianWeight).
    const float sigmaZSquared = std::pow(0.6f * static_cast<float>(radiusZ), 2.0f);
    const Kernel kernel = buildVolumeKernel(radiusXY, radiusZ, sigmaSpatialSquared, sigmaZSquared);
    const RangeTable range = buildRangeTable(sigmaRange, kCutOff);
    for (int y = firstY; y <= lastY; ++y) {
      const std::ptrdiff_t inSlice = static_cast<std::ptrdiff_t>(y) * kSliceSize + firstX;
      accumulateRunInside(srcVolume, guideVolume, z * kSliceVoxels + inSlice, lastX - firstX + 1, dstSlice + inSlice,
                          kernel, range, Rounding::kRoundf);
    }
  } catch (const std::bad_alloc&) {
  }
}

void bilateralVolumeSlice(const int16_t* srcVolume, const int16_t* guideVolume, int16_t* dstSlice, int nz,
                          float sigmaRange, int radiusXY, float sigmaSpatial, int radiusZ, float sigmaZ, int z,
                          int workerCount) {
  // The centre voxel is read unclamped, so z must be a slice of the volume.
  if (nz <= 0 || z < 0 || z >= nz) return;
  try {
    const Kernel kernel = buildVolumeKernel(radiusXY, radiusZ, std::pow(sigmaSpatial, 2.0f), std::pow(sigmaZ, 2.0f));
    const RangeTable range = buildRangeTable(sigmaRange, kCutOff);
    const int reachXY = radiusXY < 0 ? 0 : radiusXY;
    const int reachZ = radiusZ < 0 ? 0 : radiusZ;
    const bool slicesInside = z - reachZ >= 0 && z + reachZ <= nz - 1;
    auto computeRows = [&](int firstRow, int lastRow) {
      for (int y = firstRow; y <= lastRow; ++y) {
        const bool rowInside = slicesInside && y - reachXY >= 0 && y + reachXY <= kSliceSize - 1;
        const int firstInside = rowInside ? reachXY : kSliceSize;
        const int endInside = rowInside ? std::max(kSliceSize - reachXY, firstInside) : kSliceSize;
        const std::ptrdiff_t rowStart = static_cast<std::ptrdiff_t>(y) * kSliceSize;
        for (int x = 0; x < kSliceSize; ++x) {
          if (x == firstInside && endInside > firstInside) {
            accumulateRunInside(srcVolume, guideVolume, z * kSliceVoxels + rowStart + x, endInside - firstInside,
                                dstSlice + rowStart + x, kernel, range, Rounding::kRoundf);
            x = endInside - 1;
            continue;
          }
          dstSlice[rowStart + x] = accumulateClamped(srcVolume, guideVolume, x, y, z, kSliceSize, kSliceSize, nz,
                                                     kernel, range.data(), Rounding::kRoundf);
        }
      }
    };
    if (workerCount <= 0) {
      computeRows(0, kSliceSize - 1);
    } else {
      const int band = kSliceSize / workerCount;
      kestrave::fanOut(workerCount, [&](int part) { computeRows(part * band, part * band + band - 1); });
    }
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace tessik
