/*
 * Checks a slice rotation and two in-place blends against results worked out independently of
 * them. Rotation outputs are compared exactly with a plain bilinear version written here, or with
 * source samples picked by hand where clamping decides the answer. The blends run on constant 512
 * x 512 slices, so one number describes the expected result. Both blends overwrite their first
 * argument, which is why that slice is rebuilt for each case while the other two are const.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "tessik.h"

namespace {

constexpr int kSide = 512;

// The values span -2000..3000, which fits int16_t, and neighbouring samples are unrelated, so
// reading a wrong neighbour almost surely changes the result. A fixed seed makes a failure
// repeatable.
std::vector<int16_t> randomImage(int width, int height, uint32_t seed) {
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> values(-2000, 3000);
  std::vector<int16_t> image(static_cast<size_t>(width) * height);
  for (auto& sample : image) sample = static_cast<int16_t>(values(generator));
  return image;
}

// Rotation written out directly, the oracle for imgrota.
std::vector<int16_t> referenceRotation(const std::vector<int16_t>& src, int width, int height, float angle) {
  std::vector<int16_t> dst(src.size());
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  const int hx = width / 2;
  const int hy = height / 2;
  size_t out = 0;
  for (int y = -hy; y < -hy + height; ++y) {
    for (int x = -hx; x < -hx + width; ++x) {
      // The output offset is taken from the image middle, but the source centre is 256 on both
      // axes whatever the size. The two agree only at 512: there column 0 has x = -256 and, at
      // angle 0, reads sx = 0.
      float sx = static_cast<float>(x) * c + static_cast<float>(y) * s + 256.0f;
      float sy = static_cast<float>(y) * c - static_cast<float>(x) * s + 256.0f;
      // The limit is width - 2 so that ix + 1 stays inside the row. fmax must come first: given a
      // NaN and a number it returns the number, so a NaN coordinate becomes 0 before the integer
      // cast.
      sx = std::fmin(std::fmax(sx, 0.0f), static_cast<float>(width - 2));
      sy = std::fmin(std::fmax(sy, 0.0f), static_cast<float>(height - 2));
      const int ix = static_cast<int>(sx);
      const int iy = static_cast<int>(sy);
      const float fx = sx - static_cast<float>(ix);
      const float fy = sy - static_cast<float>(iy);
      const float top = src[iy * width + ix] * (1 - fx) + src[iy * width + ix + 1] * fx;
      const float bottom = src[(iy + 1) * width + ix] * (1 - fx) + src[(iy + 1) * width + ix + 1] * fx;
      dst[out++] = static_cast<int16_t>(static_cast<int>(std::round((1 - fy) * top + fy * bottom)));
    }
  }
  return dst;
}

TEST(Imgrota, AngleZeroReproducesTheSliceExceptTheRepeatedLastRowAndColumn) {
  const std::vector<int16_t> slice = randomImage(kSide, kSide, 1);
  // 0x5A5A is 23130, above any value randomImage draws, so a pixel left unwritten cannot match by
  // chance.
  std::vector<int16_t> rotated(slice.size(), 0x5A5A);
  imgrota(slice.data(), rotated.data(), kSide, kSide, 0.0f);
  for (int row = 0; row < kSide; ++row) {
    for (int column = 0; column < kSide; ++column) {
      // Coordinate 511 clamps to 510 with fraction 0, so the last row and column repeat the ones
      // before them.
      const int sourceRow = row == kSide - 1 ? kSide - 2 : row;
      const int sourceColumn = column == kSide - 1 ? kSide - 2 : column;
      ASSERT_EQ(rotated[row * kSide + column], slice[sourceRow * kSide + sourceColumn])
          << "row " << row << " column " << column;
    }
  }
}

TEST(Imgrota, MatchesReferenceAtSeveralAngles) {
  const std::vector<int16_t> slice = randomImage(kSide, kSide, 2);
  std::vector<int16_t> rotated(slice.size());
  for (float angle : {0.3f, 1.5707964f, -2.0f, 3.14159265f, 10.0f}) {
    imgrota(slice.data(), rotated.data(), kSide, kSide, angle);
    EXPECT_EQ(rotated, referenceRotation(slice, kSide, kSide, angle)) << "angle " << angle;
  }
}

TEST(Imgrota, TurnsAboutSourcePoint256WhateverTheSize) {
  // A 64 x 48 image lies entirely left of and above (256, 256): every point clamps to the last 2 x 2 cell.
  const std::vector<int16_t> image = randomImage(64, 48, 3);
  std::vector<int16_t> rotated(image.size());
  imgrota(image.data(), rotated.data(), 64, 48, 0.0f);
  // At angle 0 the columns map to 224..287 and the rows to 232..279, which clamp to 62 and 46 with
  // fraction 0. A single sample therefore fills the output.
  for (int16_t value : rotated) ASSERT_EQ(value, image[46 * 64 + 62]);
  // A 600 x 520 image holds the centre inside; compare with the reference.
  const std::vector<int16_t> wide = randomImage(600, 520, 4);
  std::vector<int16_t> wideRotated(wide.size());
  imgrota(wide.data(), wideRotated.data(), 600, 520, 0.7f);
  EXPECT_EQ(wideRotated, referenceRotation(wide, 600, 520, 0.7f));
}

TEST(Imgrota, NonFiniteAngleAndTinySizesStayInsideTheImage) {
  const std::vector<int16_t> image = randomImage(8, 8, 5);
  std::vector<int16_t> rotated(image.size(), 7);
  imgrota(image.data(), rotated.data(), 8, 8, std::numeric_limits<float>::quiet_NaN());
  for (int16_t value : rotated) ASSERT_EQ(value, image[0]);  // NaN coordinates fall back to the first sample

  // Interpolation needs a 2 x 2 cell, so a side below 2 must leave the destination as it was.
  std::vector<int16_t> untouched(image.size(), 7);
  imgrota(image.data(), untouched.data(), 1, 8, 0.0f);
  imgrota(image.data(), untouched.data(), 8, 1, 0.0f);
  imgrota(image.data(), untouched.data(), 0, -3, 0.0f);
  EXPECT_EQ(untouched, std::vector<int16_t>(image.size(), 7));
}

struct BlendCase {
  int16_t p, q, r;
  float k;
  int16_t expected;
};

// The expected value is (1 - k) * p + k * (q + r), rounded and then cut to 16 bits. For 30000
// three times and k 0.5 that is 15000 + 30000 = 45000, and 45000 - 65536 = -20536.
TEST(Ctorgmul, BlendRoundsHalvesAwayFromZeroAndWraps) {
  const BlendCase cases[] = {
      {100, 50, 70, 0.0f, 100},             // k 0 keeps p
      {5, 100, 200, 1.0f, 300},             // k 1 sums q and r
      {1, 0, 0, 0.5f, 1},                   // 0.5 rounds up
      {-1, 0, 0, 0.5f, -1},                 // -0.5 rounds down
      {10, 21, 0, 0.5f, 16},                // 10.5 + 5 = 15.5 -> 16
      {30000, 30000, 30000, 0.5f, -20536},  // 45000 keeps its low 16 bits
      {0, 1000, -1000, 0.25f, 0},
  };
  for (const BlendCase& c : cases) {
    std::vector<int16_t> p(kSide * kSide, c.p);
    const std::vector<int16_t> q(kSide * kSide, c.q);
    const std::vector<int16_t> r(kSide * kSide, c.r);
    ctorgmul(p.data(), q.data(), r.data(), c.k);
    EXPECT_EQ(p.front(), c.expected) << c.p << " " << c.q << " " << c.r << " k " << c.k;
    EXPECT_EQ(p.back(), c.expected);
  }
}

TEST(Ctorgmix, WeightFollowsTheReferenceSlice) {
  struct MixCase {
    int16_t r;
    int16_t expected;  // with p = -1000 and q = 1000
  };
  // The weight of q rises over 624..974, stays 1 up to 1224 and falls to 0 at 1624. At r = 799 it
  // is 175 / 350 = 0.5, giving -1000 + 0.5 * 2000 = 0.
  const MixCase cases[] = {
      {-1000, -1000}, {500, -1000},  {624, -1000},    // below the rise: p kept
      {799, 0},                                       // half way up
      {974, 1000},    {1100, 1000},  {1224, 1000},    // plateau: q copied
      {1424, 0},                                      // half way down
      {1624, -1000},  {1625, -1000}, {32767, -1000},  // beyond the fall: p kept
  };
  for (const MixCase& c : cases) {
    std::vector<int16_t> p(kSide * kSide, -1000);
    const std::vector<int16_t> q(kSide * kSide, 1000);
    const std::vector<int16_t> r(kSide * kSide, c.r);
    ctorgmix(p.data(), q.data(), r.data());
    EXPECT_EQ(p.front(), c.expected) << "r " << c.r;
    EXPECT_EQ(p.back(), c.expected) << "r " << c.r;
  }
  // Extremes survive exactly where one slice is taken whole.
  std::vector<int16_t> p(kSide * kSide, -32768);
  const std::vector<int16_t> q(kSide * kSide, 32767);
  std::vector<int16_t> r(kSide * kSide, 974);
  // Three neighbouring pixels now take q, p and p, which also shows that the weight is chosen per
  // pixel.
  r[1] = 624;
  r[2] = 1624;
  ctorgmix(p.data(), q.data(), r.data());
  EXPECT_EQ(p[0], 32767);
  EXPECT_EQ(p[1], -32768);
  EXPECT_EQ(p[2], -32768);
}

}  // namespace
