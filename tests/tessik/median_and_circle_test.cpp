// Three-point median and the field-of-view fade.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "slice_fixtures.h"
#include "tessik.h"

namespace {

using tessik_test::kSide;
using tessik_test::kSlicePixels;

TEST(MedianOfThreeTest, RowsAreFilteredIndependentlyWithRepeatedEnds) {
  struct Case {
    std::vector<int16_t> row;
    std::vector<int16_t> expected;
  };
  const Case cases[] = {
      {{5, 1, 9}, {5, 5, 9}},
      {{7}, {7}},
      {{3, -8}, {3, -8}},
      {{1, 9, 2, 8, 3, -32768, 32767}, {1, 2, 8, 3, 3, 3, 32767}},
  };
  for (const Case& c : cases) {
    std::vector<int16_t> dst(c.row.size(), 0);
    mediantd(dst.data(), c.row.data(), static_cast<int32_t>(c.row.size()), 1);
    EXPECT_EQ(dst, c.expected);
  }
  // Two rows: the second row's first column must not see the first row's last value.
  const int16_t rows[6] = {0, 0, 100, -5, 50, 60};
  int16_t out[6] = {};
  mediantd(out, rows, 3, 2);
  const int16_t expected[6] = {0, 0, 100, -5, 50, 60};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], expected[i]) << i;
}

TEST(MedianOfThreeTest, EmptySizesTouchNothing) {
  const int16_t src[3] = {1, 2, 3};
  int16_t dst[3] = {9, 9, 9};
  mediantd(dst, src, 0, 1);
  mediantd(dst, src, 3, 0);
  mediantd(dst, src, -3, 1);
  for (const int16_t value : dst) EXPECT_EQ(value, 9);
}

TEST(CircleFadeTest, ShiftsByOffsetCodeAndZeroesOutsideTheCircle) {
  std::vector<int16_t> src(kSlicePixels, 0), dst(kSlicePixels, 1);
  src[256 * kSide + 256] = -1000;
  src[256 * kSide + 255] = 0;
  src[0] = 3000;
  src[kSlicePixels - 1] = 3000;
  ctcircleblur(dst.data(), src.data(), 0, 10.0f);
  EXPECT_EQ(dst[256 * kSide + 256], 0);
  EXPECT_EQ(dst[256 * kSide + 255], 1000);
  EXPECT_EQ(dst[0], 0);
  EXPECT_EQ(dst[kSlicePixels - 1], 0);
  EXPECT_EQ(dst[511], 0);

  // Code -1024 shifts by -24; any other code leaves the values.
  std::fill(src.begin(), src.end(), 1024);
  ctcircleblur(dst.data(), src.data(), -1024, 10.0f);
  EXPECT_EQ(dst[256 * kSide + 256], 1000);
  ctcircleblur(dst.data(), src.data(), 7, 10.0f);
  EXPECT_EQ(dst[256 * kSide + 256], 1024);
  // Only the low 16 bits of the code count: 65536 reads as 0.
  ctcircleblur(dst.data(), src.data(), 65536, 10.0f);
  EXPECT_EQ(dst[256 * kSide + 256], 2024);
}

TEST(CircleFadeTest, RimFallsLinearlyOverTheEdgeWidth) {
  const std::vector<int16_t> src(kSlicePixels, 1000);
  std::vector<int16_t> dst(kSlicePixels, 1);
  ctcircleblur(dst.data(), src.data(), 5, 20.0f);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const double r = std::hypot(x - 255.5, y - 255.5);
      const double gain = std::min(std::max((255.5 - r) / 20.0, 0.0), 1.0);
      const int got = dst[y * kSide + x];
      ASSERT_NEAR(got, 1000.0 * gain, 1.0) << x << "," << y;
      if (r <= 235.4) {
        ASSERT_EQ(got, 1000);
      }
      if (r >= 255.5) {
        ASSERT_EQ(got, 0);
      }
    }
  }
  // Edges below one pixel use one pixel: a hard cut just inside the circle.
  ctcircleblur(dst.data(), src.data(), 5, 0.0f);
  EXPECT_EQ(dst[256 * kSide + 5], 1000);  // r = 250.5
  EXPECT_EQ(dst[256 * kSide + 0], 0);     // r = 255.5
}

}  // namespace
