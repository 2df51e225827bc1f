/*
 * Checks the array helpers from tessik.h against small hand-worked arrays: fills, copies, byte
 * swaps, float arithmetic, conversions and centred averages. Arrays often carry an element past
 * the count that must keep its old value, so one comparison covers both the results and the length
 * written. Expected floats are compared for plain equality, without a tolerance. The moving
 * average works in place, so its reference reads from a saved copy.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "tessik.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(Fills, KeepTheLowBitsOfTheValue) {
  uint8_t bytes[5] = {1, 1, 1, 1, 1};
  // Only the low byte of the int survives: 0x1FF becomes 0xFF. The count is in elements, so the
  // fifth byte keeps its 1.
  varclr(bytes, 0x1FF, 4);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 5), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 1}));

  int16_t shorts[4] = {1, 1, 1, 1};
  var2clr(shorts, 0x12345, 3);
  EXPECT_EQ(std::vector<int16_t>(shorts, shorts + 4), (std::vector<int16_t>{0x2345, 0x2345, 0x2345, 1}));
  var2clr(shorts, -1000, 2);
  EXPECT_EQ(shorts[1], -1000);

  float floats[3] = {7.0f, 7.0f, 7.0f};
  int32_t pattern;
  const float oneAndHalf = 1.5f;
  // memcpy carries the bits of 1.5f into an integer; a cast would convert the value to 1, and
  // reading through a cast pointer would break the aliasing rules.
  std::memcpy(&pattern, &oneAndHalf, 4);
  var4clr(floats, pattern, 2);  // the value's bit pattern serves float arrays
  EXPECT_EQ(floats[0], 1.5f);
  EXPECT_EQ(floats[1], 1.5f);
  EXPECT_EQ(floats[2], 7.0f);
}

TEST(Copies, PlainAndStridedAndScaled) {
  const uint8_t byteSource[4] = {9, 8, 7, 6};
  uint8_t byteCopy[4] = {0, 0, 0, 0};
  vartrn(byteCopy, byteSource, 3);
  EXPECT_EQ(std::vector<uint8_t>(byteCopy, byteCopy + 4), (std::vector<uint8_t>{9, 8, 7, 0}));

  const int16_t shortSource[3] = {-1, 32767, -32768};
  int16_t shortCopy[4] = {0, 0, 0, 5};
  var2trn(shortCopy, shortSource, 3);
  EXPECT_EQ(std::vector<int16_t>(shortCopy, shortCopy + 4), (std::vector<int16_t>{-1, 32767, -32768, 5}));

  const int32_t wordSource[3] = {INT32_MIN, -1, 123456789};
  int32_t wordCopy[4] = {0, 0, 0, 5};
  var4trn(wordCopy, wordSource, 3);
  EXPECT_EQ(std::vector<int32_t>(wordCopy, wordCopy + 4), (std::vector<int32_t>{INT32_MIN, -1, 123456789, 5}));

  // dst[i * 2] = src[i * 3]
  const int32_t spread[9] = {10, 11, 12, 13, 14, 15, 16, 17, 18};
  int32_t gathered[6] = {0, 0, 0, 0, 0, 0};
  var4skiptrn(gathered, 2, spread, 3, 3);
  EXPECT_EQ(std::vector<int32_t>(gathered, gathered + 6), (std::vector<int32_t>{10, 0, 13, 0, 16, 0}));
  // A negative step walks backwards from the given address.
  int32_t reversed[3] = {0, 0, 0};
  // Starts at the last element, so 10 goes to index 2, 11 to index 1 and 12 to index 0; starting
  // at reversed itself would write before the array.
  var4skiptrn(reversed + 2, -1, spread, 1, 3);
  EXPECT_EQ(std::vector<int32_t>(reversed, reversed + 3), (std::vector<int32_t>{12, 11, 10}));

  const float floatSource[3] = {1.0f, -2.0f, 0.5f};
  float scaled[4] = {0, 0, 0, 9};
  var4trn_sp(scaled, floatSource, 3.0f, 3);
  EXPECT_EQ(std::vector<float>(scaled, scaled + 4), (std::vector<float>{3.0f, -6.0f, 1.5f, 9.0f}));
}

TEST(ByteOrder, SwapsReverseEachElement) {
  uint8_t pairs[6] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
  varswap(pairs, 2);
  EXPECT_EQ(std::vector<uint8_t>(pairs, pairs + 6), (std::vector<uint8_t>{0x02, 0x01, 0x04, 0x03, 0x05, 0x06}));

  uint8_t quads[12] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C};
  var4swap(quads, 2);
  EXPECT_EQ(std::vector<uint8_t>(quads, quads + 12),
            (std::vector<uint8_t>{0x04, 0x03, 0x02, 0x01, 0x08, 0x07, 0x06, 0x05, 0x09, 0x0A, 0x0B, 0x0C}));

  // Unaligned data is legal: header bytes of a DICOM buffer need not be aligned.
  uint8_t shifted[5] = {0xEE, 0x01, 0x02, 0x03, 0x04};
  // The 0xEE before the start address must stay in place, which also shows that the address is not
  // rounded down.
  var4swap(shifted + 1, 1);
  EXPECT_EQ(std::vector<uint8_t>(shifted, shifted + 5), (std::vector<uint8_t>{0xEE, 0x04, 0x03, 0x02, 0x01}));
}

TEST(FloatArithmetic, ElementWiseResults) {
  const float b[4] = {-3.0f, 2.0f, 0.25f, 1.0f};
  float a[5] = {1.0f, 1.0f, 4.0f, -1.0f, 99.0f};
  var4add(a, b, 4);
  EXPECT_EQ(std::vector<float>(a, a + 5), (std::vector<float>{-2.0f, 3.0f, 4.25f, 0.0f, 99.0f}));

  float nz[4] = {1.0f, 1.0f, -1.0f, 0.5f};
  const float nzAdd[4] = {-3.0f, 2.0f, 0.5f, -0.5f};
  // Each sum is floored at zero: 1 - 3 = -2 gives 0 and -1 + 0.5 = -0.5 gives 0, while 1 + 2 = 3
  // passes unchanged.
  var4addnz(nz, nzAdd, 4);
  EXPECT_EQ(std::vector<float>(nz, nz + 4), (std::vector<float>{0.0f, 3.0f, 0.0f, 0.0f}));

  float product[3] = {2.0f, -3.0f, 5.0f};
  var4mul(product, b, 3);
  EXPECT_EQ(std::vector<float>(product, product + 3), (std::vector<float>{-6.0f, -6.0f, 1.25f}));

  float shifted[3] = {1.0f, -1.0f, 0.0f};
  var4addconst(shifted, 0.5f, 2);
  EXPECT_EQ(std::vector<float>(shifted, shifted + 3), (std::vector<float>{1.5f, -0.5f, 0.0f}));
  // Works on the result of the previous call: 1.5, -0.5 and 0 times -2. The last product is -0.0,
  // which compares equal to 0.0, so its sign is not tested.
  var4mulconst(shifted, -2.0f, 3);
  EXPECT_EQ(std::vector<float>(shifted, shifted + 3), (std::vector<float>{-3.0f, 1.0f, -0.0f}));

  const float left[2] = {1.0f, -3.0f};
  const float right[2] = {2.0f, 3.0f};
  float mean[3] = {9, 9, 9};
  vartwosingleave(mean, left, right, 2);
  EXPECT_EQ(std::vector<float>(mean, mean + 3), (std::vector<float>{1.5f, 0.0f, 9.0f}));
}

TEST(Conversions, WideningAndAveraging) {
  const uint16_t unsignedSource[3] = {0, 40000, 65535};
  int32_t widened[3];
  var2ito4i(widened, unsignedSource, 3);
  EXPECT_EQ(std::vector<int32_t>(widened, widened + 3), (std::vector<int32_t>{0, 40000, 65535}));
  float asFloat[3];
  var2itofloat(asFloat, unsignedSource, 3);
  EXPECT_EQ(std::vector<float>(asFloat, asFloat + 3), (std::vector<float>{0.0f, 40000.0f, 65535.0f}));

  const int16_t signedSource[3] = {-1, 32767, -32768};
  var2tofloat(asFloat, signedSource, 3);
  EXPECT_EQ(std::vector<float>(asFloat, asFloat + 3), (std::vector<float>{-1.0f, 32767.0f, -32768.0f}));
  float accumulated[2] = {1.5f, 10.0f};
  const int16_t addends[2] = {-4, 8};
  // Adds to what the destination holds instead of replacing it: 1.5 + 0.25 * -4 = 0.5 and 10 +
  // 0.25 * 8 = 12. The destination must therefore be initialised.
  var2tofloat_sp(accumulated, addends, 0.25f, 2);
  EXPECT_EQ(std::vector<float>(accumulated, accumulated + 2), (std::vector<float>{0.5f, 12.0f}));

  const uint16_t ua[2] = {65535, 3};
  const uint16_t ub[2] = {65535, 4};
  float means[2];
  // 65535 + 65535 needs more than 16 bits; a sum kept in uint16_t would wrap to 65534 and halve to
  // 32767.
  vartwo2itofloat(means, ua, ub, 2);
  EXPECT_EQ(std::vector<float>(means, means + 2), (std::vector<float>{65535.0f, 3.5f}));
  const int16_t sa[2] = {-3, -32768};
  const int16_t sb[2] = {0, -32768};
  vartwo2istofloat(means, sa, sb, 2);
  EXPECT_EQ(std::vector<float>(means, means + 2), (std::vector<float>{-1.5f, -32768.0f}));

  uint16_t scaledUnsigned[2];
  vartwo2ito2imulconst(scaledUnsigned, ua, ub, 1.0f, 2);  // 65535.5 -> 65535; 3.5 + 0.5 -> 4
  EXPECT_EQ(std::vector<uint16_t>(scaledUnsigned, scaledUnsigned + 2), (std::vector<uint16_t>{65535, 4}));
  const int16_t sc[3] = {-3, 1000, 5};
  const int16_t sd[3] = {-4, 1000, 5};
  int16_t scaledSigned[3];
  // The mean is scaled, 0.5 is added and the fraction is cut towards zero: -3.5 * 40 + 0.5 =
  // -139.5 gives -139. The second element keeps its low 16 bits, 40000 - 65536 = -25536.
  vartwo2isto2imulconst(scaledSigned, sc, sd, 40.0f, 3);  // -140 + 0.5 -> -139; 40000 wraps; 200
  EXPECT_EQ(std::vector<int16_t>(scaledSigned, scaledSigned + 3), (std::vector<int16_t>{-139, -25536, 200}));
  vartwo2isto2imulconst(scaledSigned, sc, sd, 1.0f, 1);  // -3.5 + 0.5 -> -3
  EXPECT_EQ(scaledSigned[0], -3);
}

TEST(Conversions, FloatToSixteenBitRoundingAndTruncation) {
  struct Case {
    float value;
    int16_t rounded;    // varfloatto2
    int16_t truncated;  // varsingleto2ct, tessiktst2
  };
  // The results are those of a 32-bit integer whose low 16 bits are kept, so 70000 gives 70000 -
  // 65536 = 4464. Rounding takes halves away from zero; 32767.6 rounds to 32768 and wraps to
  // -32768, while truncation leaves 32767.
  const Case cases[] = {
      {2.5f, 3, 2},
      {-2.5f, -3, -2},
      {-0.4f, 0, 0},
      {-1.7f, -2, -1},
      {32767.6f, -32768, 32767},
      {75535.0f, 9999, 9999},
      {70000.0f, 4464, 4464},
      {-32769.0f, 32767, 32767},
      {1e20f, -1, -1},  // saturates to INT32_MAX, whose low 16 bits are all ones
      {-1e20f, 0, 0},   // saturates to INT32_MIN
      {kNaN, 0, 0},
  };
  for (const Case& c : cases) {
    // 0x5A5A is not an expected result in the table, so an unwritten first element fails and an
    // overwritten second one shows.
    int16_t rounded[2] = {0x5A5A, 0x5A5A};
    varfloatto2(rounded, &c.value, 1);
    EXPECT_EQ(rounded[0], c.rounded) << c.value;
    EXPECT_EQ(rounded[1], 0x5A5A);
    int16_t truncated[2] = {0x5A5A, 0x5A5A};
    varsingleto2ct(truncated, &c.value, 1);
    EXPECT_EQ(truncated[0], c.truncated) << c.value;
    EXPECT_EQ(truncated[1], 0x5A5A);
    int16_t tested[2] = {0x5A5A, 0x5A5A};
    tessiktst2(tested, &c.value);
    EXPECT_EQ(tested[0], c.truncated) << c.value;
    EXPECT_EQ(tested[1], 0x5A5A);
  }
}

// Marks below 10000 come back 65536 higher, so 9999 becomes 75535 and 0 becomes 65536, while 10000
// and above stay. That maps the 65536 codes one to one onto 10000..75535, and keeping the low 16
// bits undoes it.
TEST(Conversions, CtOffsetPairUnwrapsAndWrapsEveryValue) {
  const uint16_t marks[4] = {9999, 10000, 0, 65535};
  float unwrapped[4];
  var2tosinglect(unwrapped, marks, 4);
  EXPECT_EQ(std::vector<float>(unwrapped, unwrapped + 4), (std::vector<float>{75535.0f, 10000.0f, 65536.0f, 65535.0f}));

  std::vector<uint16_t> all(65536);
  for (int i = 0; i < 65536; ++i) all[i] = static_cast<uint16_t>(i);
  std::vector<float> floats(all.size());
  var2tosinglect(floats.data(), all.data(), 65536);
  std::vector<int16_t> back(all.size());
  varsingleto2ct(back.data(), floats.data(), 65536);
  for (int i = 0; i < 65536; ++i) {
    ASSERT_GE(floats[i], 10000.0f);
    ASSERT_LE(floats[i], 75535.0f);
    ASSERT_EQ(static_cast<uint16_t>(back[i]), all[i]);
  }
}

TEST(TestCalls, CopyOneValue) {
  const int32_t source[2] = {-123456, 5};
  int32_t destination[2] = {0, 0};
  // Takes no count: just the first 32-bit value moves, and the 5 behind it must not appear in the
  // destination.
  tessiktst(destination, source);
  EXPECT_EQ(destination[0], -123456);
  EXPECT_EQ(destination[1], 0);
}

// With h = n / 2 in integer division, the sum runs from centre[-h] to centre[h] and is divided by
// n. Odd n gives a true mean; even n has one term more than its divisor, so n = 2 gives (3 + 4 +
// 5) / 2 = 6. The 100s at both ends would expose a window that reaches too far.
TEST(Averages, CentredAverageSumsTwoHalvesPlusOneTerms) {
  const float values[9] = {100.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 100.0f};
  const float* centre = values + 4;                                          // 4.0
  EXPECT_EQ(var4ave(centre, 4), (2.0f + 3.0f + 4.0f + 5.0f + 6.0f) / 4.0f);  // five terms over four
  EXPECT_EQ(var4ave(centre, 5), 4.0f);
  EXPECT_EQ(var4ave(centre, 3), 4.0f);
  EXPECT_EQ(var4ave(centre, 2), 12.0f / 2.0f);
  EXPECT_EQ(var4ave(centre, 1), 4.0f);
  EXPECT_EQ(var4ave(centre, 7), 28.0f / 7.0f);
  // A count of zero or less reads nothing (a null centre would fault) and returns 0.
  EXPECT_EQ(var4ave(nullptr, 0), 0.0f);
  EXPECT_EQ(var4ave(nullptr, -3), 0.0f);
}

// The moving average from the values before the call, written out directly.
std::vector<float> expectedMovingAverage(std::vector<float> values, int centreIndex, int span, int win) {
  // The loop overwrites values, so the sums must read the saved copy; otherwise later windows
  // would contain averages.
  const std::vector<float> before = values;
  const int h = span / 2;
  const int w = win / 2;
  // The tests compare for exact equality, so the reference multiplies by a float reciprocal;
  // dividing the sum by win can differ in the last bit.
  const float r = 1.0f / static_cast<float>(win);
  for (int i = -h; i <= h; ++i) {
    float sum = 0.0f;
    for (int k = -w; k <= w; ++k) sum += before[centreIndex + i + k];
    values[centreIndex + i] = r * sum;
  }
  return values;
}

TEST(Averages, MovingAverageUsesOnlyTheValuesBeforeTheCall) {
  std::vector<float> values(200);
  for (int i = 0; i < 200; ++i) values[i] = static_cast<float>((i * i) % 97);  // integers: sums are exact
  const int centreIndex = 100;
  struct Case {
    int span, win;
  };
  // span 0 gives h = 0 and averages centre[0] alone, as span 1 does; the last three reach 63
  const Case cases[] = {{5, 3}, {5, 4}, {1, 1}, {0, 3}, {0, 4}, {2, 7}, {101, 27}, {1, 127}, {127, 1}};
  for (const Case& c : cases) {
    std::vector<float> actual = values;
    var4moveave(actual.data() + centreIndex, c.span, c.win);
    EXPECT_EQ(actual, expectedMovingAverage(values, centreIndex, c.span, c.win))
        << "span " << c.span << " win " << c.win;
  }
  // span 3, win 3 on 0 9 0 0: a running update would feed 3 into the next average; the copy gives 3 3 3.
  std::vector<float> spike = {0.0f, 0.0f, 9.0f, 0.0f, 0.0f};
  var4moveave(spike.data() + 2, 3, 3);
  EXPECT_EQ(spike, (std::vector<float>{0.0f, 3.0f, 3.0f, 3.0f, 0.0f}));
}

// The window reaches span / 2 + win / 2 from the centre, and calls reaching past 63 must change
// nothing. Span 101 with win 27 gives 50 + 13 = 63 and still runs in the test above.
TEST(Averages, MovingAverageReachingBeyondItsCopyTouchesNothing) {
  std::vector<float> values(300, 1.0f);
  // One value unlike its neighbours: on a constant array an average would equal its input and hide
  // a call that did run.
  values[150] = 50.0f;
  const std::vector<float> before = values;
  var4moveave(values.data() + 150, 101, 29);  // 50 + 14 = 64 > 63
  var4moveave(values.data() + 150, 3, 128);   // 1 + 64
  // A window of 0 would make the factor 1 / win infinite; negative spans and windows are refused
  // as well.
  var4moveave(values.data() + 150, 3, 0);
  var4moveave(values.data() + 150, -5, 3);
  var4moveave(values.data() + 150, 3, -5);
  EXPECT_EQ(values, before);
}

}  // namespace
