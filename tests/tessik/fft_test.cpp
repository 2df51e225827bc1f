// Complex FFT in one and two dimensions, checked against a naive DFT.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "slice_fixtures.h"
#include "tessik.h"

namespace {

using tessik_test::kSide;
using tessik_test::kSlicePixels;

// X[k] = sum x[t] e^(-2 pi i t k / n) for sign -1, and (1/n) sum x[t] e^(+2 pi i t k / n) for sign +1.
std::vector<std::complex<double>> naiveDft(const std::vector<float>& re, const std::vector<float>& im, int sign) {
  const size_t n = re.size();
  // The n-th roots of unity repeat after n steps, so one table serves each product t * k through
  // its remainder. This also keeps the angles small and exact for long inputs, where t * k runs
  // into the millions.
  std::vector<std::complex<double>> root(n);
  for (size_t i = 0; i < n; ++i) root[i] = std::polar(1.0, sign * 2.0 * M_PI * static_cast<double>(i) / n);
  std::vector<std::complex<double>> out(n);
  for (size_t k = 0; k < n; ++k) {
    std::complex<double> sum = 0.0;
    for (size_t t = 0; t < n; ++t) sum += std::complex<double>(re[t], im[t]) * root[(t * k) % n];
    out[k] = sign > 0 ? sum / static_cast<double>(n) : sum;
  }
  return out;
}

void fillRandom(std::vector<float>& values, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  for (float& v : values) v = uniform(random);
}

// The radix-2 transform written out plainly, one butterfly at a time, with the library's tables: the
// oracle the faster visiting orders must reproduce bit for bit.
void referenceTransform(float* re, float* im, int n, int dir) {
  // The tables cover half a turn, and for n = 1 they still hold one entry.
  std::vector<float> sine(n / 2 + 1), cosine(n / 2 + 1);
  for (int k = 0; k <= n / 2; ++k) {
    // The order of these float operations matters: another grouping may round differently and
    // break the bit-for-bit comparisons.
    const float angle = static_cast<float>(k) * 6.2831855f * (1.0f / static_cast<float>(n));
    sine[k] = std::sin(angle);
    cosine[k] = std::cos(angle);
  }
  const float direction = static_cast<float>(dir);
  int half = n;
  // After the halving, m * half stays n / 2: for n = 8 the stages have 1, 2 and 4 groups with half
  // sizes 4, 2 and 1. Doubling an integer gives the exact number of stages without a logarithm.
  for (int m = 1; m < n; m *= 2) {
    half /= 2;
    for (int g = 0; g < m; ++g) {
      for (int i = 0; i < half; ++i) {
        // For n = 8, m = 2, g = 1 and i = 1 this pairs elements 5 and 7 with table entry 2, a
        // quarter turn.
        const int a = g * 2 * half + i, b = a + half, k = i * m;
        // Both differences must be taken before the sums overwrite element a.
        const float dr = re[a] - re[b], di = im[a] - im[b];
        re[a] = re[a] + re[b];
        im[a] = im[a] + im[b];
        // Skipping the multiplication by 0 and 1 matters for the result too: adding a zero product
        // can turn a difference of -0.0 into +0.0.
        if (k == 0) {
          re[b] = dr;
          im[b] = di;
        } else {
          // This multiplies the difference by cos - i sin for dir 1 and by its conjugate for dir
          // -1, so dir 1 is the forward transform.
          re[b] = sine[k] * di * direction + cosine[k] * dr;
          im[b] = cosine[k] * di - sine[k] * dr * direction;
        }
      }
    }
  }
  // The butterflies leave the results in bit-reversed order, and j runs through the reversed value
  // of i. Swapping when j is below i handles each pair once; for n = 8 the swaps are 4 with 1 and
  // 6 with 3.
  int j = n / 2;
  for (int i = 1; i < n; ++i) {
    if (j < i) {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
    int h = n;
    // Adds one to j from the top bit down: set bits are cleared until a clear one is found and
    // set. For n = 8, 6 loses 4 and 2 and gains 1, so i = 4 gets j = 1. When each bit is set, h
    // reaches 0 and ends the loop.
    for (;;) {
      h /= 2;
      if (h == 0 || j < h) break;
      j -= h;
    }
    j += h;
  }
  // The division by n belongs to the inverse alone, so forward followed by inverse restores the
  // input.
  if (dir == -1) {
    for (int i = 0; i < n; ++i) {
      re[i] = re[i] * (1.0f / static_cast<float>(n));
      im[i] = im[i] * (1.0f / static_cast<float>(n));
    }
  }
}

// Rows, then columns of an n x n block with 512-float rows, each through the plain transform.
void referenceTransform2d(std::vector<float>& re, std::vector<float>& im, int n, int dir) {
  std::vector<float> bufferRe(n), bufferIm(n);
  for (int pass = 0; pass < 2; ++pass) {
    for (int line = 0; line < n; ++line) {
      // Rows step by one float and columns by 512, even when n is smaller. Each line is copied to
      // a buffer because referenceTransform works on adjacent values. In the inverse each pass
      // scales by 1 / n, which makes 1 / (n * n) in total.
      auto at = [&](int t) { return pass == 0 ? line * kSide + t : t * kSide + line; };
      for (int t = 0; t < n; ++t) {
        bufferRe[t] = re[at(t)];
        bufferIm[t] = im[at(t)];
      }
      referenceTransform(bufferRe.data(), bufferIm.data(), n, dir);
      for (int t = 0; t < n; ++t) {
        re[at(t)] = bufferRe[t];
        im[at(t)] = bufferIm[t];
      }
    }
  }
}

class FftTest : public ::testing::Test {
 protected:
  // The prepared tables outlive a call, so they are released after each test; the test that
  // expects an empty slot at its start relies on this.
  void TearDown() override { cfftfree(); }
};

TEST_F(FftTest, ForwardAndInverseAgreeWithNaiveDftForEveryLength) {
  // 8192 included: a float ratio of logarithms would give it one stage too few.
  for (int n = 1; n <= 8192; n *= 2) {
    std::vector<float> re(n), im(n);
    fillRandom(re, n);
    fillRandom(im, n + 1);
    for (const int dir : {1, -1}) {
      if (dir == -1 && n > 2048) continue;  // keeps the naive reference quick
      std::vector<float> outRe = re, outIm = im;
      // With 1 as the last argument cfft makes its own tables; with 0 it depends on those kept by
      // cfftprep.
      cfft(outRe.data(), outIm.data(), n, dir, 1);
      const std::vector<std::complex<double>> expected = naiveDft(re, im, dir == 1 ? -1 : 1);
      // For random input the spectrum grows roughly with the square root of n, and the inverse
      // divides that by n. The tolerance follows this size and the number of stages: for n = 1024
      // forward it is 2e-6 * 11 * 32, about 7e-4.
      const double scale = dir == 1 ? std::sqrt(static_cast<double>(n)) : 1.0 / std::sqrt(static_cast<double>(n));
      const double tolerance = 2e-6 * (std::log2(n) + 1) * scale;
      for (int k = 0; k < n; ++k) {
        ASSERT_NEAR(outRe[k], expected[k].real(), tolerance) << "n=" << n << " dir=" << dir << " k=" << k;
        ASSERT_NEAR(outIm[k], expected[k].imag(), tolerance) << "n=" << n << " dir=" << dir << " k=" << k;
      }
    }
  }
}

TEST_F(FftTest, RoundTripReproducesTheInput) {
  for (const int n : {2, 16, 512, 4096}) {
    std::vector<float> re(n), im(n);
    fillRandom(re, 3 * n);
    fillRandom(im, 5 * n);
    std::vector<float> outRe = re, outIm = im;
    cfft(outRe.data(), outIm.data(), n, 1, 1);
    cfft(outRe.data(), outIm.data(), n, -1, 1);
    for (int i = 0; i < n; ++i) {
      ASSERT_NEAR(outRe[i], re[i], 1e-5) << n << " " << i;
      ASSERT_NEAR(outIm[i], im[i], 1e-5) << n << " " << i;
    }
  }
}

TEST_F(FftTest, ImpulseGivesFlatSpectrum) {
  std::vector<float> re(64, 0.0f), im(64, 0.0f);
  re[0] = 1.0f;
  cfft(re.data(), im.data(), 64, 1, 1);
  for (int k = 0; k < 64; ++k) {
    // Exact equality holds because in each stage the non-zero values sit at the start of a group,
    // where no multiplication takes place and thus nothing is rounded.
    EXPECT_EQ(re[k], 1.0f) << k;
    EXPECT_EQ(im[k], 0.0f) << k;
  }
}

TEST_F(FftTest, RetainedTablesGiveTheSameTransform) {
  std::vector<float> re(256), im(256);
  fillRandom(re, 11);
  fillRandom(im, 12);
  std::vector<float> ownRe = re, ownIm = im, retainedRe = re, retainedIm = im;
  cfft(ownRe.data(), ownIm.data(), 256, 1, 1);
  cfftprep(256);
  cfft(retainedRe.data(), retainedIm.data(), 256, 1, 0);
  cfft(retainedRe.data(), retainedIm.data(), 256, -1, 0);  // tables stay for further calls
  // This call has to come after the ones that use the retained tables, since a call that makes its
  // own tables also empties the slot.
  cfft(ownRe.data(), ownIm.data(), 256, -1, 1);
  EXPECT_EQ(retainedRe, ownRe);
  EXPECT_EQ(retainedIm, ownIm);
}

TEST_F(FftTest, WithoutMatchingRetainedTablesNothingIsTransformed) {
  std::vector<float> re(64), im(64);
  fillRandom(re, 21);
  fillRandom(im, 22);
  std::vector<float> outRe = re, outIm = im;
  cfft(outRe.data(), outIm.data(), 64, 1, 0);  // slot empty at start
  cfftprep(32);
  cfft(outRe.data(), outIm.data(), 64, 1, 0);  // tables for another length
  cfftprep(64);
  cfft(outRe.data(), outIm.data(), 32, 1, 1);  // own tables replace the prepared ones and are released
  // The call before this one rightly transformed the first 32 values, so the snapshot is taken
  // here. The later calls are checked against it in full, the earlier ones through the upper 32
  // values, which a transform of length 64 would have changed.
  std::vector<float> sink = outRe;
  cfft(outRe.data(), outIm.data(), 64, 1, 0);
  cfftprep(64);
  cfftfree();
  cfft(outRe.data(), outIm.data(), 64, 1, 0);
  EXPECT_EQ(std::vector<float>(outRe.begin() + 32, outRe.end()), std::vector<float>(re.begin() + 32, re.end()));
  EXPECT_EQ(std::vector<float>(outIm.begin() + 32, outIm.end()), std::vector<float>(im.begin() + 32, im.end()));
  EXPECT_EQ(outRe, sink);
}

TEST_F(FftTest, TwoDimensionalTransformAgreesWithNaiveDft) {
  // An 8 x 8 block: input rows of 8 values, spectrum rows of 512 floats.
  constexpr int n = 8;
  std::vector<int16_t> img(n * n);
  std::mt19937 random(5);
  // The cast to int comes before the subtraction, because the generator returns an unsigned type
  // that would wrap below zero.
  for (int16_t& v : img) v = static_cast<int16_t>(static_cast<int>(random() % 2001) - 1000);
  std::vector<float> re(kSlicePixels, 7.0f), im(kSlicePixels, 7.0f);
  // The forward call reads the image with rows of n values but writes the spectrum with rows of
  // 512.
  cfft2d(img.data(), re.data(), im.data(), n, 1);
  for (int ky = 0; ky < n; ++ky) {
    for (int kx = 0; kx < n; ++kx) {
      std::complex<double> sum = 0.0;
      for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
          sum += static_cast<double>(img[y * n + x]) * std::polar(1.0, -2.0 * M_PI * (kx * x + ky * y) / n);
        }
      }
      // Sums can reach 64 * 1000 = 64000, where neighbouring floats are about 0.004 apart, hence
      // the wide tolerance.
      EXPECT_NEAR(re[ky * kSide + kx], sum.real(), 2e-2) << kx << "," << ky;
      EXPECT_NEAR(im[ky * kSide + kx], sum.imag(), 2e-2) << kx << "," << ky;
    }
  }
  EXPECT_EQ(re[n], 7.0f);  // outside the block
  EXPECT_EQ(re[n * kSide], 7.0f);

