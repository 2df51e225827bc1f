// Joint bilateral filters checked against a straightforward per-pixel evaluation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "slice_fixtures.h"
#include "tessik.h"

namespace {

using tessik_test::kSide;
using tessik_test::kSlicePixels;

// Plain evaluation of one output pixel: weights computed on the spot, neighbours optionally clamped.
struct ReferenceBilateral {
  // Supplies the values that are averaged, while guide only decides how much each neighbour
  // counts. Both pointers are borrowed, so the vectors behind them must outlive this struct.
  const int16_t* src;
  const int16_t* guide;
  int width, height, depth;
  int radiusX, radiusY, radiusZ;
  // Already squared: a weight is exp(-d * d / sigmaSquared), without the factor 2 of the usual
  // Gaussian. Planar cases pass 1.0 for z, which is then not read.
  float sigmaXSquared, sigmaYSquared, sigmaZSquared;
  float sigmaRange;
  float cutOff;
  // True repeats the edge pixels for coordinates outside the image. False performs no bounds
  // check, so pixel() may then be called only where the whole window fits.
  bool clamp;
  bool halfUp;

  // Sums src over the window with spatial times range weights and divides by the weight total. The
  // order of loops and multiplications matters slightly: float sums depend on it, and a mean near
  // .5 could round to another integer.
  int16_t pixel(int x, int y, int z) const {
    auto index = [&](int qx, int qy, int qz) { return (static_cast<size_t>(qz) * height + qy) * width + qx; };
    const int centre = guide[index(x, y, z)];
    float num = 0.0f, den = 0.0f;
    for (int dz = -radiusZ; dz <= radiusZ; ++dz) {
      for (int dy = -radiusY; dy <= radiusY; ++dy) {
        for (int dx = -radiusX; dx <= radiusX; ++dx) {
          float ws = std::exp(-static_cast<float>(dx * dx) / sigmaXSquared) *
                     std::exp(-static_cast<float>(dy * dy) / sigmaYSquared);
          if (radiusZ > 0 || depth > 1) ws = ws * std::exp(-static_cast<float>(dz * dz) / sigmaZSquared);
          // With sigma squared 1, radius 2 and cut-off 0.01, the weight at (2, 0) is exp(-4) =
          // 0.018 and stays, while (2, 1) gives exp(-5) = 0.0067 and goes, leaving 13 of 25
          // weights.
          if (ws < cutOff) ws = 0.0f;
          if (!(ws > 0.0f)) continue;
          int qx = x + dx, qy = y + dy, qz = z + dz;
          if (clamp) {
            qx = std::min(std::max(qx, 0), width - 1);
            qy = std::min(std::max(qy, 0), height - 1);
            qz = std::min(std::max(qz, 0), depth - 1);
          }
          // The cap at 4000 also keeps d * d at 16,000,000; guide values at opposite ends of
          // int16_t differ by 65535, whose square does not fit in a 32-bit int.
          const int d = std::min(std::abs(centre - guide[index(qx, qy, qz)]), 4000);
          float wr = std::exp(-static_cast<float>(d * d) / (sigmaRange * sigmaRange));
          if (wr < cutOff) wr = 0.0f;
          num = num + static_cast<float>(src[index(qx, qy, qz)]) * ws * wr;
          den = den + wr * ws;
        }
      }
    }
    // Avoids 0 / 0 if no weight survives. With non-zero sigmas the centre itself weighs 1, so the
    // sum is then at least 1.
    if (den == 0.0f) return 0;
    const float value = num / den;
    // Adding 0.5 and truncating can differ from roundf for negative means: -2.33 becomes -1
    // instead of -2.
    return static_cast<int16_t>(halfUp ? static_cast<int>(value + 0.5f) : static_cast<int>(std::roundf(value)));
  }
};

// Prefilled into outputs, so a pixel still holding it counts as not written. A filter result that
// happened to be 12345 would look the same.
constexpr int16_t kUntouched = 12345;

// The fixed-window and volume filters square their spatial sigmas as a power of 2.0.
float squared(float sigma) {
  return std::pow(sigma, 2.0f);
}

// googletest builds a new fixture object for each test, so a test may overwrite src or dst without
// affecting the others.
class BilateralSliceTest : public ::testing::Test {
 protected:
  std::vector<int16_t> src = tessik_test::makeSlice(1);
  std::vector<int16_t> guide = tessik_test::makeSlice(2);
  std::vector<int16_t> dst = std::vector<int16_t>(kSlicePixels, kUntouched);
};

TEST_F(BilateralSliceTest, SigmaOneUsesRadiusTwoAndLeavesTheBorder) {
  bilate2dct(src.data(), guide.data(), dst.data(), 60.0f, 1.0f, 1.0f);
  const ReferenceBilateral reference{src.data(),    guide.data(),  kSide, kSide, 1,     2,     2,    0,
                                     squared(1.0f), squared(1.0f), 1.0f,  60.0f, 0.01f, false, false};
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      // Radius 2 leaves two pixels unfiltered on each side: 511 - 2 = 509 is the last column
      // written. Outside that, the reference must not be evaluated, since it does not clamp here.
      const bool inside = x >= 2 && x <= 509 && y >= 2 && y <= 509;
      ASSERT_EQ(dst[y * kSide + x], inside ? reference.pixel(x, y, 0) : kUntouched) << x << "," << y;
    }
  }
}

