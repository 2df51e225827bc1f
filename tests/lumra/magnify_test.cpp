// Bicubic magnification and the frame accumulator.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "lumra.h"
#include "reference_light.h"

namespace {

// Differs from both output limits, 0 and 255, so a byte left alone is not mistaken for a limited
// one. The reference and the call under test both prefill with it, which lets whole buffers be
// compared, fourth bytes included.
constexpr uint8_t kUntouched = 0xAB;

// The magnification written out: four cubics along each source row, one down the column.
std::vector<uint8_t> magnifyReference(const std::vector<uint8_t>& src, int dW, int dH, int sW, int sH) {
  std::vector<uint8_t> dst(size_t(dW) * dH * 4, kUntouched);
  // The first and last destination pixels land on the first and last source pixels. dW and dH must
  // be at least 2, since 1 would divide by zero. A source side of 1 gives ratio 0, which puts
  // every position on that one pixel.
  const float rx = static_cast<float>(sW - 1) / static_cast<float>(dW - 1);
  const float ry = static_cast<float>(sH - 1) / static_cast<float>(dH - 1);
  for (int i = 0; i < dH; ++i)
    for (int j = 0; j < dW; ++j) {
      const float y = static_cast<float>(i) * ry;
      const int yi = static_cast<int>(y);
      const float fy = y - static_cast<float>(yi);
      const float x = static_cast<float>(j) * rx;
      const int xi = static_cast<int>(x);
      const float fx = x - static_cast<float>(xi);
      for (int channel = 0; channel < 3; ++channel) {
        float rowValue[4];
        for (int k = 0; k < 4; ++k) {
          // Rows past the border repeat the border row: at yi = 0 the four taps are rows 0, 0, 1
          // and 2 in a picture of three rows or more. Without the limit the index would leave src.
          const int row = reference::limit(yi - 1 + k, 0, sH - 1);
          float P[4];
          for (int m = 0; m < 4; ++m) P[m] = src[4 * (row * sW + reference::limit(xi - 1 + m, 0, sW - 1)) + channel];
          rowValue[k] = reference::catmullRom(P[0], P[1], P[2], P[3], fx);
        }
        float value = reference::catmullRom(rowValue[0], rowValue[1], rowValue[2], rowValue[3], fy);
        if (value <= 0.0f) value = 0.0f;
        // The cubic can leave the byte range. Stopping at 254.9 keeps the rounding sum at 255.4,
        // which truncates to 255, so a source value of 255 still comes out as 255 and nothing
        // wraps round to a dark byte.
        if (value >= 254.9f) value = 254.9f;
        dst[4 * (i * dW + j) + channel] = static_cast<uint8_t>(static_cast<int>(value + 0.5f));
      }
    }
  return dst;
}

std::vector<uint8_t> randomPicture(int width, int height, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> picture(size_t(width) * height * 4);
  // The fourth bytes are random too, so a version that copied them would fail against kUntouched.
  // The generator gives the same sequence for the same seed, so a failure can be repeated.
  for (uint8_t& byte : picture) byte = static_cast<uint8_t>(random());
  return picture;
}

std::vector<uint8_t> magnify(const std::vector<uint8_t>& src, int dW, int dH, int sW, int sH) {
  std::vector<uint8_t> dst(size_t(dW) * dH * 4, kUntouched);
  ucharcubicmag(dst.data(), src.data(), dW, dH, sW, sH);
  return dst;
}

TEST(CubicMagnify, MatchesReferenceForEnlargingAndShrinking) {
  struct Sizes {
    int dW, dH, sW, sH;
  };
  // 9 x 30 from 31 x 4 shrinks across while it enlarges down. A 1 x 1 source feeds all sixteen
  // taps from its single pixel, and 2 x 2 uses the smallest destination sides the ratio allows.
  for (const Sizes s : {Sizes{512, 512, 256, 256}, Sizes{300, 700, 90, 200}, Sizes{37, 23, 8, 5}, Sizes{9, 30, 31, 4},
                        Sizes{5, 5, 1, 1}, Sizes{2, 2, 3, 2}}) {
    const std::vector<uint8_t> src = randomPicture(s.sW, s.sH, 7 + s.dW);
    EXPECT_EQ(magnify(src, s.dW, s.dH, s.sW, s.sH), magnifyReference(src, s.dW, s.dH, s.sW, s.sH))
        << s.dW << "x" << s.dH << " from " << s.sW << "x" << s.sH;
  }
}

// Columns 0, 511 and rows 0, 511 of a 512 picture fall on source pixels (255/511 * 511 rounds to 255 or
// just below, which the cubic still takes to the source value); so do all positions when the sizes match.
TEST(CubicMagnify, ReproducesSourcePixelsAtIntegralPositions) {
  const std::vector<uint8_t> src = randomPicture(256, 256, 3);
  const std::vector<uint8_t> big = magnify(src, 512, 512, 256, 256);
  // The integer divisions in the expected index pick the corner: 0 / 511 * 255 is 0 and 511 / 511
  // * 255 is 255.
  for (const int i : {0, 511})
    for (const int j : {0, 511})
      for (int channel = 0; channel < 3; ++channel)
        EXPECT_EQ(big[4 * (i * 512 + j) + channel], src[4 * ((i / 511 * 255) * 256 + j / 511 * 255) + channel])
            << i << "," << j;
  // 2x - 1 destination pixels put every other one on a source pixel exactly.
  const std::vector<uint8_t> odd = magnify(src, 511, 511, 256, 256);
  // The ratio is 255/510, exactly 0.5 in binary, so an even i gives i / 2 with no fraction, and
  // the cubic at 0 returns its second point unchanged: i = 6 reads source row 3.
  for (int i = 0; i < 511; i += 2)
    for (int j = 0; j < 511; j += 2)
      for (int channel = 0; channel < 3; ++channel)
        ASSERT_EQ(odd[4 * (i * 511 + j) + channel], src[4 * ((i / 2) * 256 + j / 2) + channel]) << i << "," << j;
  const std::vector<uint8_t> same = magnify(src, 256, 256, 256, 256);
  for (size_t k = 0; k < same.size(); ++k) ASSERT_EQ(same[k], k % 4 == 3 ? kUntouched : src[k]) << k;
}

TEST(CubicMagnify, UniformPictureStaysUniformAndTheFourthByteIsLeftAlone) {
  // The cubic's weights sum to one, so equal taps must give their own value back. 0 and 255 sit at
  // the limits, and 254 lies just below the 254.9 cut, so it must not turn into 255.
  for (const uint8_t value : {uint8_t(0), uint8_t(77), uint8_t(254), uint8_t(255)}) {
    std::vector<uint8_t> src(16 * 12 * 4, value);
    for (size_t k = 3; k < src.size(); k += 4) src[k] = 0x11;  // never read
    const std::vector<uint8_t> big = magnify(src, 45, 31, 16, 12);
    for (size_t k = 0; k < big.size(); ++k) ASSERT_EQ(big[k], k % 4 == 3 ? kUntouched : value) << k;
  }
}

// A step from 0 to 254 rings on both sides; the output is limited to 0..255.
TEST(CubicMagnify, OvershootAtAStepEdgeIsLimited) {
  std::vector<uint8_t> src(8 * 2 * 4, 0);
  for (int row = 0; row < 2; ++row)
    for (int column = 4; column < 8; ++column)
      for (int channel = 0; channel < 3; ++channel) src[4 * (row * 8 + column) + channel] = 254;
  // 35 steps over 7 source steps are 0.2 apart. Destination column 21 falls at 4.2, where the taps
  // 0, 254, 254, 254 blend to about 270.
  const std::vector<uint8_t> big = magnify(src, 36, 4, 8, 2);
  // This also covers the dark side: column 13 falls at 2.6, where the taps 0, 0, 0, 254 blend to
  // about -18 and the limit gives 0.
  EXPECT_EQ(big, magnifyReference(src, 36, 4, 8, 2));
  int overshoot = 0;
  for (size_t k = 0; k < big.size(); k += 4) overshoot += big[k] == 255;
  EXPECT_GT(overshoot, 0) << "the bright side overshoots 254 and is limited to 255";
  EXPECT_EQ(big[0], 0);  // the dark side's undershoot is limited to 0
}

TEST(CubicMagnify, DegenerateSizesWriteNothing) {
  const std::vector<uint8_t> src = randomPicture(4, 4, 1);
  for (const int dW : {1, 0, -3}) {
    // 64 bytes hold the full 4 x 4 picture. The three calls share it, so one comparison catches a
    // write by any of them.
    std::vector<uint8_t> dst(64, kUntouched);
    ucharcubicmag(dst.data(), src.data(), dW, 4, 4, 4);
    ucharcubicmag(dst.data(), src.data(), 4, dW, 4, 4);
    ucharcubicmag(dst.data(), src.data(), 4, 4, dW - 1, 4);  // no source pixel
    EXPECT_EQ(dst, std::vector<uint8_t>(64, kUntouched));
  }
}

// Every byte value, in n frames that are each added with weight 1/n.
TEST(FrameAccumulator, AveragingEqualFramesReproducesTheFrame) {
  constexpr int kWidth = 16, kHeight = 17;  // 816 bytes: each value at least three times
  std::vector<uint8_t> frame(kWidth * kHeight * 3);
  // 7 has no factor in common with 256, so any 256 consecutive k run through every byte value
  // once.
  for (size_t k = 0; k < frame.size(); ++k) frame[k] = static_cast<uint8_t>(k * 7);
  for (const int frames : {1, 3, 4, 7}) {
    std::vector<float> accumulator(frame.size(), 0.0f);
    for (int n = 0; n < frames; ++n) addfrm(accumulator.data(), frame.data(), kWidth, kHeight, frames);
    // A quarter of a byte value is exact in a float, thirds and sevenths are not. Those sums may
    // be slightly off, so for them only the rounded bytes are checked.
    if (frames == 4) {  // quarters add up exactly
      for (size_t k = 0; k < frame.size(); ++k) ASSERT_EQ(accumulator[k], static_cast<float>(frame[k])) << k;
    }
    std::vector<uint8_t> picture(kWidth * kHeight * 4, kUntouched);
    frmtobfrm(picture.data(), accumulator.data(), kWidth, kHeight);
    for (int p = 0; p < kWidth * kHeight; ++p) {
      for (int channel = 0; channel < 3; ++channel)
        ASSERT_EQ(picture[4 * p + channel], frame[3 * p + channel]) << frames << " frames, pixel " << p;
      ASSERT_EQ(picture[4 * p + 3], kUntouched);
    }
  }
}

TEST(FrameAccumulator, AddsOntoTheAccumulatorAndRoundsHalfUp) {
  const uint8_t frame[6] = {0, 1, 2, 3, 100, 255};
  std::vector<float> accumulator = {10.0f, 0.25f, -1.0f, 0.0f, 0.5f, 0.0f};
  addfrm(accumulator.data(), frame, 2, 1, 2);
  // Each entry is the old value plus half the frame's byte, such as 0.5 + 100/2 = 50.5. All are
  // exact in binary, so floats can be compared for equality, and the halves then test the
  // rounding: 50.5 gives 51.
  const std::vector<float> expected = {10.0f, 0.75f, 0.0f, 1.5f, 50.5f, 127.5f};
  EXPECT_EQ(accumulator, expected);
  uint8_t picture[8];
  std::fill(picture, picture + 8, kUntouched);
  frmtobfrm(picture, accumulator.data(), 2, 1);
  const uint8_t bytes[8] = {10, 1, 0, kUntouched, 2, 51, 128, kUntouched};
  EXPECT_EQ(std::vector<uint8_t>(picture, picture + 8), std::vector<uint8_t>(bytes, bytes + 8));
}

}  // namespace