  // The inverse writes rounded values with 512-value rows.
  std::vector<int16_t> back(kSlicePixels, 99);
  cfft2d(back.data(), re.data(), im.data(), n, -1);
  for (int y = 0; y < n; ++y) {
    // The two index formulas differ because the input was packed and the output is not. Rounding
    // to integers removes the small float error, so the values must match exactly.
    for (int x = 0; x < n; ++x) EXPECT_EQ(back[y * kSide + x], img[y * n + x]) << x << "," << y;
  }
  EXPECT_EQ(back[n], 99);
}

TEST_F(FftTest, TwoDimensionalRoundTripOfASliceIsExact) {
  std::vector<int16_t> slice = tessik_test::makeSlice(9);
  const std::vector<int16_t> original = slice;
  std::vector<float> re(kSlicePixels), im(kSlicePixels);
  cfft2d(slice.data(), re.data(), im.data(), 512, 1);
  double sum = 0.0;
  for (const int16_t v : original) sum += v;
  EXPECT_NEAR(re[0], sum, 1e-6 * std::fabs(sum));  // the DC term is the sum of the slice
  // Clearing the slice makes sure the final comparison sees output of the inverse and not the
  // values left from the start.
  std::fill(slice.begin(), slice.end(), 0);
  cfft2d(slice.data(), re.data(), im.data(), 512, -1);
  EXPECT_EQ(slice, original);
}