TEST_F(BilateralSliceTest, SeparateSigmasGiveSeparateRadii) {
  // sigma 2.2 -> radius 1 + trunc(3.147) = 4; sigma 0.5 -> radius 1 + trunc(0.715) = 1.
  bilate2dct(src.data(), guide.data(), dst.data(), 80.0f, 2.2f, 0.5f);
  const ReferenceBilateral reference{src.data(),    guide.data(),  kSide, kSide, 1,     4,     1,    0,
                                     squared(2.2f), squared(0.5f), 1.0f,  80.0f, 0.01f, false, false};
  for (int y = 0; y < kSide; y += 3) {
    for (int x = 0; x < kSide; ++x) {
      const bool inside = x >= 4 && x <= 507 && y >= 1 && y <= 510;
      ASSERT_EQ(dst[y * kSide + x], inside ? reference.pixel(x, y, 0) : kUntouched) << x << "," << y;
    }
  }
}

TEST_F(BilateralSliceTest, ZeroSigmaXFiltersAlongYOnly) {
  // A source constant along y is left as it is when only y is filtered; its x variation survives.
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) src[y * kSide + x] = static_cast<int16_t>((x * 37) % 1000 - 500);
  }
  // A constant guide makes each range weight exp(0) = 1, so just the spatial smoothing along y
  // remains.
  const std::vector<int16_t> flat(kSlicePixels, 7);
  bilate2dct(src.data(), flat.data(), dst.data(), 50.0f, 0.0f, 1.5f);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const bool inside = y >= 3 && y <= 508;  // radius 1 + trunc(2.146) = 3 in y, 0 in x
      ASSERT_EQ(dst[y * kSide + x], inside ? src[y * kSide + x] : kUntouched) << x << "," << y;
    }
  }
}

TEST_F(BilateralSliceTest, FixedRadiusMatchesReference) {
  // This variant takes the radius, 3, directly instead of deriving it from sigma, and uses one
  // sigma for both axes.
  bilate2dcts(src.data(), guide.data(), dst.data(), 100.0f, 3, 1.8f);
  const ReferenceBilateral reference{src.data(),    guide.data(),  kSide, kSide,  1,     3,     3,    0,
                                     squared(1.8f), squared(1.8f), 1.0f,  100.0f, 0.01f, false, false};
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const bool inside = x >= 3 && x <= 508 && y >= 3 && y <= 508;
      ASSERT_EQ(dst[y * kSide + x], inside ? reference.pixel(x, y, 0) : kUntouched) << x << "," << y;
    }
  }
}

