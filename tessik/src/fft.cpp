#include "fft.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

#include "kernel_arithmetic.h"
#include "vector_clones.h"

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

void transformInPlace(float* re, float* im, int n, int dir, const TwiddleTables& tables) {
  if (n <= 0) return;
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

  // Bit-reversal permutation, j running as the bit-reversed counter of i.
  int j = n / 2;
  for (int i = 1; i < n; ++i) {
    if (j < i) {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
    int h = n;
    for (;;) {
      h /= 2;
      if (h == 0 || j < h) break;
      j -= h;
    }
    j += h;
  }

  if (dir == -1) {
    const float scale = 1.0f / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
      re[i] = re[i] * scale;
      im[i] = im[i] * scale;
    }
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
constexpr int kLanes = 16;
// Element alignment only: the lane buffers come from std::vector<float>.
typedef float Lanes __attribute__((vector_size(kLanes * sizeof(float)), aligned(alignof(float))));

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
  int j = n / 2;
  for (int i = 1; i < n; ++i) {
    if (j < i) {
      // Written out: std::swap would deduce the vector type without its reduced alignment.
      const Lanes keptRe = re[i], keptIm = im[i];
      re[i] = re[j];
      im[i] = im[j];
      re[j] = keptRe;
      im[j] = keptIm;
    }
    int h = n;
    for (;;) {
      h /= 2;
      if (h == 0 || j < h) break;
      j -= h;
    }
    j += h;
  }
  if (dir == -1) {
    const float scale = 1.0f / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
      re[i] = re[i] * scale;
      im[i] = im[i] * scale;
    }
  }
}

// Rows y0 .. y0 + count - 1 into lane order (element x of row y0 + l at [x][l]); unused lanes hold 0.
void gatherRows(const int16_t* img, const float* re, const float* im, int n, int dir, int y0, int count,
                Lanes* laneRe, Lanes* laneIm) {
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
    // Rows, sixteen at a time through the lane buffers.
    for (int y0 = 0; y0 < n; y0 += kLanes) {
      const int count = std::min(kLanes, n - y0);
      gatherRows(img, re, im, n, dir, y0, count, laneRe, laneIm);
      transformLanes(laneRe, laneIm, n, dir, sine, cosine);
      scatterRows(re, im, n, y0, count, laneRe, laneIm);
    }
    // Columns: sixteen neighbouring columns are already side by side in memory.
    for (int x0 = 0; x0 < n; x0 += kLanes) {
      const int count = std::min(kLanes, n - x0);
      for (int y = 0; y < n; ++y) {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(y) * kRowFloats + x0;
        Lanes valuesRe{}, valuesIm{};
        for (int l = 0; l < count; ++l) {
          valuesRe[l] = re[at + l];
          valuesIm[l] = im[at + l];
        }
        laneRe[y] = valuesRe;
        laneIm[y] = valuesIm;
      }
      transformLanes(laneRe, laneIm, n, dir, sine, cosine);
      for (int y = 0; y < n; ++y) {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(y) * kRowFloats + x0;
        for (int l = 0; l < count; ++l) {
          re[at + l] = laneRe[y][l];
          im[at + l] = laneIm[y][l];
          if (dir == -1) img[at + l] = arithmetic::store16(arithmetic::roundAwayFromZero(laneRe[y][l]));
        }
      }
    }
  } catch (const std::bad_alloc&) {
  }
  releaseTwiddleSlot();
}

}  // namespace tessik
