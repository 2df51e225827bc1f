// Forward and back projection, flat-panel logarithm and z smoothing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "slice_fixtures.h"
#include "tessik.h"

namespace {

using tessik_test::kSide;
using tessik_test::kSlicePixels;

// Number of floats stored for one view; the row of a view starts at view * kRow.
constexpr int kRow = 2050;

TEST(ForwardProjectionTest, ViewZeroSumsColumnsAndClearsTheRow) {
  const std::vector<int16_t> slice = tessik_test::makeSlice(41);
  std::vector<float> sino(3 * kRow, 77.0f);
  fpj(sino.data(), slice.data(), 3, 0);
  fpj(sino.data(), slice.data(), 3, 0);  // cleared first: a second call gives the same row
  // At angle 0 the samples fall exactly on pixels: bin j sums rows 0 .. 510 of column j.
  for (int j = 0; j < 511; ++j) {
    float expected = 0.0f;
    // The terms are added in float and in row order because the result is compared exactly;
    // another order could round differently. The factor 0.1 scales each sample.
    for (int i = 0; i <= 510; ++i) expected = expected + 0.1f * static_cast<float>(slice[i * kSide + j]);
    ASSERT_EQ(sino[j], expected) << j;
  }
  for (int j = 511; j < kRow; ++j) ASSERT_EQ(sino[j], 0.0f) << j;
  EXPECT_EQ(sino[kRow], 77.0f);  // other views untouched
}

// The block is 13 by 13 pixels, so its mass is 0.1 * 169 * 1000 = 16900, with 3 percent allowed.
// Dividing the first moment by the mass gives the centroid, which shows a shifted rotation centre
// even when the mass is right.
TEST(ForwardProjectionTest, RaysAreCentredOnTheSlice) {
  // A block centred on pixel 256 projects around bin 256 at every angle and keeps its mass.
  std::vector<int16_t> slice(kSlicePixels, 0);
  for (int y = 250; y <= 262; ++y) {
    for (int x = 250; x <= 262; ++x) slice[y * kSide + x] = 1000;
  }
  const int views = 12;
  std::vector<float> sino(views * kRow);
  for (int view = 0; view < views; ++view) {
    fpj(sino.data(), slice.data(), views, view);
    const float* row = &sino[view * kRow];
    double mass = 0.0, moment = 0.0;
    for (int j = 0; j < kRow; ++j) {
      mass += row[j];
      moment += static_cast<double>(j) * row[j];
    }
    EXPECT_NEAR(moment / mass, 256.0, 0.05) << "view " << view;
    EXPECT_NEAR(mass, 0.1 * 169 * 1000, 0.03 * 0.1 * 169 * 1000) << "view " << view;  // sampling of sharp edges
  }
}

TEST(ForwardProjectionTest, NegativeViewIsRefused) {
  const std::vector<int16_t> slice(kSlicePixels, 5);
  std::vector<float> sino(2 * kRow, 3.0f);
  // The pointer starts one row into the buffer, so a write for view -1 would land in the first row
  // and be noticed instead of falling outside the allocation.
  fpj(sino.data() + kRow, slice.data(), 4, -1);
  EXPECT_EQ(sino, std::vector<float>(2 * kRow, 3.0f));
}

// The pattern runs from -500 to 499 and changes along both axes, so swapped axes or a wrong stride
// alter the sums.
TEST(BigImageProjectionTest, AccumulatesNearestSamplesIntoTheMiddleBins) {
  constexpr int kBig = 2048;
  std::vector<int16_t> image(static_cast<size_t>(kBig) * kBig);
  for (int r = 0; r < kBig; ++r) {
    for (int c = 0; c < kBig; ++c)
      image[static_cast<size_t>(r) * kBig + c] = static_cast<int16_t>((r + 3 * c) % 1000 - 500);
  }
  std::vector<float> proj(kRow, 0.0f);
  fpjbig(proj.data(), image.data(), 0.0f);
  // Angle 0: bin j reads column 2j of rows 0, 4, 8, ... 2044.
  for (int j = 0; j < 1024; j += 17) {
    float expected = 0.0f;
    for (int i = 0; i < 512; ++i) {
      expected = expected + 0.1f * static_cast<float>(image[static_cast<size_t>(4 * i) * kBig + 2 * j]);
    }
    // The 1024 sampled columns fill bins 512 to 1535; bins on either side must stay 0.
    ASSERT_EQ(proj[512 + j], expected) << j;
  }
  const std::vector<float> once = proj;
  fpjbig(proj.data(), image.data(), 0.0f);
  for (int j = 0; j < kRow; ++j) {
    if (j < 512 || j >= 1536) {
      ASSERT_EQ(proj[j], 0.0f) << j;
    } else {
      // The second call adds to what is there instead of clearing it. A tolerance is needed
      // because adding the terms to a nonzero start rounds differently from doubling the first
      // sum.
      ASSERT_NEAR(proj[j], 2.0f * once[j], 1e-4f * std::fabs(once[j]) + 1e-3f) << j;
    }
  }
}

TEST(BackProjectionTest, AddsTheInterpolatedProjectionTimesWeight) {
  std::vector<float> proj(kRow);
  // On a ramp the value read reveals the bin it came from. Pixel column j reads bin 2j + 512, and
  // half of that times the weight 2 gives 2j + 512 again.
  for (int k = 0; k < kRow; ++k) proj[k] = 0.5f * static_cast<float>(k);
  std::vector<float> image(kSlicePixels, 0.0f);
  bpj(image.data(), proj.data(), 0.0f, 2.0f);
  // Angle 0: pixel (j, i) reads bin 2 (j - 256) + 1024 exactly.
  for (int i = 0; i < kSide; i += 31) {
    for (int j = 0; j < kSide; ++j) ASSERT_EQ(image[i * kSide + j], static_cast<float>(2 * j + 512)) << j;
  }
  const std::vector<float> once = image;
  bpj(image.data(), proj.data(), 0.0f, 2.0f);
  for (int i = 0; i < kSlicePixels; ++i) ASSERT_EQ(image[i], 2.0f * once[i]);
  // A weight of 0 must leave the image unchanged, whatever the angle.
  bpj(image.data(), proj.data(), 1.1f, 0.0f);
  for (int i = 0; i < kSlicePixels; ++i) ASSERT_EQ(image[i], 2.0f * once[i]);

  // A quarter turn reads along y, with linear interpolation between half-pixel bins.
  std::vector<float> turned(kSlicePixels, 0.0f);
  // The angle is a quarter turn rounded to float, so the sine and cosine are not exact and the
  // comparison allows 1e-3. Row i should read i + 256, whatever the column.
  bpj(turned.data(), proj.data(), 1.5707964f, 1.0f);
  for (int i = 0; i < kSide; i += 13) {
    EXPECT_NEAR(turned[i * kSide + 100], 0.5f * (2.0f * (i - 256) + 1024.0f), 1e-3f) << i;
  }
}

TEST(FlatPanelLogarithmTest, ConvertsCountsToScaledLineIntegrals) {
  struct Case {
    int16_t data, dark, gain;
    float air;
    int expected;
  };
  // The expected value is 5000 * log10(air / ((data - dark) * gain / 4096)), limited to 0..32000.
  // For 200 counts over a dark of 100 the signal is 100 of 1000, one decade, hence 5000.
  const Case cases[] = {
      {1100, 100, 4096, 1000.0f, 0},      // unattenuated
      {200, 100, 4096, 1000.0f, 5000},    // one decade
      {110, 100, 4096, 1000.0f, 10000},   // two decades
      {3100, 100, 4096, 1000.0f, 0},      // brighter than air: clamped to 0
      {101, 100, 1, 30000.0f, 32000},     // beyond the top: clamped
      {100, 100, 4096, 1000.0f, 32000},   // no signal above dark
      {90, 100, 4096, 1000.0f, 32000},    // below dark: no attenuation information
      {600, 100, -4096, 1000.0f, 32000},  // negative gain likewise
      {600, 100, 8192, 1000.0f, 0},       // gain 2 doubles the reading: 1000 of 1000
  };
  // Twelve rows make four bands of three, so data[0] lies in the first band and data[11] in the
  // last.
  const int width = 1, height = 12;
  for (const Case& c : cases) {
    std::vector<int16_t> data(width * height, c.data), dark(width * height, c.dark), gain(width * height, c.gain);
    fpdlogms(data.data(), dark.data(), gain.data(), c.air, width, height);
    EXPECT_NEAR(data[0], c.expected, 1) << c.data << " " << c.dark << " " << c.gain << " " << c.air;
    EXPECT_EQ(data[0], data[11]) << "all four bands convert";
  }
}

TEST(FlatPanelLogarithmTest, RowsBeyondFourEqualBandsStayUnconverted) {
  const int width = 5;
  for (const int height : {10, 3}) {
    std::vector<int16_t> data(width * height, 1100), dark(width * height, 100), gain(width * height, 4096);
    fpdlogms(data.data(), dark.data(), gain.data(), 1000.0f, width, height);
    // Integer division drops the remainder: of 10 rows 8 are converted, and of 3 rows none.
    // Converted pixels read 1000 of 1000 and become 0, while the others keep 1100.
    const int converted = (height / 4) * 4;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) ASSERT_EQ(data[y * width + x], y < converted ? 0 : 1100) << height << " " << y;
    }
  }
}