TEST_F(BilateralSliceTest, RangeWeightsMatchAtTheEndOfTheirNonZeroPart) {
  // sigma_r 119 keeps weights up to a guide difference of 255, 119.3 up to 256, 8 and 40 far fewer; a
  // noisy guide gives differences on both sides of each end.
  const std::vector<int16_t> noisyGuide = tessik_test::makeSlice(3, 200);
  // A range weight stays while d <= sigma * sqrt(ln 100), about 2.146 * sigma: 119 gives 255.4 and
  // 119.3 gives 256.01, while 8 ends at 17 and 40 at 85.
  for (const float sigmaRange : {8.0f, 40.0f, 119.0f, 119.3f}) {
    std::vector<int16_t> out(kSlicePixels, kUntouched);
    bilate2dcts(src.data(), noisyGuide.data(), out.data(), sigmaRange, 1, 1.0f);
    const ReferenceBilateral reference{src.data(),    noisyGuide.data(), kSide, kSide,      1,     1,     1,    0,
                                       squared(1.0f), squared(1.0f),     1.0f,  sigmaRange, 0.01f, false, false};
    for (int y = 1; y < kSide - 1; ++y) {
      for (int x = 1; x < kSide - 1; ++x) {
        ASSERT_EQ(out[y * kSide + x], reference.pixel(x, y, 0)) << "sigma " << sigmaRange << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(BilateralSliceTest, KernelsOverTheTableSizeAreRefused) {
  // sigma 6 gives radius 9 (361 weights); radius 8 gives 289; a negative radius reaches outside.
  bilate2dct(src.data(), guide.data(), dst.data(), 50.0f, 6.0f, 6.0f);
  bilate2dcts(src.data(), guide.data(), dst.data(), 50.0f, 8, 2.0f);
  bilate2dcts(src.data(), guide.data(), dst.data(), 50.0f, -1, 2.0f);
  bilate2dct(src.data(), guide.data(), dst.data(), 50.0f, -3.0f, 1.0f);
  EXPECT_EQ(dst, std::vector<int16_t>(kSlicePixels, kUntouched));
  // 15 x 15 = 225 weights still fit; so does 1 x 255 (sigma 0 in y, radius 127 in x).
  bilate2dcts(src.data(), guide.data(), dst.data(), 50.0f, 7, 2.0f);
  EXPECT_NE(dst[256 * kSide + 256], kUntouched);
  EXPECT_EQ(dst[6 * kSide + 256], kUntouched);
  std::vector<int16_t> wide(kSlicePixels, kUntouched);
  // These are 2 * 126 + 1 = 253 weights in a single row. Radius 0 in y leaves no border there, so
  // row 0 is filtered from column 126 on.
  bilate2dct(src.data(), guide.data(), wide.data(), 50.0f, 88.0f, 0.0f);  // radius 1 + trunc(125.9) = 126
  EXPECT_NE(wide[0 * kSide + 126], kUntouched);
  EXPECT_EQ(wide[0 * kSide + 125], kUntouched);
}

TEST_F(BilateralSliceTest, ConstantGuideGivesNormalisedGaussianSmoothing) {
  const std::vector<int16_t> flat(kSlicePixels, -300);
  bilate2dcts(src.data(), flat.data(), dst.data(), 10.0f, 2, 1.5f);
  int exact = 0, compared = 0;
  for (int y = 2; y < kSide - 2; y += 5) {
    for (int x = 2; x < kSide - 2; ++x) {
      // Evaluated in double and without a range weight, independently of ReferenceBilateral. 1.5
      // squared is 2.25, and even the corner weight exp(-8 / 2.25) = 0.029 passes the cut-off, so
      // all 25 neighbours count.
      double num = 0.0, den = 0.0;
      for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
          const double w = std::exp(-(dx * dx + dy * dy) / 2.25);
          if (w < 0.01) continue;
          num += w * src[(y + dy) * kSide + x + dx];
          den += w;
        }
      }
      const long expected = std::lround(num / den);
      const int got = dst[y * kSide + x];
      // Float and double sums can fall on different sides of .5, so a difference of 1 is allowed
      // per pixel, but more than 99% of the compared pixels must match exactly.
      ASSERT_LE(std::abs(got - expected), 1) << x << "," << y;
      exact += got == expected;
      ++compared;
    }
  }
  EXPECT_GT(exact, compared * 99 / 100);
}

TEST_F(BilateralSliceTest, SmallRangeSigmaAveragesOnlyMatchingGuideValues) {
  // Guide: two values in a checkerboard of columns. With sigma_r tiny only same-guide neighbours count,
  // so a source that is constant on each guide class comes out unchanged.
  std::vector<int16_t> classes(kSlicePixels), values(kSlicePixels);
  for (int i = 0; i < kSlicePixels; ++i) {
    const bool odd = (i % kSide) % 2;
    // Neighbouring columns differ by 1 in the guide, which at sigma 0.05 weighs exp(-400), far
    // under the cut-off, so -700 and 500 do not mix.
    classes[i] = odd ? 100 : 101;
    values[i] = odd ? 500 : -700;
  }
  // A guide value found nowhere else in its window keeps the source value itself.
  classes[300 * kSide + 301] = 555;
  values[300 * kSide + 301] = 1234;
  bilate2dcts(values.data(), classes.data(), dst.data(), 0.05f, 2, 2.0f);
  for (int y = 2; y < kSide - 2; ++y) {
    for (int x = 2; x < kSide - 2; ++x) ASSERT_EQ(dst[y * kSide + x], values[y * kSide + x]) << x << "," << y;
  }
}

TEST_F(BilateralSliceTest, GuideDifferencesFrom4000OnShareOneRangeWeight) {
  // Centre guide 0, its right neighbour at 4000, 4095 or 3000; only the clamp makes the first two equal.
  auto filterWithNeighbourGuide = [&](int neighbourGuide) {
    std::vector<int16_t> g(kSlicePixels, 0), s(kSlicePixels, 0), out(kSlicePixels, 0);
    g[100 * kSide + 101] = static_cast<int16_t>(neighbourGuide);
    s[100 * kSide + 101] = 1000;
    // With sigma 5000 the neighbour's range weight is exp(-0.64) = 0.53 at the cap and 0.70 at
    // 3000, giving outputs of about 64 and 83. Uncapped, 4095 would weigh 0.51 and give about 62.
    bilate2dcts(s.data(), g.data(), out.data(), 5000.0f, 1, 3.0f);
    return out[100 * kSide + 100];
  };
  EXPECT_EQ(filterWithNeighbourGuide(4000), filterWithNeighbourGuide(4095));
  EXPECT_NE(filterWithNeighbourGuide(3000), filterWithNeighbourGuide(4000));
}

TEST(BilateralThreadedTest, MatchesReferenceWithEdgeReplicationForManyHeights) {
  // Heights below 4 leave the first three bands empty; 10 splits into 2, 2, 2 and 4 rows.
  for (const int height : {1, 3, 4, 10, 37}) {
    const int width = 23;
    const std::vector<int16_t> src = tessik_test::makeImage(width, height, 5 + height);
    const std::vector<int16_t> guide = tessik_test::makeImage(width, height, 9 + height);
    std::vector<int16_t> dst(src.size(), kUntouched);
    // The image size is passed in and the border is filtered too, with edge pixels repeated. At
    // height 1, radius 3 makes all seven window rows read row 0.
    bilate2dms(src.data(), guide.data(), dst.data(), width, height, 200.0f, 3, 2.0f);
    const ReferenceBilateral reference{src.data(), guide.data(), width, height, 1,      3,    3,   0,
                                       4.0f,       4.0f,         1.0f,  200.0f, 0.001f, true, true};
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        ASSERT_EQ(dst[y * width + x], reference.pixel(x, y, 0)) << "height " << height << " at " << x << "," << y;
      }
    }
  }
}

