/*
 * Checks the routines that turn 16-bit or float image samples into 8-bit pictures through a window
 * given by width and centre. Small cases carry expected bytes worked out by hand, while large or
 * random images are compared with the plain reference versions in tessik_test. Pictures are
 * usually filled with a marker byte first, so that skipped pixels, padding and writes past the end
 * can be told apart from output. Throughout, image row 0 is expected in the last stored row, which
 * is why many checks index from the end of the picture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "reference_transfers.h"
#include "tessik.h"

namespace {

using tessik_test::kSide;

// Differs from 0 and 255, the two values that samples outside a window map to.
constexpr uint8_t kUntouched = 0xCD;

std::vector<int16_t> uniformSlice(int16_t value) {
  return std::vector<int16_t>(kSide * kSide, value);
}

// A fixed seed makes a failing slice come back on the next run. The default limits span the whole
// int16_t range.
std::vector<int16_t> randomSlice(uint32_t seed, int lowest = -32768, int highest = 32767) {
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> values(lowest, highest);
  std::vector<int16_t> slice(kSide * kSide);
  for (auto& sample : slice) sample = static_cast<int16_t>(values(generator));
  return slice;
}

// Position of the first differing byte, or -1.
long firstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  // Compares the common length first and the sizes after it: vectors of 10 and 12 bytes that agree
  // in the first ten give 10.
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] != b[i]) return static_cast<long>(i);
  }
  return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}

// With the same sample everywhere, the row flip has no effect and any pixel can stand for the
// result, here stored row 24, column 57.
uint8_t ct2trnOfOneSample(int16_t sample, int32_t ww, int32_t wc, int32_t offset) {
  std::vector<int16_t> slice = uniformSlice(sample);
  std::vector<uint8_t> picture(kSide * kSide, kUntouched);
  ct2trn(slice.data(), picture.data(), ww, wc, offset);
  return picture[12345];
}

struct WindowCase {
  int16_t sample;
  int32_t ww, wc, offset;
  int expected;
};

// The expected bytes follow from half = ww / 2 in integers, lo = wc - half, hi = wc + half, and
// (sample - lo) / (hi - lo) * 255 + 0.5 cut to an integer between the bounds. For ww 400 and wc
// 40, lo is -160 and hi is 240, so sample 239 gives 399 / 400 * 255 + 0.5 = 254.86 and thus 254.
TEST(Ct2trn, WindowMappingOfSingleSamples) {
  // The zero and negative widths pin the order of the bound tests: hi comes first. With ww -400,
  // lo is 240 and hi is -160, so sample 40 lies past both bounds and must still give 255. The last
  // two rows would fail if the sum wrapped at 16 bits: 32767 + 32767 would become -2 and map to 0.
  const WindowCase cases[] = {
      {-160, 400, 40, 0, 0},
      {240, 400, 40, 0, 255},
      {40, 400, 40, 0, 128},  // 127.5 truncated after + 0.5
      {239, 400, 40, 0, 254},
      {-159, 400, 40, 0, 1},
      {-161, 400, 40, 0, 0},
      {240, 401, 40, 0, 255},
      {-160, 401, 40, 0, 0},
      {40, 401, 40, 0, 128},  // half is 200, not 200.5
      {40, 0, 40, 0, 255},
      {39, 0, 40, 0, 0},
      {41, 0, 40, 0, 255},  // zero width: no division
      {40, 1, 40, 0, 255},
      {39, 1, 40, 0, 0},  // half of 1 is 0
      {40, -400, 40, 0, 255},
      {-160, -400, 40, 0, 255},
      {-161, -400, 40, 0, 0},                     // negative width: hi -160 decides
      {1064, 400, 40, -1024, 128},                // offset added before mapping
      {40, 400 + 65536, 40 - 65536, 65536, 128},  // only the low 16 bits count
      {32767, 2, 0, 32767, 255},
      {-32768, 2, 0, -32768, 0},  // sums beyond 16 bits are exact
  };
  for (const WindowCase& c : cases) {
    EXPECT_EQ(ct2trnOfOneSample(c.sample, c.ww, c.wc, c.offset), c.expected)
        << "sample " << c.sample << " ww " << c.ww << " wc " << c.wc << " offset " << c.offset;
  }
}

// Each row holds its own index as sample value, so a stored byte tells, to within a row or so,
// which image row it came from.
TEST(Ct2trn, StoresTheLastImageRowFirst) {
  std::vector<int16_t> slice(kSide * kSide);
  for (int r = 0; r < kSide; ++r) {
    for (int c = 0; c < kSide; ++c) slice[r * kSide + c] = static_cast<int16_t>(r);
  }
  std::vector<uint8_t> picture(kSide * kSide, kUntouched);
  ct2trn(slice.data(), picture.data(), 511, 255, 0);  // lo 0, hi 510: row index r maps to half-up of r/510*255
  for (int stored = 0; stored < kSide; ++stored) {
    const int imageRow = kSide - 1 - stored;
    const int expected = tessik_test::referenceMap(static_cast<float>(imageRow), 0.0f, 510.0f);
    for (int c = 0; c < kSide; ++c) ASSERT_EQ(picture[stored * kSide + c], expected) << "stored row " << stored;
  }
  EXPECT_EQ(picture[0], 255);                // first stored row is image row 511
  EXPECT_EQ(picture[kSide * kSide - 1], 0);  // last stored row is image row 0
}

// Every 16-bit sample value appears four times, and each window is checked against the reference mapping.
TEST(Ct2trn, MatchesReferenceForEverySampleValue) {
  std::vector<int16_t> slice(kSide * kSide);
  // The multiplier is odd, so each run of 65536 consecutive indices meets each 16-bit value once,
  // and the slice holds four such runs. Neighbours land far apart: index 1 gives 40503, stored as
  // -25033, and index 2 gives 15470.
  for (size_t i = 0; i < slice.size(); ++i) slice[i] = static_cast<int16_t>(static_cast<uint16_t>(i * 40503u));
  struct Window {
    int32_t ww, wc, offset;
  };
  // Some widths do not fit in 16 signed bits: 0xFFFF has the same low bits as -1, and 65535 + 2000
  // = 67535 comes down to 1999.
  std::vector<Window> windows = {
      {400, 40, 0},   {401, 40, 0},  {0, 40, 0},      {1, -1000, 0},          {2, 0, 0},
      {3, 7, 0},      {-400, 40, 0}, {80, 40, -1024}, {1500, -600, 1024},     {4000, 1000, -32768},
      {0xFFFF, 0, 0}, {32767, 0, 0}, {-32768, 0, 0},  {65535 + 2000, 300, 0}, {350, 50, 32767}};
  std::mt19937 generator(20261216);
  std::uniform_int_distribution<int32_t> any16(-40000, 40000);
  // The range goes beyond int16_t, so random windows also exercise the cut to 16 bits. Braces
  // evaluate the three calls from left to right, which ties each drawn number to a fixed field.
  for (int k = 0; k < 12; ++k) windows.push_back({any16(generator), any16(generator), any16(generator)});
  std::vector<uint8_t> picture(kSide * kSide);
  for (const Window& w : windows) {
    ct2trn(slice.data(), picture.data(), w.ww, w.wc, w.offset);
    const std::vector<uint8_t> expected = tessik_test::referenceCt2trn(slice.data(), w.ww, w.wc, w.offset);
    EXPECT_EQ(firstDifference(picture, expected), -1) << "ww " << w.ww << " wc " << w.wc << " offset " << w.offset;
  }
}

TEST(Ct4trn, MatchesReferenceAndMapsNonFiniteSamples) {
  std::mt19937 generator(4);
  std::uniform_real_distribution<float> values(-3000.0f, 3000.0f);
  std::vector<float> slice(kSide * kSide);
  for (auto& sample : slice) sample = values(generator);
  // The distance to lo is 200 of 400, so the byte is 127.5 + 0.5 = 128.
  slice[0] = 40.0f;  // image row 0, column 0: the mid-window value
  slice[1] = -40.5f;
  std::vector<uint8_t> picture(kSide * kSide);
  for (const auto& w : {std::array<int32_t, 3>{400, 40, 0}, {1, 0, 0}, {0, 0, 0}, {2500, -200, 1000}}) {
    ct4trn(slice.data(), picture.data(), w[0], w[1], w[2]);
    EXPECT_EQ(firstDifference(picture, tessik_test::referenceCt4trn(slice.data(), w[0], w[1], w[2])), -1)
        << "ww " << w[0] << " wc " << w[1] << " offset " << w[2];
  }
  ct4trn(slice.data(), picture.data(), 400, 40, 0);
  EXPECT_EQ(picture[(kSide - 1) * kSide + 0], 128);
  ct4trn(slice.data(), picture.data(), 400, 40, -80);  // the offset is added in float: -40.5 - 80 = -120.5
  // The distance to lo is 39.5, which gives 39.5 / 400 * 255 + 0.5 = 25.68 and so 25. Cutting
  // -40.5 to -40 before adding the offset would give 26.
  EXPECT_EQ(picture[(kSide - 1) * kSide + 1], tessik_test::referenceMap(-120.5f, -160.0f, 240.0f));

  // Values a window cannot place: NaN maps to 0 (it fails both bound tests), infinities to the ends.
  slice[0] = std::numeric_limits<float>::quiet_NaN();
  slice[1] = std::numeric_limits<float>::infinity();
  slice[2] = -std::numeric_limits<float>::infinity();
  // Finite but far outside the int range, so the upper bound has to be applied before any
  // conversion to an integer.
  slice[3] = 1e30f;
  ct4trn(slice.data(), picture.data(), 400, 40, 0);
  const uint8_t* firstImageRow = picture.data() + (kSide - 1) * kSide;
  EXPECT_EQ(firstImageRow[0], 0);
  EXPECT_EQ(firstImageRow[1], 255);
  EXPECT_EQ(firstImageRow[2], 0);
  EXPECT_EQ(firstImageRow[3], 255);
}

TEST(Ct2trn2x, SamplesAndMeansOfTheRegion) {
  std::vector<int16_t> slice = randomSlice(1, -1000, 1000);
  // The corner values give means ending in .5, which shows up a mean cut to an integer. The mean
  // 50.5 maps to 250.5 / 400 * 255 + 0.5 = 160.19, hence 160, while 50 would give 159; 100.5 and
  // 75.5 also differ from 100 and 75 by one grey level.
  slice[0] = 0;
  slice[1] = 101;
  slice[kSide] = 201;
  slice[kSide + 1] = 0;
  std::vector<uint8_t> picture(kSide * kSide, kUntouched);
  ct2trn2x(slice.data(), picture.data(), 400, 0, 0, 0, 0);  // lo -200, hi 200
  const uint8_t* outputRow0 = picture.data() + (kSide - 1) * kSide;
  const uint8_t* outputRow1 = picture.data() + (kSide - 2) * kSide;
  EXPECT_EQ(outputRow0[0], tessik_test::referenceMap(0.0f, -200.0f, 200.0f));    // src[0] itself
  EXPECT_EQ(outputRow0[1], tessik_test::referenceMap(50.5f, -200.0f, 200.0f));   // mean of src[0], src[1]
  EXPECT_EQ(outputRow1[0], tessik_test::referenceMap(100.5f, -200.0f, 200.0f));  // mean of src[0], src[512]
  EXPECT_EQ(outputRow1[1], tessik_test::referenceMap(75.5f, -200.0f, 200.0f));   // mean of the four
  EXPECT_EQ(outputRow0[2], tessik_test::referenceMap(101.0f, -200.0f, 200.0f));  // src[1] itself
}

TEST(Ct2trn2x, MatchesReferenceAtRegionOriginsUpToTheLastValid) {
  const std::vector<int16_t> slice = randomSlice(2);
  std::vector<uint8_t> picture(kSide * kSide);
  // The region is 256 samples wide and high, and its last odd output column or row averages with
  // one sample more. From origin 255 that reaches index 255 + 256 = 511, the last in the slice.
  const int origins[][2] = {{0, 0}, {255, 255}, {17, 200}, {255, 0}, {0, 255}, {128, 64}};
  for (const auto& origin : origins) {
    ct2trn2x(slice.data(), picture.data(), 3000, 100, -24, origin[0], origin[1]);
    EXPECT_EQ(
        firstDifference(picture, tessik_test::referenceCt2trn2x(slice.data(), 3000, 100, -24, origin[0], origin[1])),
        -1)
        << "origin " << origin[0] << "," << origin[1];
  }
  // Origins are 16-bit parameters.
  ct2trn2x(slice.data(), picture.data(), 3000, 100, -24, 65536 + 30, 65536 + 40);
  EXPECT_EQ(firstDifference(picture, tessik_test::referenceCt2trn2x(slice.data(), 3000, 100, -24, 30, 40)), -1);
}

TEST(Ct2trn2x, OriginOutsideTheSliceTouchesNothing) {
  const std::vector<int16_t> slice = randomSlice(3);
  // 256 is the first origin too large, as its last mean would need index 512. The point 511, 511
  // is inside the slice but cannot start a region.
  const int origins[][2] = {{256, 0}, {0, 256}, {-1, 0}, {0, -1}, {511, 511}};
  for (const auto& origin : origins) {
    std::vector<uint8_t> picture(kSide * kSide, kUntouched);
    ct2trn2x(slice.data(), picture.data(), 400, 40, 0, origin[0], origin[1]);
    EXPECT_EQ(firstDifference(picture, std::vector<uint8_t>(kSide * kSide, kUntouched)), -1)
        << "origin " << origin[0] << "," << origin[1];
  }
}

TEST(Dr2trn, HalvesTheWidthInFloatAndStoresRowsBottomUp) {
  // width 3, height 2: image rows {-1, 0, 1} and {2, -2, 0}
  const int16_t image[] = {-1, 0, 1, 2, -2, 0};
  // The picture needs 3 * 2 = 6 bytes; the two spare ones reveal a write past the end.
  uint8_t picture[8];
  std::memset(picture, kUntouched, sizeof picture);
  dr2trn(picture, image, 3, 2, 1, 0);  // half 0.5: lo -0.5, hi 0.5, so 0 maps to 128, not 255
  // The second image row comes first: 2, -2, 0 give 255, 0, 128. Rows follow each other without
  // padding, even at width 3.
  const uint8_t expected[] = {255, 0, 128, 0, 128, 255, kUntouched, kUntouched};
  EXPECT_EQ(std::memcmp(picture, expected, sizeof expected), 0);
}

TEST(GeneralTransfers, MatchReferenceOnOddSizes) {
  constexpr int kWidth = 37;
  constexpr int kHeight = 23;
  std::mt19937 generator(5);
  std::uniform_int_distribution<int> values(-2000, 2000);
  std::vector<int16_t> image(kWidth * kHeight);
  std::vector<float> floatImage(kWidth * kHeight);
  for (size_t i = 0; i < image.size(); ++i) {
    image[i] = static_cast<int16_t>(values(generator));
    floatImage[i] = static_cast<float>(values(generator)) * 0.37f;
  }
  const int32_t windows[][2] = {{400, 40}, {1, 0}, {0, 10}, {3, -1}, {-50, 0}, {3001, -17}};
  for (const auto& w : windows) {
    // Four marker bytes follow the picture. Extending the expected vector with the same marker
    // makes the comparison cover them too.
    std::vector<uint8_t> picture(kWidth * kHeight + 4, kUntouched);
    dr2trn(picture.data(), image.data(), kWidth, kHeight, w[0], w[1]);
    std::vector<uint8_t> expected = tessik_test::referenceGeneralTransfer(image.data(), kWidth, kHeight, w[0], w[1], 1);
    expected.resize(picture.size(), kUntouched);
    EXPECT_EQ(firstDifference(picture, expected), -1) << "dr2trn ww " << w[0] << " wc " << w[1];

    // Refilled so that bytes left by the previous transfer cannot pass as output of the next one.
    std::fill(picture.begin(), picture.end(), kUntouched);
    dr4trn(picture.data(), floatImage.data(), kWidth, kHeight, w[0], w[1]);
    expected = tessik_test::referenceGeneralTransfer(floatImage.data(), kWidth, kHeight, w[0], w[1], 1);
    expected.resize(picture.size(), kUntouched);
    EXPECT_EQ(firstDifference(picture, expected), -1) << "dr4trn ww " << w[0] << " wc " << w[1];

    // Every second column of the 37-wide rows: 18 pictures columns from source columns 0, 2, .., 34.
    std::fill(picture.begin(), picture.end(), kUntouched);
    dr2strn(picture.data(), image.data(), kWidth, kHeight, w[0], w[1]);
    expected = tessik_test::referenceGeneralTransfer(image.data(), kWidth, kHeight, w[0], w[1], 2);
    // Checked before the resize, which would hide a wrong length. Column 36 has no partner, so 37
    // / 2 = 18 columns remain.
    ASSERT_EQ(expected.size(), size_t{18 * kHeight});
    expected.resize(picture.size(), kUntouched);
    EXPECT_EQ(firstDifference(picture, expected), -1) << "dr2strn ww " << w[0] << " wc " << w[1];
  }
}

TEST(Li2bmp, PadsStoredRowsToFourBytesAndLeavesPaddingAlone) {
  constexpr int kStride = 600;
  constexpr int kRows = 12;
  std::mt19937 generator(6);
  std::uniform_int_distribution<int> values(-500, 500);
  std::vector<int16_t> source(kStride * kRows);
  for (auto& sample : source) sample = static_cast<int16_t>(values(generator));

  struct Case {
    int srcW, srcH, x0, y0, outW, outH, ww, wc;
  };
  const Case cases[] = {
      {300, 10, 0, 0, 510, 5, 800, 0},    // rows of 510 pixels stored 512 apart
      {510, 11, 0, 0, 510, 11, 400, 40},  // one output pixel per sample
      {100, 6, 40, 3, 7, 2, 1, 0},        // region away from the origin, 7 -> 8-byte rows, ww 1 keeps half 0.5
      {2, 2, 0, 0, 4, 4, 600, 0},         // smallest region: last row and column use weight 0.99
      {599, 11, 0, 0, 2, 2, 1000, 100},   // smallest picture
  };
  for (const Case& c : cases) {
    const int rowLength = tessik_test::paddedRowLength(c.outW);
    std::vector<uint8_t> picture(static_cast<size_t>(rowLength) * c.outH + 8, kUntouched);
    // Starts as a copy of the marked picture, so padding and the eight bytes after the last row
    // take part in the comparison.
    std::vector<uint8_t> expected = picture;
    // The fourth argument has no counterpart in the reference call; the picture must match with
    // 12345 passed here.
    li2bmp(picture.data(), source.data(), kStride, 12345, c.srcW, c.srcH, c.x0, c.y0, c.outW, c.outH, c.ww, c.wc);
    tessik_test::referenceLi2bmp(expected.data(), source.data(), kStride, c.srcW, c.srcH, c.x0, c.y0, c.outW, c.outH,
                                 c.ww, c.wc);
    EXPECT_EQ(firstDifference(picture, expected), -1) << "outW " << c.outW << " outH " << c.outH;
  }

  // outW 510: the second stored row starts at byte 512 and bytes 510, 511 are padding.
  std::vector<uint8_t> picture(512 * 5, kUntouched);
  // This window runs from -1000 to 1000 while the samples stay within 500 of zero, so no pixel is
  // clamped and a wrongly placed sample is more likely to show.
  li2bmp(picture.data(), source.data(), kStride, 0, 510, 5, 0, 0, 510, 5, 2000, 0);
  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(picture[row * 512 + 510], kUntouched);
    EXPECT_EQ(picture[row * 512 + 511], kUntouched);
  }
  // srcW = outW and srcH = outH sample exactly: stored row 4 (image row 0) starts with the mapped src[0].
  EXPECT_EQ(picture[4 * 512], tessik_test::referenceMap(source[0], -1000.0f, 1000.0f));
  EXPECT_EQ(picture[4 * 512 + 1], tessik_test::referenceMap(source[1], -1000.0f, 1000.0f));
}

TEST(Li2bmp, SizesTooSmallForInterpolationTouchNothing) {
  std::vector<int16_t> source(64 * 64, 100);
  struct Case {
    int srcW, srcH, x0, y0, outW, outH;
  };
  // Two is the smallest size taken on each side, as the 2 x 2 region and the 2 x 2 picture of the
  // previous test show. These cases go below that limit or start at a negative origin.
  const Case cases[] = {{10, 10, 0, 0, 1, 10}, {10, 10, 0, 0, 10, 1},   {10, 10, 0, 0, 0, 0},   {1, 10, 0, 0, 10, 10},
                        {10, 1, 0, 0, 10, 10}, {10, 10, -1, 0, 10, 10}, {10, 10, 0, -1, 10, 10}};
  for (const Case& c : cases) {
    std::vector<uint8_t> picture(64 * 64, kUntouched);
    li2bmp(picture.data(), source.data(), 64, 0, c.srcW, c.srcH, c.x0, c.y0, c.outW, c.outH, 400, 40);
    EXPECT_EQ(firstDifference(picture, std::vector<uint8_t>(64 * 64, kUntouched)), -1)
        << c.srcW << "x" << c.srcH << " at " << c.x0 << "," << c.y0 << " to " << c.outW << "x" << c.outH;
  }
}

}  // namespace
