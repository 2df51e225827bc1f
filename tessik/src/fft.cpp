#include "fft.h"

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

#include "kernel_arithmetic.h"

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

void complexTransform2d(int16_t* img, float* re, float* im, int n, int dir) {
  if (n <= 0 || n > kRowFloats || (n & (n - 1)) != 0) return;
  const TwiddleTables* tables = fillTwiddleSlot(n);
  if (tables == nullptr) return;
  try {
    std::vector<float> bufferRe(n);
    std::vector<float> bufferIm(n);
    for (int y = 0; y < n; ++y) {
      float* rowRe = re + static_cast<std::ptrdiff_t>(y) * kRowFloats;
      float* rowIm = im + static_cast<std::ptrdiff_t>(y) * kRowFloats;
      if (dir == 1) {
        const int16_t* source = img + static_cast<std::ptrdiff_t>(y) * n;
        for (int x = 0; x < n; ++x) {
          rowRe[x] = static_cast<float>(source[x]);
          rowIm[x] = 0.0f;
        }
      }
      for (int x = 0; x < n; ++x) {
        bufferRe[x] = rowRe[x];
        bufferIm[x] = rowIm[x];
      }
      transformInPlace(bufferRe.data(), bufferIm.data(), n, dir, *tables);
      for (int x = 0; x < n; ++x) {
        rowRe[x] = bufferRe[x];
        rowIm[x] = bufferIm[x];
      }
    }
    for (int x = 0; x < n; ++x) {
      for (int y = 0; y < n; ++y) {
        bufferRe[y] = re[static_cast<std::ptrdiff_t>(y) * kRowFloats + x];
        bufferIm[y] = im[static_cast<std::ptrdiff_t>(y) * kRowFloats + x];
      }
      transformInPlace(bufferRe.data(), bufferIm.data(), n, dir, *tables);
      for (int y = 0; y < n; ++y) {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(y) * kRowFloats + x;
        re[at] = bufferRe[y];
        im[at] = bufferIm[y];
        if (dir == -1) img[at] = arithmetic::store16(arithmetic::roundAwayFromZero(bufferRe[y]));
      }
    }
  } catch (const std::bad_alloc&) {
  }
  releaseTwiddleSlot();
}

}  // namespace tessik
