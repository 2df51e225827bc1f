/*
 * Checks in-place 16-bit array primitives, and one that writes to a separate output, at the edges
 * of their range: wrap-around, clamping, rounding, division by zero and NaN. Tables of hand-worked
 * inputs and exact results go through a shared runner, which applies a small lambda to one guarded
 * element. The logarithm and its inverse are also chained over whole arrays, where a relative
 * error bound replaces exact values. No state passes from one test to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tessik.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// One 16-bit element through a counted in-place primitive; its neighbours must stay as they were.
struct InPlaceCase {
  std::string what;
  std::function<void(int16_t*)> call;  // called on the element, count 1
  int16_t input;
  int16_t expected;
};

// The element sits between two guard values, so a primitive that handles more than the one
// requested element shows up as a changed neighbour. EXPECT lets the remaining cases run after a
// mismatch, and the label tells which one failed.
void runInPlaceCases(const std::vector<InPlaceCase>& cases) {
  for (const InPlaceCase& c : cases) {
    int16_t data[3] = {0x5A5A, c.input, 0x5A5A};
    c.call(&data[1]);
    EXPECT_EQ(data[1], c.expected) << c.what << " on " << c.input;
    EXPECT_EQ(data[0], 0x5A5A) << c.what;
    EXPECT_EQ(data[2], 0x5A5A) << c.what;
  }
}

TEST(SixteenBitArithmetic, AddConstantWrapsAndNonNegativeVariantClamps) {
  // The inner lambda copies k, because it is called long after the factory lambda's argument is
  // gone.
  auto add = [](int32_t k) { return [k](int16_t* a) { var2addconst(a, k, 1); }; };
  auto addNz = [](int32_t k) { return [k](int16_t* a) { var2addconstnz(a, k, 1); }; };
  // The sum wraps to 16 bits before the non-negative clamp. So addnz 1 on 32767 first becomes
  // -32768 and then 0, while -1 on -32768 wraps to 32767 and is kept.
  runInPlaceCases({
      {"add 1", add(1), 32767, -32768},
      {"add -1", add(-1), -32768, 32767},
      {"add 65536+5 (low 16 bits)", add(65536 + 5), 100, 105},
      {"add 0xFFFF (read signed)", add(0xFFFF), 100, 99},
      {"addnz 1", addNz(1), 32767, 0},
      {"addnz -10", addNz(-10), 5, 0},
      {"addnz 10", addNz(10), 5, 15},
      {"addnz -1 wrapping positive", addNz(-1), -32768, 32767},
      {"addnz 0x10000 (adds 0)", addNz(0x10000), -7, 0},
  });
}

TEST(SixteenBitArithmetic, MultiplyConstantTruncatesHalfUpAndClamps) {
  auto mul = [](float k) { return [k](int16_t* a) { var2mulconst(a, k, 1); }; };
  // Expected values follow trunc(x * k + 0.5), limited to -32000..32000. For example 5 * 0.5 + 0.5
  // is 3, but -5 * 0.5 + 0.5 is -2, so negative halves move toward zero.
  runInPlaceCases({
      {"k 1", mul(1.0f), -3, -2},  // truncation of -2.5
      {"k 1", mul(1.0f), 3, 3},
      {"k 2", mul(2.0f), 20000, 32000},
      {"k 2", mul(2.0f), -20000, -32000},
      {"k 2", mul(2.0f), 16000, 32000},
      {"k 0.5", mul(0.5f), 5, 3},
      {"k 0.5", mul(0.5f), -5, -2},
      {"k 1.7", mul(1.7f), -1, -1},         // -1.7 + 0.5 truncates to -1
      {"k 0.4", mul(0.4f), -1, 0},          // -0.4 + 0.5 truncates to 0
      {"k 1e30", mul(1e30f), 1000, 32000},  // beyond the 32-bit range: saturates, then clamps
      {"k -1e30", mul(-1e30f), 1000, -32000},
      {"k NaN", mul(kNaN), 7, 0},
  });
}

TEST(SixteenBitArithmetic, UnsignedDivisionTruncatesAndStoresLow16Bits) {
  auto div = [](int32_t d) { return [d](int16_t* a) { var2idiv(reinterpret_cast<uint16_t*>(a), d, 1); }; };
  runInPlaceCases({
      {"d 1", div(1), -1, -1},     // 65535 / 1 stored back as 0xFFFF
      {"d 2", div(2), -1, 32767},  // read unsigned: 65535 / 2
      {"d -1", div(-1), -1, 1},    // -65535 keeps its low 16 bits: 1
      {"d 3", div(3), 1000, 333},
      {"d -3", div(-3), 1000, -333},   // toward zero
      {"d 2", div(2), -25536, 20000},  // 40000 / 2
      {"d 0", div(0), 1234, 1234},     // no division by zero: untouched
  });
}

TEST(SixteenBitArithmetic, LogarithmAndPowerOfTen) {
  auto log = [](int16_t* a) { var2log(a, 1); };
  auto lin = [](float s, float m) { return [s, m](int16_t* a) { var2lin(a, s, m, 1); }; };
  // The logarithm is stored in thousandths of a decade: 2 gives 301.03, kept as 301, and inputs of
  // 0 or less give 0. The inverse computes 10^(x / s) * m + 0.5, truncates and clamps, so 3000
  // with s = 1000 returns 1000.
  runInPlaceCases({
      {"log", log, 0, 0},
      {"log", log, -5, 0},
      {"log", log, -32768, 0},
      {"log", log, 1, 0},
      {"log", log, 10, 1000},
      {"log", log, 1000, 3000},
      {"log", log, 2, 301},
      {"log", log, 32767, 4515},
      {"lin", lin(1000.0f, 1.0f), 3000, 1000},
      {"lin", lin(1000.0f, 1.0f), 1000, 10},
      {"lin", lin(1000.0f, 1.0f), 4600, 32000},  // 39810 clamps
      {"lin", lin(1000.0f, -1.0f), 1000, -9},    // half-up truncation of -10
      {"lin", lin(1000.0f, 1.0f), -1000, 0},     // 0.1
      {"lin", lin(1000.0f, 2.5f), 0, 3},         // 2.5 + 0.5
      {"lin", lin(1.0f, 1.0f), 30, 32000},       // 1e30
      {"lin", lin(0.0f, 1.0f), 0, 0},            // 0 * inf is NaN: converts to 0
  });
}

TEST(SixteenBitArithmetic, LogarithmThenPowerOfTenReturnsCloseToTheStart) {
  std::vector<int16_t> values(32767);
  // Index i holds i + 1, which covers the positive 16-bit values once. Zero is left out because
  // its logarithm is stored as 0 and would come back as 1.
  for (int i = 0; i < 32767; ++i) values[i] = static_cast<int16_t>(i + 1);
  std::vector<int16_t> roundTrip = values;
  var2log(roundTrip.data(), static_cast<int32_t>(roundTrip.size()));
  var2lin(roundTrip.data(), 1000.0f, 1.0f, static_cast<int32_t>(roundTrip.size()));
  for (int i = 0; i < 32767; ++i) {
    // The logarithm keeps 1/1000 of a decade: a relative error of 10^0.0005 - 1, plus the final rounding;
    // the power is capped at 32000.
    const double allowed = values[i] * 0.001152 + 1.0;
    const int target = std::min<int>(values[i], 32000);
    ASSERT_LE(std::abs(roundTrip[i] - target), allowed) << "value " << values[i];
  }
}

TEST(SixteenBitArithmetic, ImulWritesExactlyOneValue) {
  struct Case {
    uint16_t in;
    float k;
    int16_t expected;
  };
  // The product is rounded by adding 0.5 and truncating, then reduced to its low 16 bits without
  // the 32000 clamp: 65535 * 1 stays 65535 and reads back as -1, and 3 * -1.5 + 0.5 gives -4.
  const Case cases[] = {{40000, 0.5f, 20000}, {65535, 1.0f, -1}, {3, -1.5f, -4}, {3, 1.5f, 5}, {100, kNaN, 0}};
  for (const Case& c : cases) {
    const uint16_t in[3] = {c.in, 1, 1};
    int16_t out[3] = {0x5A5A, 0x5A5A, 0x5A5A};
    var2imul(out, in, c.k);
    EXPECT_EQ(out[0], c.expected) << c.in << " * " << c.k;
    EXPECT_EQ(out[1], 0x5A5A);
    EXPECT_EQ(out[2], 0x5A5A);
  }
}

}  // namespace