TEST(ZSmoothingTest, SingleSliceIsReproducedUpToTruncation) {
  const std::vector<int16_t> src = tessik_test::makeSlice(51, 300);
  std::vector<int16_t> dst(kSlicePixels, 0);
  // With one slice the whole window reads that slice, so the result is the source times a weight
  // sum close to 1. If rounding puts the product just below a whole number, truncation loses one:
  // 299.99997 becomes 299.
  ctzwait(dst.data(), src.data(), 3, 1);
  int moved = 0;
  for (int i = 0; i < kSlicePixels; ++i) {
    const int difference = dst[i] - src[i];
    ASSERT_LE(std::abs(difference), 1) << i;
    if (difference != 0) {
      ASSERT_LT(std::abs(dst[i]), std::abs(src[i])) << "truncation moves toward zero";
      ++moved;
    }
  }
  EXPECT_LT(moved, kSlicePixels);
  ctzwait(dst.data(), src.data(), 0, 1);  // a = 0: one weight of 1
  EXPECT_EQ(dst, src);
}

TEST(ZSmoothingTest, MatchesWeightedSumWithRepeatedEndSlices) {
  const int nz = 4, a = 2;
  const std::vector<int16_t> src = tessik_test::makeVolume(nz, 61);
  std::vector<int16_t> dst(src.size(), 0);
  ctzwait(dst.data(), src.data(), a, nz);
  // For a = 2 this is 1.44, giving weights of about 0.062, 0.499, 1, 0.499 and 0.062 with a sum e
  // near 2.12.
  const float sigmaSquared = std::pow(0.6f * a, 2.0f);
  std::vector<float> w(2 * a + 1);
  float e = 0.0f;
  for (int k = 0; k <= 2 * a; ++k) {
    w[k] = std::exp(-static_cast<float>((k - a) * (k - a)) / sigmaSquared);
    e = e + w[k];
  }
  for (int z = 0; z < nz; ++z) {
    // A step of 97 shares no factor with the row length of 512, so the sampled pixels spread over
    // the columns.
    for (int i = 0; i < kSlicePixels; i += 97) {
      float sum = 0.0f;
      for (int k = 0; k <= 2 * a; ++k) {
        // Window positions outside the volume fall back to the nearest end slice: for z = 0 and a
        // = 2 the sources are 0, 0, 0, 1, 2.
        const int source = std::min(std::max(z - a + k, 0), nz - 1);
        sum = sum + static_cast<float>(src[static_cast<size_t>(source) * kSlicePixels + i]) * w[k];
      }
      ASSERT_EQ(dst[static_cast<size_t>(z) * kSlicePixels + i],
                static_cast<int16_t>(static_cast<int>((1.0f / e) * sum)))
          << z << " " << i;
    }
  }
}

// The prefilled 9 must survive a negative half-width and a slice count of 0.
TEST(ZSmoothingTest, NegativeWindowOrEmptyVolumeWritesNothing) {
  const std::vector<int16_t> src(kSlicePixels, 5);
  std::vector<int16_t> dst(kSlicePixels, 9);
  ctzwait(dst.data(), src.data(), -1, 1);
  ctzwait(dst.data(), src.data(), 2, 0);
  EXPECT_EQ(dst, std::vector<int16_t>(kSlicePixels, 9));
}

}  // namespace
