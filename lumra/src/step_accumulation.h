#pragma once
// A position advanced by the same step n times, each addition rounded to single precision, without taking the n
// additions one by one where their result is certain.
//
// Within one binade [lo, 2 lo) the floats are the multiples of its unit u in the last place. While a position x
// (a multiple of u) plus the step s stays in the binade, x + s rounds to x + r, with r the multiple of u nearest
// to s, unless s lies exactly halfway between two multiples (then the rounding depends on x). So runs of steps
// inside a binade add r exactly; binade crossings, ties, small positions and non-finite values take the steps
// one by one. Rounding to nearest is symmetric, so a negative position is advanced as its mirror image.

#include <cstdint>
#include <cstring>

namespace lumra {

inline float accumulateSteps(float position, float step, int count) {
  constexpr int kShortRun = 48;
  if (count < kShortRun) {
    for (int k = 0; k < count; ++k) position += step;
    return position;
  }
  while (count > 0) {
    const float magnitude = position < 0.0f ? -position : position;
    // Short runs are quicker one by one. Positions of at least 1 keep |step| / u below 2^22 for steps of at
    // most 1/2.
    if (count < kShortRun || !(magnitude >= 1.0f && magnitude < 1.0e30f)) {
      position += step;
      --count;
      continue;
    }
    const bool negative = position < 0.0f;
    const float a = magnitude, b = negative ? -step : step;
    uint32_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    // The binade [low, high) of a and its unit in the last place, both powers of two (a >= 1 keeps them normal).
    const uint32_t lowBits = bits & 0x7f800000u, unitBits = lowBits - (23u << 23),
                   inverseBits = (254u << 23) - unitBits;
    float lowFloat, unitFloat, inverseFloat;
    std::memcpy(&lowFloat, &lowBits, sizeof lowFloat);
    std::memcpy(&unitFloat, &unitBits, sizeof unitFloat);
    std::memcpy(&inverseFloat, &inverseBits, sizeof inverseFloat);
    const double low = lowFloat, high = 2.0 * low, unit = unitFloat;
    const double quotient = static_cast<double>(b) * inverseFloat;  // exact: times a power of two
    if (!(quotient > -4194304.0 && quotient < 4194304.0)) {
      position += step;
      --count;
      continue;
    }
    double whole = static_cast<double>(static_cast<int64_t>(quotient));
    if (whole > quotient) whole -= 1.0;  // floor
    const double fraction = quotient - whole;
    if (fraction == 0.5) {  // a tie: the rounding depends on the position
      position += step;
      --count;
      continue;
    }
    const double rounded = whole + (fraction > 0.5 ? 1.0 : 0.0);
    const double r = rounded * unit;
    // The sums x_i + b, x_i = a + i r, move monotonically with i; both ends of a run must stay in [low, high).
    // Differences of multiples of u are exact in double, so the tests are exact.
    const auto staysInside = [&](double i) {
      const double x = static_cast<double>(a) + i * r;
      return low - x <= static_cast<double>(b) && static_cast<double>(b) < high - x;
    };
    if (!staysInside(0.0)) {
      position += step;
      --count;
      continue;
    }
    double run = count;
    if (staysInside(count - 1)) {
      // the whole run stays in the binade
    } else if (rounded > 0.0) {
      const double estimate = (high - static_cast<double>(a) - static_cast<double>(b)) / r;
      if (estimate + 1.0 < run) run = estimate + 1.0;
    } else if (rounded < 0.0) {
      const double estimate = (static_cast<double>(a) + static_cast<double>(b) - low) / -r;
      if (estimate + 2.0 < run) run = estimate + 2.0;
    }
    int steps = static_cast<int>(run);
    for (int tries = 0; steps > 0 && !staysInside(steps - 1) && tries < 4; ++tries) --steps;
    if (steps <= 0 || !staysInside(steps - 1)) {
      position += step;
      --count;
      continue;
    }
    const float advanced = static_cast<float>(static_cast<double>(a) + steps * r);  // exact: a multiple of u
    position = negative ? -advanced : advanced;
    count -= steps;
  }
  return position;
}

}  // namespace lumra
