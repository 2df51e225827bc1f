#pragma once
// Which entries "Clear" removes: keep the first n entries (0 keeps none), or remove a range
// of 1-based image numbers. Answers outside the catalogue are clamped into it, so the
// catalogue always stays consistent.

#include <algorithm>
#include <cstdint>

namespace kestrave::series {

struct ClearPlan {
  bool rangeMode = false;
  bool changes = true;  // false for a range whose end lies before its start
  int first = 0;        // range mode: first removed index (0-based)
  int last = -1;        // range mode: last removed index
  int newCount = 0;
};

// The first answer, in single precision, selects range mode when it is exactly -1.
inline bool isRangeAnswer(float answer) {
  return answer == -1.0f;
}

// Keep mode: the answer rounded (halves to even) is the number of entries kept.
ClearPlan planKeep(float answer, int count);

// Range mode: the 1-based "from" and "to" answers, each minus 1 and rounded (halves to even).
ClearPlan planRange(double fromAnswer, double toAnswer, int count);

// Applies a plan to entries 0 .. count - 1: the entries after a removed range move down to
// close the gap, in order. count is updated.
template <typename Entry>
void applyClear(Entry* entries, int16_t& count, const ClearPlan& plan) {
  if (!plan.changes) return;
  if (plan.rangeMode) {
    const int removed = plan.last - plan.first + 1;
    for (int index = plan.last + 1; index < count; ++index) entries[index - removed] = std::move(entries[index]);
  }
  count = static_cast<int16_t>(plan.newCount);
}

}  // namespace kestrave::series
