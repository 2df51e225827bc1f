// Non-local means checked against a pixel-by-pixel evaluation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "slice_fixtures.h"
#include "tessik.h"

namespace {

using tessik_test::kSide;
using tessik_test::kSlicePixels;

// Prefilled into the output, so a pixel that still holds it counts as not written.
constexpr int16_t kUntouched = -12345;

// Straight from the definition: for every candidate the patch distance is summed afresh.
int16_t referenceNonLocalMeans(const std::vector<int16_t>& volume, int x, int y, int z, int search, int searchDepth,
                               int patch, int patchDepth, float h, float k) {
  // There is no bounds check: x and y need a margin of search + patch inside the slice, and z
  // needs searchDepth + patchDepth slices on both sides.
  auto v = [&](int px, int py, int pz) { return volume[(static_cast<size_t>(pz) * kSide + py) * kSide + px]; };
  float sum = 0.0f, total = 0.0f;
  for (int w = z - searchDepth; w <= z + searchDepth; ++w) {
    for (int cy = y - search; cy <= y + search; ++cy) {
      for (int cx = x - search; cx <= x + search; ++cx) {
        float dist = 0.0f;
        for (int dz = -patchDepth; dz <= patchDepth; ++dz) {
          for (int dy = -patch; dy <= patch; ++dy) {
            for (int dx = -patch; dx <= patch; ++dx) {
              // The difference is taken in int, so it cannot overflow 16 bits. Multiplying by the
              // reciprocal, like the summing order, fixes the float rounding, which could
              // otherwise tip a result close to a half.
              const float d = static_cast<float>(v(x + dx, y + dy, z + dz) - v(cx + dx, cy + dy, w + dz)) * (1.0f / k);
              // One pixel adds at most 1 to the distance, so an outlier cannot dominate: a
              // difference of 80 with k = 50 gives 2.56 and counts as 1.
              dist = dist + std::min(d * d, 1.0f);
            }
          }
        }
        // The centre compared with itself has distance 0 and weight 1, so total is at least 1 and
        // the division below is defined. This needs a nonzero h and k, since an infinite
        // reciprocal times 0 would be NaN.
        const float weight = std::exp(-(1.0f / h) * dist);
        sum = sum + static_cast<float>(v(cx, cy, w)) * weight;
        total = total + weight;
      }
    }
  }
  return static_cast<int16_t>(static_cast<int>(std::roundf(sum / total)));
}

// Both limits are included. The margin of 10 pixels is what search + patch may use up, as the case
// with search 1 and patch 9 does.
bool insideProcessedSquare(int x, int y) {
  return x >= 10 && x <= 500 && y >= 10 && y <= 500;
}

TEST(NonLocalMeansSliceTest, MatchesReferenceAndLeavesTheBorder) {
  const std::vector<int16_t> src = tessik_test::makeSlice(3, 60);
  struct Case {
    int search, patch;
    float h, k;
  };
  // A small h takes weights down to the subnormal range and past it to 0.
  for (const Case& c :
       {Case{1, 1, 2.0f, 50.0f}, Case{2, 0, 0.7f, 30.0f}, Case{1, 9, 5.0f, 80.0f}, Case{1, 2, 0.06f, 30.0f}}) {
    std::vector<int16_t> dst(kSlicePixels, kUntouched);
    nlm2dct(src.data(), dst.data(), c.search, c.patch, c.h, c.k);
    // The widest case is checked on a sample of rows to keep the reference quick.
    const int rowStep = c.patch > 2 ? 23 : 1;
    // Column 20 lies inside the square, so y alone decides the step: border rows advance one by
    // one and processed rows by rowStep.
    for (int y = 0; y < kSide; y += (insideProcessedSquare(20, y) ? rowStep : 1)) {
      for (int x = 0; x < kSide; ++x) {
        const int16_t expected = insideProcessedSquare(x, y)
                                     ? referenceNonLocalMeans(src, x, y, 0, c.search, 0, c.patch, 0, c.h, c.k)
                                     : kUntouched;
        ASSERT_EQ(dst[y * kSide + x], expected) << "S=" << c.search << " P=" << c.patch << " at " << x << "," << y;
      }
    }
  }
}

// Identical patches all weigh 1, so the mean is the value itself. The probes sit on the first and
// last processed pixels, 10 and 500, and just outside at 9 and 501.
TEST(NonLocalMeansSliceTest, FlatImageStaysFlat) {
  const std::vector<int16_t> src(kSlicePixels, -417);
  std::vector<int16_t> dst(kSlicePixels, kUntouched);
  nlm2dct(src.data(), dst.data(), 2, 1, 1.0f, 10.0f);
  EXPECT_EQ(dst[10 * kSide + 10], -417);
  EXPECT_EQ(dst[500 * kSide + 500], -417);
  EXPECT_EQ(dst[9 * kSide + 10], kUntouched);
  EXPECT_EQ(dst[10 * kSide + 501], kUntouched);
}

TEST(NonLocalMeansSliceTest, ZeroScalesKeepOnlyIdenticalPatches) {
  // h = 0 and k = 0: identical patches weigh 1, all others 0. An isolated spike has no twin, so it
  // survives; a pixel of a flat area averages its flat neighbours.
  std::vector<int16_t> src(kSlicePixels, 100);
  src[200 * kSide + 200] = 900;
  std::vector<int16_t> dst(kSlicePixels, kUntouched);
  nlm2dct(src.data(), dst.data(), 2, 1, 0.0f, 0.0f);
  EXPECT_EQ(dst[200 * kSide + 200], 900);
  EXPECT_EQ(dst[300 * kSide + 300], 100);
}

TEST(NonLocalMeansSliceTest, WindowsReachingPastTheSliceAreRefused) {
  const std::vector<int16_t> src = tessik_test::makeSlice(4);
  std::vector<int16_t> dst(kSlicePixels, kUntouched);
  // A search of 6 plus a patch of 5 reaches 11 pixels, one more than the margin, as does 11 + 0.
  // The next two calls pass a negative search and a negative patch.
  nlm2dct(src.data(), dst.data(), 6, 5, 1.0f, 10.0f);
  nlm2dct(src.data(), dst.data(), 11, 0, 1.0f, 10.0f);
  nlm2dct(src.data(), dst.data(), -1, 2, 1.0f, 10.0f);
  nlm2dct(src.data(), dst.data(), 2, -1, 1.0f, 10.0f);
  EXPECT_EQ(dst, std::vector<int16_t>(kSlicePixels, kUntouched));
}

TEST(NonLocalMeansVolumeTest, MatchesReferenceWithCubicPatches) {
  const std::vector<int16_t> volume = tessik_test::makeVolume(5, 8);
  std::vector<int16_t> dst(kSlicePixels, kUntouched);
  // Slice 2 is the only one of the five that fits: search depth 1 plus patch depth 1 reaches
  // slices 0 to 4.
  nlm3dct(volume.data(), dst.data(), 1, 1, 3.0f, 60.0f, 2);
  for (int y = 0; y < kSide; y += (insideProcessedSquare(20, y) ? 4 : 1)) {
    for (int x = 0; x < kSide; ++x) {
      const int16_t expected =
          insideProcessedSquare(x, y) ? referenceNonLocalMeans(volume, x, y, 2, 1, 1, 1, 1, 3.0f, 60.0f) : kUntouched;
      ASSERT_EQ(dst[y * kSide + x], expected) << x << "," << y;
    }
  }
}

TEST(NonLocalMeansVolumeTest, SlicesBelowTheVolumeAreRefused) {
  const std::vector<int16_t> volume = tessik_test::makeVolume(5, 8);
  std::vector<int16_t> dst(kSlicePixels, kUntouched);
  nlm3dct(volume.data(), dst.data(), 1, 1, 3.0f, 60.0f, 1);  // needs slice -1
  // In-plane reach is 8 + 3 = 11, past the margin. The refusal has to come before any read,
  // because the volume holds only five slices and 20 is not among them.
  nlm3dct(volume.data(), dst.data(), 8, 3, 3.0f, 60.0f, 20);
  EXPECT_EQ(dst, std::vector<int16_t>(kSlicePixels, kUntouched));
}

}  // namespace
