// Streak projection, weight map and weighted blend.
#include <gtest/gtest.h>

#include <vector>

#include "slice_fixtures.h"
#include "tessik.h"

namespace {

using tessik_test::kSide;
using tessik_test::kSlicePixels;

constexpr int kHalf = 256;

TEST(StreakProjectionTest, ZeroSliceGivesZeroProjectionAndMaximum) {
  const std::vector<int16_t> slice(kSlicePixels, 0);
  std::vector<int16_t> half(kHalf * kHalf, 5);
  std::vector<float> proj(512, 3.0f);
  float max = -1.0f;
  strkfpj(proj.data(), slice.data(), half.data(), &max, 0.4f);
  EXPECT_EQ(proj, std::vector<float>(512, 0.0f));
  EXPECT_EQ(half, std::vector<int16_t>(kHalf * kHalf, 0));
  EXPECT_EQ(max, 0.0f);
}

TEST(StreakProjectionTest, HalvesTheSliceAndSumsItsColumnsAtAngleZero) {
  const std::vector<int16_t> slice = tessik_test::makeSlice(71);
  std::vector<int16_t> half(kHalf * kHalf);
  std::vector<float> proj(512);
  float max = 0.0f;
  strkfpj(proj.data(), slice.data(), half.data(), &max, 0.0f);
  for (int n = 0; n < kHalf; ++n) {
    for (int i = 0; i < kHalf; ++i) ASSERT_EQ(half[n * kHalf + i], slice[2 * n * kSide + 2 * i]);
  }
  // Bin i of the 384 reads column i - 64 of rows 0 .. 255 of the half slice. Positions are truncated
  // toward zero, so the step at -0.5 lands on row 0 (read twice) and bin 63 on column 0.
  float largest = 0.0f;
  for (int i = 0; i < 384; ++i) {
    float expected = 0.0f;
    if (i >= 63 && i < 320) {
      const int column = i == 63 ? 0 : i - 64;
      expected = expected + static_cast<float>(half[column]) * 0.01f;
      for (int row = 0; row < kHalf; ++row)
        expected = expected + static_cast<float>(half[row * kHalf + column]) * 0.01f;
    }
    ASSERT_EQ(proj[64 + i], expected) << i;
    largest = std::max(largest, expected);
  }
  EXPECT_EQ(max, largest);
  // Negative projections report 0.
  std::vector<int16_t> negative(kSlicePixels, -100);
  strkfpj(proj.data(), negative.data(), half.data(), &max, 0.0f);
  EXPECT_EQ(max, 0.0f);
  EXPECT_LT(proj[200], 0.0f);
}

TEST(StreakMapTest, AccumulatesTheNormalisedProjection) {
  std::vector<float> proj(512);
  for (int k = 0; k < 512; ++k) proj[k] = k < 256 ? -5.0f : 50.0f;  // below lo, then above hi
  std::vector<int16_t> map(kHalf * kHalf, 7);
  float max = 0.0f;
  strkrmap(map.data(), proj.data(), 40.0f, 10.0f, &max, 0.0f);
  // Angle 0: map column j reads bin j + 128.
  for (int i = 0; i < kHalf; i += 5) {
    for (int j = 0; j < kHalf; ++j) ASSERT_EQ(map[i * kHalf + j], j < 128 ? 7 : 107) << j;
  }
  EXPECT_EQ(max, 107.0f);

  std::fill(proj.begin(), proj.end(), 25.0f);  // halfway between lo and hi
  strkrmap(map.data(), proj.data(), 40.0f, 10.0f, &max, 0.9f);
  EXPECT_EQ(map[0], 57);
  EXPECT_EQ(map[kHalf - 1], 157);
  EXPECT_EQ(max, 157.0f);
}

class StreakBlendTest : public ::testing::Test {
 protected:
  std::vector<int16_t> a = std::vector<int16_t>(kSlicePixels, 100);
  std::vector<int16_t> b = std::vector<int16_t>(kSlicePixels, 300);
  std::vector<float> proj = std::vector<float>(512, 0.0f);
};

TEST_F(StreakBlendTest, ProjectionAtOrBelowLowLeavesTheSlice) {
  const std::vector<int16_t> map(kHalf * kHalf, 0);
  std::fill(proj.begin(), proj.end(), 2.0f);
  strkwaitsum(a.data(), b.data(), map.data(), proj.data(), 10.0f, 2.0f, 100.0f, 0.2f, 0.3f, 0.7f);
  EXPECT_EQ(a, std::vector<int16_t>(kSlicePixels, 100));
}

TEST_F(StreakBlendTest, MapScalesTheProjectionWeightInEveryBand) {
  // Left half of the map low (m = 0: full weight), right half high (m = 1: weight g).
  std::vector<int16_t> map(kHalf * kHalf);
  for (int i = 0; i < kHalf * kHalf; ++i) map[i] = (i % kHalf) < 128 ? 0 : 1000;
  std::fill(proj.begin(), proj.end(), 50.0f);  // above hi
  strkwaitsum(a.data(), b.data(), map.data(), proj.data(), 10.0f, 2.0f, 100.0f, 0.2f, 0.25f, 0.0f);
  for (const int y : {0, 127, 128, 255, 256, 383, 384, 511}) {
    for (int x = 0; x < kSide; ++x) {
      const int expected = x == 511 ? 100 : (x < 256 ? 300 : 150);
      ASSERT_EQ(a[y * kSide + x], expected) << x << "," << y;
    }
  }
}

TEST_F(StreakBlendTest, ProjectionIndexFollowsTheAngle) {
  const std::vector<int16_t> map(kHalf * kHalf, 0);
  for (int k = 0; k < 512; ++k) proj[k] = k < 256 ? 0.0f : 50.0f;
  strkwaitsum(a.data(), b.data(), map.data(), proj.data(), 10.0f, 2.0f, 100.0f, 0.2f, 0.0f, 0.0f);
  // Angle 0: column x reads bin trunc((x - 256) / 2 + 256.5), which reaches 256 at x = 255.
  EXPECT_EQ(a[40 * kSide + 254], 100);
  EXPECT_EQ(a[40 * kSide + 255], 300);
  // A quarter turn reads by row instead.
  std::vector<int16_t> turned(kSlicePixels, 100);
  strkwaitsum(turned.data(), b.data(), map.data(), proj.data(), 10.0f, 2.0f, 100.0f, 0.2f, 0.0f, 1.5707964f);
  EXPECT_EQ(turned[254 * kSide + 40], 100);
  EXPECT_EQ(turned[256 * kSide + 40], 300);
}

}  // namespace
