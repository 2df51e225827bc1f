#include "fft.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "kernel_arithmetic.h"
#include "vector_clones.h"

// Helpers of the per-level kernels, compiled into each level's copy.
#if defined(__GNUC__) && !defined(__clang__)
#define TESSIK_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define TESSIK_ALWAYS_INLINE inline
#endif

namespace tessik {
namespace {

constexpr int kRowFloats = 512;

// Number of halvings until 1 (floor of log2). Exact, unlike a ratio of float logarithms, which gives
// 12.999999 for 8192 and would drop a stage.
int stageCount(int n) {
  int stages = 0;
  while (n > 1) {
    n /= 2;
    ++stages;
  }
  return stages;
}

}  // namespace

namespace {

// One butterfly at a time, in the order of the algorithm; short transforms take this path.
void transformScalar(float* re, float* im, int n, int dir, const TwiddleTables& tables) {
  const float* sine = tables.sine.data();
  const float* cosine = tables.cosine.data();
  const float direction = static_cast<float>(dir);
  const int stages = stageCount(n);

  // Decimation in frequency; a butterfly multiplies the difference by cos - i dir sin.
  int half = n;
  int groups = 1;
  for (int stage = 0; stage < stages; ++stage) {
    half /= 2;
    for (int group = 0; group < groups; ++group) {
      const int base = group * 2 * half;
      for (int i = 0; i < half; ++i) {
        const int a = base + i;
        const int b = a + half;
        const int k = i * groups;
        const float dr = re[a] - re[b];
        const float di = im[a] - im[b];
        re[a] = re[a] + re[b];
        im[a] = im[a] + im[b];
        if (k == 0) {
          re[b] = dr;
          im[b] = di;
        } else {
          re[b] = sine[k] * di * direction + cosine[k] * dr;
          im[b] = cosine[k] * di - sine[k] * dr * direction;
        }
      }
    }
    groups *= 2;
  }

  forEachBitReversalPair(n, [&](int i, int j) {
    std::swap(re[i], re[j]);
    std::swap(im[i], im[j]);
  });
  if (dir == -1) scaleInverse(re, im, n);
}

// Sixteen floats read and written anywhere in a float array; int lanes for shuffle patterns.
typedef float Lanes16 __attribute__((vector_size(16 * sizeof(float)), aligned(alignof(float)), may_alias));
typedef int32_t Indices16 __attribute__((vector_size(16 * sizeof(int32_t))));

// Sixteen lanes of a vector working set.
constexpr int kLanes = 16;
// Element alignment only: the lane buffers come from std::vector<float>.
typedef float Lanes __attribute__((vector_size(kLanes * sizeof(float)), aligned(alignof(float))));

// Sixteen 16-bit values read anywhere.
typedef int16_t Values16 __attribute__((vector_size(kLanes * sizeof(int16_t)), aligned(alignof(int16_t)), may_alias));

TESSIK_ALWAYS_INLINE void interleave(Lanes& low, Lanes& high, const Lanes& a, const Lanes& b) {
#if defined(__GNUC__) && !defined(__clang__)
  typedef int32_t Picks __attribute__((vector_size(kLanes * sizeof(int32_t))));
  low = __builtin_shuffle(a, b, Picks{0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23});
  high = __builtin_shuffle(a, b, Picks{8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31});
#else
  low = __builtin_shufflevector(a, b, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
  high = __builtin_shufflevector(a, b, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
#endif
}

// 16 x 16 transpose in place: interleaving row i with row i + 8 moves element (row, column) to the
// position whose 8-bit index (row bits, then column bits) is rotated left by one; four rounds transpose.
TESSIK_ALWAYS_INLINE void transpose16(Lanes* rows) {
  for (int round = 0; round < 4; ++round) {
    Lanes moved[kLanes];
    for (int i = 0; i < kLanes / 2; ++i) interleave(moved[2 * i], moved[2 * i + 1], rows[i], rows[i + kLanes / 2]);
    for (int i = 0; i < kLanes; ++i) rows[i] = moved[i];
  }
}

// Butterflies of a stage with half < 16 on 32 consecutive elements: the "a" elements and the "b"
// elements are gathered into two vectors by `pickA` and `pickB`, and put back by `backLow`/`backHigh`.
// `twiddleSine`/`twiddleCosine` hold each lane's table entries, `untwiddled` marks lanes with k = 0.
struct SmallStage {
  Indices16 pickA, pickB, backLow, backHigh;
};

// Lane i of the result is lane picks[i] of the 32 lanes of `low` followed by `high`.
// Written through a reference: a 64-byte vector returned by value would depend on the level's ABI.
inline void pickLanes(Lanes16& picked, const Lanes16& low, const Lanes16& high, const Indices16& picks) {
#if defined(__GNUC__) && !defined(__clang__)
  picked = __builtin_shuffle(low, high, picks);
#else
  // clang (the fuzzing build) has no run-time two-vector shuffle; the same moves lane by lane.
  for (int lane = 0; lane < 16; ++lane) picked[lane] = picks[lane] < 16 ? low[picks[lane]] : high[picks[lane] - 16];
#endif
}

inline void smallStageButterflies(float* re, float* im, int n, float direction, const SmallStage& stage,
                                  const Lanes16& twiddleSine, const Lanes16& twiddleCosine,
                                  const Indices16& untwiddled) {
  for (int chunk = 0; chunk < n; chunk += 32) {
    const Lanes16 lowRe = *reinterpret_cast<const Lanes16*>(re + chunk);
    const Lanes16 highRe = *reinterpret_cast<const Lanes16*>(re + chunk + 16);
    const Lanes16 lowIm = *reinterpret_cast<const Lanes16*>(im + chunk);
    const Lanes16 highIm = *reinterpret_cast<const Lanes16*>(im + chunk + 16);
    Lanes16 ra;
    pickLanes(ra, lowRe, highRe, stage.pickA);
    Lanes16 rb;
    pickLanes(rb, lowRe, highRe, stage.pickB);
    Lanes16 ia;
    pickLanes(ia, lowIm, highIm, stage.pickA);
    Lanes16 ib;
    pickLanes(ib, lowIm, highIm, stage.pickB);
    const Lanes16 dr = ra - rb;
    const Lanes16 di = ia - ib;
    const Lanes16 sumRe = ra + rb;
    const Lanes16 sumIm = ia + ib;
    const Lanes16 turnedRe = twiddleSine * di * direction + twiddleCosine * dr;
    const Lanes16 turnedIm = twiddleCosine * di - twiddleSine * dr * direction;
    const Lanes16 differenceRe = untwiddled ? dr : turnedRe;
    const Lanes16 differenceIm = untwiddled ? di : turnedIm;
    pickLanes(*reinterpret_cast<Lanes16*>(re + chunk), sumRe, differenceRe, stage.backLow);
    pickLanes(*reinterpret_cast<Lanes16*>(re + chunk + 16), sumRe, differenceRe, stage.backHigh);
    pickLanes(*reinterpret_cast<Lanes16*>(im + chunk), sumIm, differenceIm, stage.backLow);
    pickLanes(*reinterpret_cast<Lanes16*>(im + chunk + 16), sumIm, differenceIm, stage.backHigh);
  }
}

// Bit-reversal permutation of n = 16 m values (m >= 16) through 16 x 16 transposes. With the values as a
// 16 x m matrix M (row p holds values p * m .. p * m + m - 1), the result's values c * 16 .. c * 16 + 15
// are M[rev4(d)][rev(c)] for d = 0 .. 15, rev being the bit reversal over log2(m) bits. Sixteen rows of M
// taken in rev4 order, cut to the columns q .. q + 15 and transposed, so give the result rows c with
// rev(c) = q + r. The table of n yields both: reversed[d * m] = rev4(d), reversed[col * 16] = rev(col).
constexpr int kSmallestBlockPermutation = 256;
constexpr int kLargestBlockPermutation = 4096;

TESSIK_ALWAYS_INLINE void permuteByBlocks(float* values, int n, const int* reversed) {
  float copy[kLargestBlockPermutation];
  for (int t = 0; t < n; t += kLanes)
    *reinterpret_cast<Lanes16*>(copy + t) = *reinterpret_cast<const Lanes16*>(values + t);
  const int m = n / kLanes;
  for (int q = 0; q < m; q += kLanes) {
    Lanes rows[kLanes];
    for (int d = 0; d < kLanes; ++d) rows[d] = *reinterpret_cast<const Lanes16*>(copy + reversed[d * m] * m + q);
    transpose16(rows);
    for (int r = 0; r < kLanes; ++r)
      *reinterpret_cast<Lanes16*>(values + reversed[(q + r) * kLanes] * kLanes) = rows[r];
  }
}

// Sixteen neighbouring butterflies of one stage with their twiddles; `first` marks the block holding k = 0,
// whose difference is stored as it is.
TESSIK_ALWAYS_INLINE void stageButterflies(Lanes16& aRe, Lanes16& aIm, Lanes16& bRe, Lanes16& bIm, const float* sineAt,
                                           const float* cosineAt, float direction, bool first) {
  const Lanes16 dr = aRe - bRe;
  const Lanes16 di = aIm - bIm;
  aRe = aRe + bRe;
  aIm = aIm + bIm;
  const Lanes16 sine = *reinterpret_cast<const Lanes16*>(sineAt);
  const Lanes16 cosine = *reinterpret_cast<const Lanes16*>(cosineAt);
  bRe = sine * di * direction + cosine * dr;
  bIm = cosine * di - sine * dr * direction;
  if (first) {
    bRe[0] = dr[0];
    bIm[0] = di[0];
  }
}

// The same butterflies, stage by stage, sixteen neighbouring ones per vector operation (n >= 32). Every
// butterfly performs exactly the scalar operations; stages with half >= 16 read their twiddles from the
// stage-ordered copies, the last four stages regroup 32 elements with shuffles.
TESSIK_VECTOR_CLONES
void transformVector(float* re, float* im, int n, int dir, const TwiddleTables& tables) {
  const float direction = static_cast<float>(dir);
  const float* stageSine = tables.stageSine.data();
  const float* stageCosine = tables.stageCosine.data();
  int half = n;
  int groups = 1;
  // Two stages at a time while both have half >= 16: four elements per position stay in registers.
  while (half / 4 >= 16) {
    const int first = half / 2;  // half of the first of the two stages
    const int second = half / 4;
    const float* nextSine = stageSine + first;
    const float* nextCosine = stageCosine + first;
    for (int group = 0; group < groups; ++group) {
      const int base = group * 2 * first;
      for (int i = 0; i < second; i += 16) {
        float* at[4] = {re + base + i, re + base + i + second, re + base + i + first, re + base + i + first + second};
        Lanes16 valuesRe[4], valuesIm[4];
        for (int e = 0; e < 4; ++e) {
          valuesRe[e] = *reinterpret_cast<const Lanes16*>(at[e]);
          valuesIm[e] = *reinterpret_cast<const Lanes16*>(at[e] - re + im);
        }
        stageButterflies(valuesRe[0], valuesIm[0], valuesRe[2], valuesIm[2], stageSine + i, stageCosine + i, direction,
                         i == 0);
        stageButterflies(valuesRe[1], valuesIm[1], valuesRe[3], valuesIm[3], stageSine + i + second,
                         stageCosine + i + second, direction, false);
        stageButterflies(valuesRe[0], valuesIm[0], valuesRe[1], valuesIm[1], nextSine + i, nextCosine + i, direction,
                         i == 0);
        stageButterflies(valuesRe[2], valuesIm[2], valuesRe[3], valuesIm[3], nextSine + i, nextCosine + i, direction,
                         i == 0);
        for (int e = 0; e < 4; ++e) {
          *reinterpret_cast<Lanes16*>(at[e]) = valuesRe[e];
          *reinterpret_cast<Lanes16*>(at[e] - re + im) = valuesIm[e];
        }
      }
    }
    stageSine += first + second;
    stageCosine += first + second;
    groups *= 4;
    half /= 4;
  }
  while (half / 2 >= 16) {
    half /= 2;
    for (int group = 0; group < groups; ++group) {
      const int base = group * 2 * half;
      for (int i = 0; i < half; i += 16) {
        float* aRe = re + base + i;
        float* aIm = im + base + i;
        float* bRe = aRe + half;
        float* bIm = aIm + half;
        const Lanes16 ra = *reinterpret_cast<const Lanes16*>(aRe);
        const Lanes16 rb = *reinterpret_cast<const Lanes16*>(bRe);
        const Lanes16 ia = *reinterpret_cast<const Lanes16*>(aIm);
        const Lanes16 ib = *reinterpret_cast<const Lanes16*>(bIm);
        const Lanes16 dr = ra - rb;
        const Lanes16 di = ia - ib;
        *reinterpret_cast<Lanes16*>(aRe) = ra + rb;
        *reinterpret_cast<Lanes16*>(aIm) = ia + ib;
        const Lanes16 sine = *reinterpret_cast<const Lanes16*>(stageSine + i);
        const Lanes16 cosine = *reinterpret_cast<const Lanes16*>(stageCosine + i);
        Lanes16 turnedRe = sine * di * direction + cosine * dr;
        Lanes16 turnedIm = cosine * di - sine * dr * direction;
        if (i == 0) {  // k = 0: the difference is stored as it is
          turnedRe[0] = dr[0];
          turnedIm[0] = di[0];
        }
        *reinterpret_cast<Lanes16*>(bRe) = turnedRe;
        *reinterpret_cast<Lanes16*>(bIm) = turnedIm;
      }
    }
    stageSine += half;
    stageCosine += half;
    groups *= 2;
  }

  // half is 16 here; the stages with half 8, 4, 2 and 1 remain. Lane l of a stage with half h works on
  // i = (its "a" position) mod 2h, so its table entry is i * groups and lanes with i = 0 are untwiddled.
  static const SmallStage kStages[4] = {
      {{0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23},
       {8, 9, 10, 11, 12, 13, 14, 15, 24, 25, 26, 27, 28, 29, 30, 31},
       {0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23},
       {8, 9, 10, 11, 12, 13, 14, 15, 24, 25, 26, 27, 28, 29, 30, 31}},
      {{0, 1, 2, 3, 8, 9, 10, 11, 16, 17, 18, 19, 24, 25, 26, 27},
       {4, 5, 6, 7, 12, 13, 14, 15, 20, 21, 22, 23, 28, 29, 30, 31},
       {0, 1, 2, 3, 16, 17, 18, 19, 4, 5, 6, 7, 20, 21, 22, 23},
       {8, 9, 10, 11, 24, 25, 26, 27, 12, 13, 14, 15, 28, 29, 30, 31}},
      {{0, 1, 4, 5, 8, 9, 12, 13, 16, 17, 20, 21, 24, 25, 28, 29},
       {2, 3, 6, 7, 10, 11, 14, 15, 18, 19, 22, 23, 26, 27, 30, 31},
       {0, 1, 16, 17, 2, 3, 18, 19, 4, 5, 20, 21, 6, 7, 22, 23},
       {8, 9, 24, 25, 10, 11, 26, 27, 12, 13, 28, 29, 14, 15, 30, 31}},
      {{0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30},
       {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31},
       {0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23},
       {8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31}},
  };
  for (int small = 0; small < 4; ++small) {
    half /= 2;
    Lanes16 sine, cosine;
    Indices16 untwiddled;
    for (int lane = 0; lane < 16; ++lane) {
      const int i = kStages[small].pickA[lane] % (2 * half);
      sine[lane] = tables.sine[i * groups];
      cosine[lane] = tables.cosine[i * groups];
      untwiddled[lane] = i == 0 ? -1 : 0;
    }
    smallStageButterflies(re, im, n, direction, kStages[small], sine, cosine, untwiddled);
    groups *= 2;
  }

  if (n >= kSmallestBlockPermutation && n <= kLargestBlockPermutation) {
    permuteByBlocks(re, n, tables.reversed.data());
    permuteByBlocks(im, n, tables.reversed.data());
  } else {
    const int* pairs = tables.swapPairs.data();
    const std::size_t pairCount = tables.swapPairs.size() / 2;
    for (std::size_t p = 0; p < pairCount; ++p) {
      const int i = pairs[2 * p];
      const int j = pairs[2 * p + 1];
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
  }
  if (dir == -1) scaleInverse(re, im, n);
}

}  // namespace

void transformInPlace(float* re, float* im, int n, int dir, const TwiddleTables& tables) {
  if (n <= 0) return;
  if (n >= 32 && tables.length == n) {
    transformVector(re, im, n, dir, tables);
  } else {
    transformScalar(re, im, n, dir, tables);
  }
}

void complexTransform(float* re, float* im, int n, int dir, int own) {
  if (n <= 0) return;
  const TwiddleTables* tables = own == 1 ? fillTwiddleSlot(n) : twiddleSlot();
  // Missing tables, or tables of another length, would index past them: refuse.
  if (tables != nullptr && tables->length == n) transformInPlace(re, im, n, dir, *tables);
  if (own == 1) releaseTwiddleSlot();
}

namespace {

// Sixteen transforms side by side: element t of lane l at [t][l]. Every lane performs exactly the
// operations of transformInPlace on its own data, in the same order; only the visiting order of the
// independent transforms changes.
TESSIK_VECTOR_CLONES
void transformLanes(Lanes* re, Lanes* im, int n, int dir, const float* sine, const float* cosine) {
  const float direction = static_cast<float>(dir);
  const int stages = stageCount(n);
  int half = n;
  int groups = 1;
  for (int stage = 0; stage < stages; ++stage) {
    half /= 2;
    for (int group = 0; group < groups; ++group) {
      const int base = group * 2 * half;
      for (int i = 0; i < half; ++i) {
        const int a = base + i;
        const int b = a + half;
        const int k = i * groups;
        const Lanes ra = re[a], rb = re[b], ia = im[a], ib = im[b];
        const Lanes dr = ra - rb;
        const Lanes di = ia - ib;
        re[a] = ra + rb;
        im[a] = ia + ib;
        if (k == 0) {
          re[b] = dr;
          im[b] = di;
        } else {
          const float s = sine[k];
          const float c = cosine[k];
          re[b] = s * di * direction + c * dr;
          im[b] = c * di - s * dr * direction;
        }
      }
    }
    groups *= 2;
  }
  forEachBitReversalPair(n, [&](int i, int j) {
    // Written out: std::swap would deduce the vector type without its reduced alignment.
    const Lanes keptRe = re[i], keptIm = im[i];
    re[i] = re[j];
    im[i] = im[j];
    re[j] = keptRe;
    im[j] = keptIm;
  });
  if (dir == -1) {
    // Written out too: a template would take the vector type without its reduced alignment.
    const float scale = 1.0f / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
      re[i] = re[i] * scale;
      im[i] = im[i] * scale;
    }
  }
}

// Rows y0 .. y0 + count - 1 into lane order (element x of row y0 + l at [x][l]); unused lanes hold 0.
void gatherRows(const int16_t* img, const float* re, const float* im, int n, int dir, int y0, int count, Lanes* laneRe,
                Lanes* laneIm) {
  for (int x = 0; x < n; ++x) {
    laneRe[x] = Lanes{};
    laneIm[x] = Lanes{};
  }
  for (int l = 0; l < count; ++l) {
    const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(y0 + l);
    if (dir == 1) {
      const int16_t* source = img + row * n;
      for (int x = 0; x < n; ++x) laneRe[x][l] = static_cast<float>(source[x]);
    } else {
      const float* rowRe = re + row * kRowFloats;
      const float* rowIm = im + row * kRowFloats;
      for (int x = 0; x < n; ++x) {
        laneRe[x][l] = rowRe[x];
        laneIm[x][l] = rowIm[x];
      }
    }
  }
}

void scatterRows(float* re, float* im, int n, int y0, int count, const Lanes* laneRe, const Lanes* laneIm) {
  for (int l = 0; l < count; ++l) {
    const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(y0 + l);
    float* rowRe = re + row * kRowFloats;
    float* rowIm = im + row * kRowFloats;
    for (int x = 0; x < n; ++x) {
      rowRe[x] = laneRe[x][l];
      rowIm[x] = laneIm[x][l];
    }
  }
}

}  // namespace

namespace {

// One butterfly of sixteen lanes, the operations of transformInPlace.
TESSIK_ALWAYS_INLINE void butterfly(Lanes& aRe, Lanes& aIm, Lanes& bRe, Lanes& bIm, int k, float direction,
                                    const float* sine, const float* cosine) {
  const Lanes dr = aRe - bRe;
  const Lanes di = aIm - bIm;
  aRe = aRe + bRe;
  aIm = aIm + bIm;
  if (k == 0) {
    bRe = dr;
    bIm = di;
  } else {
    const float s = sine[k];
    const float c = cosine[k];
    bRe = s * di * direction + c * dr;
    bIm = c * di - s * dr * direction;
  }
}

// The butterfly stages of sixteen side-by-side transforms, without the final bit-reversal and scaling
// (the callers read the result through the permutation). Two stages at a time work on four elements
// kept in registers: every butterfly sees the same operands as in stage order, so each lane's values
// are those of transformInPlace.
TESSIK_ALWAYS_INLINE void butterflyStages(Lanes* re, Lanes* im, int n, float direction, const float* sine,
                                          const float* cosine) {
  int stagesLeft = stageCount(n);
  int half = n / 2;  // of the next stage
  int groups = 1;
  for (; stagesLeft >= 2; stagesLeft -= 2) {
    const int quarter = half / 2;
    for (int group = 0; group < groups; ++group) {
      const int base = group * 2 * half;
      for (int i = 0; i < quarter; ++i) {
        const int x0 = base + i, x1 = x0 + quarter, x2 = x0 + half, x3 = x2 + quarter;
        Lanes re0 = re[x0], re1 = re[x1], re2 = re[x2], re3 = re[x3];
        Lanes im0 = im[x0], im1 = im[x1], im2 = im[x2], im3 = im[x3];
        butterfly(re0, im0, re2, im2, i * groups, direction, sine, cosine);
        butterfly(re1, im1, re3, im3, (i + quarter) * groups, direction, sine, cosine);
        butterfly(re0, im0, re1, im1, i * 2 * groups, direction, sine, cosine);
        butterfly(re2, im2, re3, im3, i * 2 * groups, direction, sine, cosine);
        re[x0] = re0;
        re[x1] = re1;
        re[x2] = re2;
        re[x3] = re3;
        im[x0] = im0;
        im[x1] = im1;
        im[x2] = im2;
        im[x3] = im3;
      }
    }
    half /= 4;
    groups *= 4;
  }
  if (stagesLeft == 1) {
    for (int group = 0; group < groups; ++group) {
      const int base = group * 2 * half;
      for (int i = 0; i < half; ++i) {
        Lanes re0 = re[base + i], re1 = re[base + i + half], im0 = im[base + i], im1 = im[base + i + half];
        butterfly(re0, im0, re1, im1, i * groups, direction, sine, cosine);
        re[base + i] = re0;
        re[base + i + half] = re1;
        im[base + i] = im0;
        im[base + i + half] = im1;
      }
    }
  }
}

// Element t of a finished transform is element reversed[t] before the permutation; the inverse then
// multiplies it by 1 / n, as scaleInverse does. Written through a reference: a 64-byte vector returned
// by value would depend on the level's ABI.
TESSIK_ALWAYS_INLINE void finishedElement(Lanes& value, const Lanes* lanes, const int* reversed, int t, int dir,
                                          float scale) {
  value = lanes[reversed[t]];
  if (dir == -1) value = value * scale;
}

// n >= 16: rows sixteen at a time, moved into lane order and back by 16 x 16 block transposes into
// column blocks (sixteen neighbouring columns, all rows, side by side and contiguous), which the column
// transforms then work on in place before writing the result rows.
TESSIK_VECTOR_CLONES
void transform2dBlocks(int16_t* img, float* re, float* im, int n, int dir, const float* sine, const float* cosine,
                       const int* reversed, Lanes* laneRe, Lanes* laneIm, Lanes* columnsRe, Lanes* columnsIm) {
  const float direction = static_cast<float>(dir);
  const float scale = 1.0f / static_cast<float>(n);
  auto rowAt = [](float* values, int y, int x) { return values + static_cast<std::ptrdiff_t>(y) * kRowFloats + x; };
  // The return type spelled out: a deduced one would drop the vectors' reduced alignment.
  auto columnBlock = [n](Lanes* columns, int x0) -> Lanes* {
    return columns + static_cast<std::ptrdiff_t>(x0 / kLanes) * n;
  };

  for (int y0 = 0; y0 < n; y0 += kLanes) {
    for (int x0 = 0; x0 < n; x0 += kLanes) {
      Lanes blockRe[kLanes], blockIm[kLanes];
      for (int l = 0; l < kLanes; ++l) {
        if (dir == 1) {
          const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(y0 + l) * n;
          blockRe[l] = __builtin_convertvector(*reinterpret_cast<const Values16*>(img + row + x0), Lanes);
          blockIm[l] = Lanes{};
        } else {
          blockRe[l] = *reinterpret_cast<const Lanes16*>(rowAt(re, y0 + l, x0));
          blockIm[l] = *reinterpret_cast<const Lanes16*>(rowAt(im, y0 + l, x0));
        }
      }
      transpose16(blockRe);
      transpose16(blockIm);
      for (int x = 0; x < kLanes; ++x) {
        laneRe[x0 + x] = blockRe[x];
        laneIm[x0 + x] = blockIm[x];
      }
    }
    butterflyStages(laneRe, laneIm, n, direction, sine, cosine);
    for (int x0 = 0; x0 < n; x0 += kLanes) {
      Lanes blockRe[kLanes], blockIm[kLanes];
      for (int x = 0; x < kLanes; ++x) {
        finishedElement(blockRe[x], laneRe, reversed, x0 + x, dir, scale);
        finishedElement(blockIm[x], laneIm, reversed, x0 + x, dir, scale);
      }
      transpose16(blockRe);
      transpose16(blockIm);
      Lanes* toRe = columnBlock(columnsRe, x0) + y0;
      Lanes* toIm = columnBlock(columnsIm, x0) + y0;
      for (int l = 0; l < kLanes; ++l) {
        toRe[l] = blockRe[l];
        toIm[l] = blockIm[l];
      }
    }
  }

  for (int x0 = 0; x0 < n; x0 += kLanes) {
    butterflyStages(columnBlock(columnsRe, x0), columnBlock(columnsIm, x0), n, direction, sine, cosine);
  }
  // Result rows written one after another: stores running along a row cost far less than ones a row apart.
  for (int y = 0; y < n; ++y) {
    for (int x0 = 0; x0 < n; x0 += kLanes) {
      Lanes valuesRe, valuesIm;
      finishedElement(valuesRe, columnBlock(columnsRe, x0), reversed, y, dir, scale);
      finishedElement(valuesIm, columnBlock(columnsIm, x0), reversed, y, dir, scale);
      *reinterpret_cast<Lanes16*>(rowAt(re, y, x0)) = valuesRe;
      *reinterpret_cast<Lanes16*>(rowAt(im, y, x0)) = valuesIm;
      if (dir == -1) {
        int16_t* out = img + static_cast<std::ptrdiff_t>(y) * kRowFloats + x0;
        for (int l = 0; l < kLanes; ++l) out[l] = arithmetic::store16(arithmetic::roundAwayFromZero(valuesRe[l]));
      }
    }
  }
}

// Sizes below the lane count: the rows and columns through the partly filled lane buffers.
void transform2dNarrow(int16_t* img, float* re, float* im, int n, int dir, const float* sine, const float* cosine,
                       Lanes* laneRe, Lanes* laneIm) {
  gatherRows(img, re, im, n, dir, 0, n, laneRe, laneIm);
  transformLanes(laneRe, laneIm, n, dir, sine, cosine);
  scatterRows(re, im, n, 0, n, laneRe, laneIm);
  for (int y = 0; y < n; ++y) {
    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(y) * kRowFloats;
    Lanes valuesRe{}, valuesIm{};
    for (int l = 0; l < n; ++l) {
      valuesRe[l] = re[at + l];
      valuesIm[l] = im[at + l];
    }
    laneRe[y] = valuesRe;
    laneIm[y] = valuesIm;
  }
  transformLanes(laneRe, laneIm, n, dir, sine, cosine);
  for (int y = 0; y < n; ++y) {
    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(y) * kRowFloats;
    for (int l = 0; l < n; ++l) {
      re[at + l] = laneRe[y][l];
      im[at + l] = laneIm[y][l];
      if (dir == -1) img[at + l] = arithmetic::store16(arithmetic::roundAwayFromZero(laneRe[y][l]));
    }
  }
}

}  // namespace

void complexTransform2d(int16_t* img, float* re, float* im, int n, int dir) {
  if (n <= 0 || n > kRowFloats || (n & (n - 1)) != 0) return;
  const TwiddleTables* tables = fillTwiddleSlot(n);
  if (tables == nullptr) return;
  try {
    std::vector<float> laneReStore(static_cast<std::size_t>(n) * kLanes), laneImStore(laneReStore.size());
    auto* laneRe = reinterpret_cast<Lanes*>(laneReStore.data());
    auto* laneIm = reinterpret_cast<Lanes*>(laneImStore.data());
    const float* sine = tables->sine.data();
    const float* cosine = tables->cosine.data();
    if (n < kLanes) {
      transform2dNarrow(img, re, im, n, dir, sine, cosine, laneRe, laneIm);
    } else {
      // Left uninitialised: every element is written by the row transforms before it is read.
      const std::unique_ptr<float[]> columns(new float[2 * static_cast<std::size_t>(n) * n]);
      auto* columnsRe = reinterpret_cast<Lanes*>(columns.get());
      transform2dBlocks(img, re, im, n, dir, sine, cosine, tables->reversed.data(), laneRe, laneIm, columnsRe,
                        columnsRe + static_cast<std::size_t>(n) * n / kLanes);
    }
  } catch (const std::bad_alloc&) {
  }
  releaseTwiddleSlot();
}

}  // namespace tessik
