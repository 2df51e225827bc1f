#pragma once
// A position advanced by the same step n times, each addition rounded to single precision, without taking the n
// additions one by one where their result is certain.
//
// Within one binade [lo, 2 lo) the floats are the multiples of its unit u in the last place. While a position x
// (a multiple of u) plus the step s stays in the binade, x + s rounds to x + r, with r the multiple of u nearest
// to s, unless s lies exactly halfway between two multiples (then the rounding depends on x). So runs of steps
// inside a binade add r exactly; binade crossings, ties, small positions and non-finite values take the steps
// one by one. Rounding to nearest is symmetric, so a negative position is advanced as its mirror image.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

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

// accumulateSteps for one step, with what depends on the binade alone formed once: the step rounded to the unit of
// each binade [2^k, 2^(k+1)). A run advances by that multiple times its length as far as its sums stay inside the
// binade (checked exactly at its first and last addition, as the sums move monotonically); the addition that leaves
// it is taken on its own.
class StepAccumulator {
 public:
  StepAccumulator() : StepAccumulator(0.0f) {}
  explicit StepAccumulator(float step) : step_(step) {
    const double magnitude = std::fabs(static_cast<double>(step));
    for (int k = 0; k < kBinades; ++k) {
      low_[k] = std::ldexp(1.0, k);
      const double unit = std::ldexp(1.0, k - 23);
      const double quotient = magnitude / unit;  // exact: a power of two
      const double whole = std::floor(quotient), fraction = quotient - whole;
      // A tie depends on the position; a step of half the binade or more may leave it in one addition.
      rounded_[k] = fraction == 0.5 || !(quotient < 4194304.0) ? std::numeric_limits<double>::quiet_NaN()
                                                               : (whole + (fraction > 0.5 ? 1.0 : 0.0)) * unit;
    }
  }

  // position + step, `count` times, each addition rounded to single precision.
  float advance(float position, int count) const {
    while (count > 1) {
      const bool negative = position < 0.0f;
      const float a = negative ? -position : position;
      uint32_t bits;
      std::memcpy(&bits, &a, sizeof bits);
      const int k = static_cast<int>(bits >> 23) - 127;  // a >= 1 keeps the binade's floats normal
      if (k < 0 || k >= kBinades) break;
      // A negative position advances as its mirror image by the mirrored step.
      const double b = negative ? -static_cast<double>(step_) : static_cast<double>(step_);
      const double r = b < 0.0 ? -rounded_[k] : rounded_[k];
      if (!(r == r)) break;
      const double low = low_[k], high = 2.0 * low, first = a;
      const auto inside = [&](double x) { return low - x <= b && b < high - x; };  // exact: multiples of the unit
      if (!inside(first)) {
        position += step_;
        --count;
        continue;
      }
      int run = count;
      if (!inside(first + (run - 1) * r)) {
        // r is not 0 here. The sums leave through the end they move towards: a + i r + b crosses it near i = estimate.
        const double estimate = ((r > 0.0 ? high : low) - b - first) / r;
        run = estimate < 1.0 ? 1 : (estimate < count ? static_cast<int>(std::ceil(estimate)) : count);
        while (run > 1 && !inside(first + (run - 1) * r)) --run;
      }
      const float advanced = static_cast<float>(first + run * r);  // exact: a multiple of the unit
      position = negative ? -advanced : advanced;
      count -= run;
    }
    if (count <= 1) return count == 1 ? position + step_ : position;
    return accumulateSteps(position, step_, count);
  }

 private:
  static constexpr int kBinades = 24;
  float step_;
  double low_[kBinades];      // 2^k
  double rounded_[kBinades];  // NaN: no run at once in that binade
};

}  // namespace lumra