TEST(BilateralThreadedTest, MatchesReferenceOnAFullSlice) {
  const std::vector<int16_t> src = tessik_test::makeSlice(21);
  std::vector<int16_t> dst(kSlicePixels, kUntouched);
  bilate2dms(src.data(), src.data(), dst.data(), kSide, kSide, 90.0f, 2, 1.2f);
  // At offset (2, 2) the weight is exp(-8 / 1.44) = 0.0039, kept by the 0.001 cut-off but dropped
  // by 0.01. The guide is the source itself, which makes this an ordinary bilateral filter.
  const ReferenceBilateral reference{src.data(),  src.data(),  kSide, kSide, 1,      2,    2,   0,
                                     1.2f * 1.2f, 1.2f * 1.2f, 1.0f,  90.0f, 0.001f, true, true};
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) ASSERT_EQ(dst[y * kSide + x], reference.pixel(x, y, 0)) << x << "," << y;
  }
}

TEST(BilateralThreadedTest, RoundsHalfUpNotAwayFromZero) {
  // Huge spatial sigma: the three clamped neighbours weigh 1 each. Means -7/3 and -8/3 truncate after
  // adding 0.5 to -1 and -2 (roundf would give -2 and -3).
  const int16_t src[2] = {-2, -3};
  const int16_t guide[2] = {0, 0};
  int16_t dst[2] = {0, 0};
  // For pixel 0 each window row reads -2, -2, -3, and for pixel 1 it reads -2, -3, -3. Adding 0.5
  // to the means gives -1.83 and -2.17, cut to -1 and -2.
  bilate2dms(src, guide, dst, 2, 1, 100.0f, 1, 1.0e6f);
  EXPECT_EQ(dst[0], -1);
  EXPECT_EQ(dst[1], -2);
}

