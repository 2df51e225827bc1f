// Transfer functions and frequency-domain smoothing of slices.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "slice_fixtures.h"
#include "tessik.h"

namespace {

using tessik_test::kSide;
using tessik_test::kSlicePixels;

// Pixel size 1/512 mm makes the frequency step 1 cycle/mm: element (x, 0) has r = x up to 256.
constexpr float kUnitStepPixel = 1.0f / 512.0f;

// Rows and columns are frequency indices with zero at (0, 0), not at the centre. Indices above 256
// stand for the mirrored frequencies, so 472 has the same magnitude as 40.
float element(const std::vector<float>& tf, int x, int y) {
  return tf[y * kSide + x];
}

TEST(TransferFunctionTest, ShapesAtZeroAndAtTheCharacteristicFrequency) {
  struct Case {
    int type;
    float p;
    float atZero, atF0;
  };
  // Type 0 falls to 0.1 at the characteristic frequency and type 1 to 0.5, whatever the exponent
  // p. Type 2 is flat, and type 3 is one minus type 0 at both points: 0 and 0.9.
  const Case cases[] = {{0, 2.0f, 1.0f, 0.1f}, {0, 3.0f, 1.0f, 0.1f}, {1, 2.0f, 1.0f, 0.5f},
                        {1, 4.0f, 1.0f, 0.5f}, {2, 2.0f, 1.0f, 1.0f}, {3, 2.0f, 0.0f, 0.9f}};
  for (const Case& c : cases) {
    std::vector<float> tf(kSlicePixels, -1.0f);
    cttf(tf.data(), kUnitStepPixel, 40.0f, c.p, c.type);
    EXPECT_NEAR(element(tf, 0, 0), c.atZero, 1e-6) << "type " << c.type << " p " << c.p;
    EXPECT_NEAR(element(tf, 40, 0), c.atF0, 1e-5) << "type " << c.type << " p " << c.p;
    EXPECT_NEAR(element(tf, 0, 40), c.atF0, 1e-5) << "type " << c.type << " p " << c.p;
    EXPECT_NEAR(element(tf, 512 - 40, 0), c.atF0, 1e-5) << "folded, type " << c.type;
  }
}

TEST(TransferFunctionTest, FrequenciesFoldAboveTheMiddle) {
  std::vector<float> tf(kSlicePixels);
  cttf(tf.data(), kUnitStepPixel, 200.0f, 2.0f, 1);
  // Butterworth of order 2: 1 / ((r / f0)^2 + 1) with r = 256 at column 256 and 255 at column 257.
  EXPECT_NEAR(element(tf, 256, 0), 1.0f / ((256.0f / 200.0f) * (256.0f / 200.0f) + 1.0f), 1e-6);
  EXPECT_NEAR(element(tf, 257, 0), 1.0f / ((255.0f / 200.0f) * (255.0f / 200.0f) + 1.0f), 1e-6);
  // Columns 255 and 257 both have r = 255, so the values must be identical, not merely close. In
  // the same way (509, 508) folds to (3, 4), where r = 5.
  EXPECT_EQ(element(tf, 257, 0), element(tf, 255, 0));
  EXPECT_EQ(element(tf, 3, 4), element(tf, 509, 508));
  const float r = std::sqrt(3.0f * 3.0f + 4.0f * 4.0f);
  EXPECT_NEAR(element(tf, 3, 4), 1.0f / ((r / 200.0f) * (r / 200.0f) + 1.0f), 1e-6);
}

TEST(TransferFunctionTest, UnknownTypesPassEverything) {
  for (const int type : {4, -1, 99}) {
    std::vector<float> tf(kSlicePixels, 0.0f);
    cttf(tf.data(), 0.7f, 0.3f, 2.0f, type);
    EXPECT_EQ(tf, std::vector<float>(kSlicePixels, 1.0f)) << type;
  }
}

TEST(TransferFunctionTest, CurveIsInterpolatedByRadialFrequency) {
  // Pixel 1 mm: step 1/512 cycles/mm; the largest r is sqrt(2) * 0.5, so 73 curve samples suffice.
  std::vector<float> curve(73);
  for (size_t i = 0; i < curve.size(); ++i) curve[i] = 0.01f * static_cast<float>(i) * 3.0f + 0.25f;
  std::vector<float> tf(kSlicePixels, -1.0f);
  cttf1d2d(tf.data(), 1.0f, curve.data());
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {7, 0}, {100, 33}, {256, 256}, {400, 300}}) {
    const double fx = (x <= 256 ? x : 512 - x) / 512.0, fy = (y <= 256 ? y : 512 - y) / 512.0;
    EXPECT_NEAR(element(tf, x, y), 3.0 * std::sqrt(fx * fx + fy * fy) + 0.25, 1e-5) << x << "," << y;
  }
  // A pixel size of 0 has no frequency step: nothing is written.
  std::vector<float> untouched(kSlicePixels, -1.0f);
  cttf1d2d(untouched.data(), 0.0f, curve.data());
  EXPECT_EQ(untouched, std::vector<float>(kSlicePixels, -1.0f));
}

