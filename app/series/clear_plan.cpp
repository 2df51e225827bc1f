/*
 * Works out what a clear would remove without touching the entries; applyClear then carries out
 * the plan.
 */
#include "series/clear_plan.h"

#include <cmath>

namespace kestrave::series {
namespace {

// The limits are applied while the value is still a double, so the final cast fits. Infinities end
// at the limits too, and NaN gives the lowest.
int roundHalfEvenClamped(double value, int lowest, int highest) {
  if (std::isnan(value)) return lowest;
  const double lower = std::floor(value);
  const double fraction = value - lower;
  double rounded = lower;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(lower, 2.0) != 0.0)) rounded = lower + 1.0;
  if (rounded < lowest) return lowest;
  if (rounded > highest) return highest;
  return static_cast<int>(rounded);
}

}  // namespace

ClearPlan planKeep(float answer, int count) {
  ClearPlan plan;
  // With 10 entries, 12 keeps 10, -5 keeps 0 and 2.5 keeps 2.
  plan.newCount = roundHalfEvenClamped(answer, 0, count);
  return plan;
}

ClearPlan planRange(double fromAnswer, double toAnswer, int count) {
  ClearPlan plan;
  plan.rangeMode = true;
  // Rounded without limits first: a range given the wrong way round changes nothing.
  const int wideLimit = 1 << 30;
  const int first = roundHalfEvenClamped(fromAnswer - 1.0, -wideLimit, wideLimit);
  const int last = roundHalfEvenClamped(toAnswer - 1.0, -wideLimit, wideLimit);
  plan.first = std::max(first, 0);
  plan.last = std::min(last, count - 1);
  // Also catches a range wholly past the end, and an empty catalogue, where plan.last is -1.
  if (last < first || plan.last < plan.first) {
    plan.changes = false;
    plan.newCount = count;
    return plan;
  }
  // From 3 to 5 of 10 entries gives indices 2 to 4, so 10 - 3 = 7 remain.
  plan.newCount = count - (plan.last - plan.first + 1);
  return plan;
}

}  // namespace kestrave::series