TEST(BilateralThreadedTest, EmptyImagesTouchNothing) {
  int16_t src[4] = {1, 2, 3, 4}, dst[4] = {9, 9, 9, 9};
  bilate2dms(src, src, dst, 0, 4, 10.0f, 1, 1.0f);
  bilate2dms(src, src, dst, 4, -1, 10.0f, 1, 1.0f);
  for (const int16_t value : dst) EXPECT_EQ(value, 9);
}

class BilateralVolumeTest : public ::testing::Test {
 protected:
  static constexpr int kDepth = 5;
  std::vector<int16_t> src = tessik_test::makeVolume(kDepth, 31);
  std::vector<int16_t> guide = tessik_test::makeVolume(kDepth, 47);
};

TEST_F(BilateralVolumeTest, WholeSliceMatchesReferenceWithReplicatedEdges) {
  for (const int z : {0, 2, 4}) {
    std::vector<int16_t> dst(kSlicePixels, kUntouched);
    // Window radius and sigma come in pairs, 2 with 1.3 in plane and 1 with 0.9 in depth; the
    // slice index comes last. Slices 0 and 4 need a neighbour outside the volume and repeat
    // themselves instead. The output holds one slice, not the volume.
    bilate3dcti(src.data(), guide.data(), dst.data(), kDepth, 120.0f, 2, 1.3f, 1, 0.9f, z);
    const ReferenceBilateral reference{src.data(),    guide.data(),  kSide,         kSide,  kDepth, 2,    2,    1,
                                       squared(1.3f), squared(1.3f), squared(0.9f), 120.0f, 0.01f,  true, false};
    // The end slices replicate in z everywhere; the middle one only near the slice edges.
    for (int y = 0; y < kSide; y += (z == 2 ? 3 : 1)) {
      for (int x = 0; x < kSide; ++x) {
        ASSERT_EQ(dst[y * kSide + x], reference.pixel(x, y, z)) << x << "," << y << "," << z;
      }
    }
  }
}

TEST_F(BilateralVolumeTest, EightWorkersGiveTheSingleThreadedSlice) {
  // Different fills, so pixels that neither call writes make the comparison fail.
  std::vector<int16_t> single(kSlicePixels, 1), threaded(kSlicePixels, 2);
  // Depth radius 2 around slice 1 reaches slice -1, so clamping in z is part of the comparison.
  bilate3dcti(src.data(), guide.data(), single.data(), kDepth, 70.0f, 3, 1.7f, 2, 1.1f, 1);
  bilate3dctms(src.data(), guide.data(), threaded.data(), kDepth, 70.0f, 3, 1.7f, 2, 1.1f, 1);
  EXPECT_EQ(single, threaded);
}

TEST_F(BilateralVolumeTest, SliceOutsideTheVolumeIsRefused) {
  std::vector<int16_t> dst(kSlicePixels, kUntouched);
  // Valid slices are 0 to depth - 1, so kDepth itself is one too far; a depth of 0 has no valid
  // slice.
  bilate3dcti(src.data(), guide.data(), dst.data(), kDepth, 70.0f, 1, 1.0f, 1, 1.0f, kDepth);
  bilate3dctms(src.data(), guide.data(), dst.data(), kDepth, 70.0f, 1, 1.0f, 1, 1.0f, -1);
  bilate3dcti(src.data(), guide.data(), dst.data(), 0, 70.0f, 1, 1.0f, 1, 1.0f, 0);
  EXPECT_EQ(dst, std::vector<int16_t>(kSlicePixels, kUntouched));
}