class SmoothingTest : public ::testing::Test {
 protected:
  // The retained transfer outlives a single call and is shared by the whole process. Freeing it
  // after each test keeps one test's transfer from reaching the next, which
  // WithoutRetainedTransferNothingHappens relies on.
  void TearDown() override { ctsmooth_tffree(); }
  std::vector<int16_t> slice = tessik_test::makeSlice(14, 200);
};

// Sums the absolute steps between horizontal neighbours. Noise adds to nearly every step, while
// smooth regions add little, so smoothing lowers the sum.
double roughness(const std::vector<int16_t>& image) {
  double sum = 0.0;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 1; x < kSide; ++x) sum += std::abs(image[y * kSide + x] - image[y * kSide + x - 1]);
  }
  return sum;
}

TEST_F(SmoothingTest, AllPassReturnsTheSliceInBothArrays) {
  const std::vector<int16_t> original = slice;
  std::vector<int16_t> dst(kSlicePixels, 0);
  ctsmooth_wtf(slice.data(), dst.data(), 0.5f, 0.8f, 2.0f, 2);
  // Exact equality holds only if the error of the forward and inverse transforms is rounded away
  // on return to integers.
  EXPECT_EQ(dst, original);
  EXPECT_EQ(slice, original);
}

TEST_F(SmoothingTest, LowPassKeepsTheMeanAndRemovesNoise) {
  const std::vector<int16_t> original = slice;
  std::vector<int16_t> dst(kSlicePixels, 0);
  ctsmooth_wtf(slice.data(), dst.data(), 0.5f, 0.3f, 2.0f, 0);
  // The result is written back over the source too, so comparisons with the input need the copy
  // taken beforehand.
  EXPECT_EQ(slice, dst);
  double before = 0.0, after = 0.0;
  for (int i = 0; i < kSlicePixels; ++i) {
    before += original[i];
    after += dst[i];
  }
  // The mean is carried by the zero frequency, where type 0 is 1. The tolerance of 0.5 leaves room
  // for rounding each pixel to an integer.
  EXPECT_NEAR(after / kSlicePixels, before / kSlicePixels, 0.5);
  EXPECT_LT(roughness(dst), 0.3 * roughness(original));

  // The complement keeps only the detail: a constant slice comes out as 0.
  std::vector<int16_t> flat(kSlicePixels, 250), flatOut(kSlicePixels, 1);
  // A constant slice has only the zero frequency, and type 3 is 0 there. The output starts at 1 so
  // that an untouched array would fail.
  ctsmooth_wtf(flat.data(), flatOut.data(), 0.5f, 0.3f, 2.0f, 3);
  EXPECT_EQ(flatOut, std::vector<int16_t>(kSlicePixels, 0));
}

TEST_F(SmoothingTest, RetainedTransferMatchesTheOneBuiltPerCall) {
  // Each path gets its own copy of the slice because both overwrite their source.
  std::vector<int16_t> perCallSrc = slice, retainedSrc = slice;
  std::vector<int16_t> perCall(kSlicePixels), retained(kSlicePixels);
  ctsmooth_wtf(perCallSrc.data(), perCall.data(), 0.7f, 0.25f, 3.0f, 1);
  ctsmooth_tfset(0.7f, 0.9f, 2.0f, 0);  // replaced by the next set
  ctsmooth_tfset(0.7f, 0.25f, 3.0f, 1);
  ctsmooth_wotf(retainedSrc.data(), retained.data());
  EXPECT_EQ(retained, perCall);
  EXPECT_EQ(retainedSrc, perCallSrc);
}

TEST_F(SmoothingTest, CurveTransferOfOnesIsTheIdentity) {
  const std::vector<int16_t> original = slice;
  // At a pixel size of 1 mm the lookup goes no further than sample 71, so 80 entries cover it.
  std::vector<float> ones(80, 1.0f);
  ctsmooth_tf1dset(1.0f, ones.data());
  std::vector<int16_t> dst(kSlicePixels, 0);
  ctsmooth_wotf(slice.data(), dst.data());
  EXPECT_EQ(dst, original);
}

TEST_F(SmoothingTest, WithoutRetainedTransferNothingHappens) {
  const std::vector<int16_t> original = slice;
  std::vector<int16_t> dst(kSlicePixels, 3);
  ctsmooth_wotf(slice.data(), dst.data());
  // The second half sets and frees a transfer, so the last call must again do nothing and leave
  // the 3s in place.
  ctsmooth_tfset(0.7f, 0.25f, 3.0f, 1);
  ctsmooth_tffree();
  ctsmooth_wotf(slice.data(), dst.data());
  EXPECT_EQ(slice, original);
  EXPECT_EQ(dst, std::vector<int16_t>(kSlicePixels, 3));
}

}  // namespace