TEST_F(FftTest, OneDimensionalTransformIsBitIdenticalToThePlainButterflies) {
  for (int n = 1; n <= 4096; n *= 2) {
    std::vector<float> re(n), im(n);
    fillRandom(re, 7 * n);
    fillRandom(im, 7 * n + 1);
    re[0] = -0.0f;  // the untwiddled butterflies keep the sign of a zero difference
    for (const int dir : {1, -1}) {
      std::vector<float> outRe = re, outIm = im, expectedRe = re, expectedIm = im;
      cfft(outRe.data(), outIm.data(), n, dir, 1);
      referenceTransform(expectedRe.data(), expectedIm.data(), n, dir);
      for (int k = 0; k < n; ++k) {
        // Compares bytes because == treats -0.0 and +0.0 as equal.
        ASSERT_EQ(std::memcmp(&outRe[k], &expectedRe[k], sizeof(float)), 0)
            << "n=" << n << " dir=" << dir << " k=" << k;
        ASSERT_EQ(std::memcmp(&outIm[k], &expectedIm[k], sizeof(float)), 0)
            << "n=" << n << " dir=" << dir << " k=" << k;
      }
    }
  }
}

TEST_F(FftTest, TwoDimensionalTransformIsBitIdenticalToRowsThenColumns) {
  for (const int n : {1, 2, 8, 16, 32, 64, 512}) {
    std::vector<int16_t> img(static_cast<size_t>(n) * n);
    std::mt19937 random(n);
    for (int16_t& v : img) v = static_cast<int16_t>(static_cast<int>(random() % 4001) - 2000);
    std::vector<float> re(kSlicePixels, 3.0f), im(kSlicePixels, 3.0f);
    cfft2d(img.data(), re.data(), im.data(), n, 1);
    std::vector<float> expectedRe(kSlicePixels, 3.0f), expectedIm(kSlicePixels, 3.0f);
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        expectedRe[y * kSide + x] = img[y * n + x];
        // The image is real, so the imaginary part starts at zero inside the block. Outside it the
        // fill value 3 stays, and the comparisons over the whole arrays then catch a write beyond
        // the block.
        expectedIm[y * kSide + x] = 0.0f;
      }
    }
    referenceTransform2d(expectedRe, expectedIm, n, 1);
    ASSERT_EQ(std::memcmp(re.data(), expectedRe.data(), re.size() * sizeof(float)), 0) << "forward n=" << n;
    ASSERT_EQ(std::memcmp(im.data(), expectedIm.data(), im.size() * sizeof(float)), 0) << "forward n=" << n;

    // Scale every third value so the inverse does not simply return the integers.
    for (size_t i = 0; i < re.size(); i += 3) re[i] = expectedRe[i] = re[i] * 0.37f;
    std::vector<int16_t> back(kSlicePixels, 99);
    cfft2d(back.data(), re.data(), im.data(), n, -1);
    referenceTransform2d(expectedRe, expectedIm, n, -1);
    ASSERT_EQ(std::memcmp(re.data(), expectedRe.data(), re.size() * sizeof(float)), 0) << "inverse n=" << n;
    ASSERT_EQ(std::memcmp(im.data(), expectedIm.data(), im.size() * sizeof(float)), 0) << "inverse n=" << n;
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        // Rounds to the nearest integer, halves away from zero; outside the block the fill value
        // 99 must remain.
        const int16_t expected = x < n && y < n ? static_cast<int16_t>(std::lround(expectedRe[y * kSide + x])) : 99;
        ASSERT_EQ(back[y * kSide + x], expected) << "n=" << n << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(FftTest, TwoDimensionalTransformRefusesUnusableSizesAndEmptiesTheSlot) {
  std::vector<int16_t> img(kSlicePixels, 5);
  std::vector<float> re(kSlicePixels, 1.0f), im(kSlicePixels, 2.0f);
  // 6 and 100 are not powers of two, and 1024 is one but exceeds the 512-value row.
  for (const int n : {0, -8, 6, 100, 1024}) cfft2d(img.data(), re.data(), im.data(), n, 1);
  EXPECT_EQ(re, std::vector<float>(kSlicePixels, 1.0f));
  EXPECT_EQ(im, std::vector<float>(kSlicePixels, 2.0f));

  cfftprep(16);
  cfft2d(img.data(), re.data(), im.data(), 4, 1);
  std::vector<float> rowRe(16, 1.0f), rowIm(16, 0.0f);
  // If the tables for 16 were still there, the row of ones would become 16 followed by zeros.
  cfft(rowRe.data(), rowIm.data(), 16, 1, 0);  // the prepared tables are gone
  EXPECT_EQ(rowRe, std::vector<float>(16, 1.0f));
}

}  // namespace