// The rectangle bounds are inclusive and the window must stay inside them, so a margin of radius 2
// is left unwritten. The call passes no volume depth, so the caller must ensure that slice z + rz
// exists, here 2 + 2 = 4.
TEST_F(BilateralVolumeTest, RectangleMatchesReferenceAndLeavesTheRest) {
  std::vector<int16_t> dst(kSlicePixels, kUntouched);
  // rz = 2: sigma_z = 1.2; rows 100+2 .. 180-2, columns 40+2 .. 300-2.
  bilate3dct(src.data(), guide.data(), dst.data(), 150.0f, 1.4f, 40, 300, 100, 180, 2, 2, 2);
  // The call takes no sigma for z; the expected one follows from the depth radius as 0.6 * rz.
  const float sigmaZ = 0.6f * 2.0f;
  const ReferenceBilateral reference{src.data(),    guide.data(),  kSide,           kSide,  kDepth, 2,     2,    2,
                                     squared(1.4f), squared(1.4f), squared(sigmaZ), 150.0f, 0.01f,  false, false};
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const bool inside = x >= 42 && x <= 298 && y >= 102 && y <= 178;
      ASSERT_EQ(dst[y * kSide + x], inside ? reference.pixel(x, y, 2) : kUntouched) << x << "," << y;
    }
  }
}

TEST_F(BilateralVolumeTest, RectangleWithZeroDepthRadiusFiltersInPlane) {
  std::vector<int16_t> dst(kSlicePixels, kUntouched);
  // Slice 4 is the last one, which works because a depth radius of 0 reads no other slice.
  bilate3dct(src.data(), guide.data(), dst.data(), 150.0f, 1.4f, 0, 511, 0, 511, 4, 1, 0);
  const std::vector<int16_t> slice4(src.begin() + 4 * kSlicePixels, src.begin() + 5 * kSlicePixels);
  const std::vector<int16_t> guide4(guide.begin() + 4 * kSlicePixels, guide.begin() + 5 * kSlicePixels);
  const ReferenceBilateral planar{slice4.data(), guide4.data(), kSide, kSide,  1,     1,     1,    0,
                                  squared(1.4f), squared(1.4f), 1.0f,  150.0f, 0.01f, false, false};
  for (int y = 1; y < kSide - 1; y += 7) {
    for (int x = 1; x < kSide - 1; ++x) ASSERT_EQ(dst[y * kSide + x], planar.pixel(x, y, 0)) << x << "," << y;
  }
  EXPECT_EQ(dst[0], kUntouched);
}

TEST_F(BilateralVolumeTest, RectanglesReachingOutsideAreRefused) {
  std::vector<int16_t> dst(kSlicePixels, kUntouched);
  struct Case {
    int x0, x1, y0, y1, z, rxy, rz;
  };
  // Each case breaks one rule and keeps the others valid; with z = 1 and rz = 2, for instance, the
  // first slice would be 1 - 2 = -1.
  const Case cases[] = {
      {-1, 100, 10, 100, 2, 1, 1},   // left of the slice
      {10, 512, 10, 100, 2, 1, 1},   // right of the slice
      {10, 100, -5, 100, 2, 1, 1},   // above
      {10, 100, 10, 600, 2, 1, 1},   // below
      {10, 100, 10, 100, 1, 1, 2},   // slices below 0
      {10, 100, 10, 100, 2, -1, 1},  // negative radius
      {10, 100, 10, 100, 2, 1, -1},
  };
  for (const Case& c : cases) {
    // One output serves all cases and is checked after the loop, so a failure does not tell which
    // case wrote.
    bilate3dct(src.data(), guide.data(), dst.data(), 100.0f, 1.0f, c.x0, c.x1, c.y0, c.y1, c.z, c.rxy, c.rz);
  }
  EXPECT_EQ(dst, std::vector<int16_t>(kSlicePixels, kUntouched));
}

}  // namespace
