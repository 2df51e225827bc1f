#include "fft_tables.h"

#include <cmath>
#include <memory>
#include <new>
#include <utility>

namespace tessik {
namespace {

// Process-wide slot, not locked: calls that use it must not run concurrently.
TwiddleTables* slot = nullptr;

}  // namespace

const TwiddleTables* fillTwiddleSlot(int length) {
  releaseTwiddleSlot();
  if (length <= 0) return nullptr;
  try {
    // Owned here until complete, so a table that cannot be allocated frees the others.
    auto tables = std::make_unique<TwiddleTables>();
    tables->length = length;
    const int entries = length / 2 + 1;
    tables->sine.resize(entries);
    tables->cosine.resize(entries);
    const float step = 1.0f / static_cast<float>(length);
    for (int k = 0; k < entries; ++k) {
      const float angle = static_cast<float>(k) * 6.2831855f * step;
      tables->sine[k] = std::sin(angle);
      tables->cosine[k] = std::cos(angle);
    }
    tables->stageSine.reserve(length);
    tables->stageCosine.reserve(length);
    for (int groups = 1; groups < length; groups *= 2) {
      const int half = length / (2 * groups);
      for (int i = 0; i < half; ++i) {
        tables->stageSine.push_back(tables->sine[i * groups]);
        tables->stageCosine.push_back(tables->cosine[i * groups]);
      }
    }
    tables->reversed.resize(length);
    for (int t = 0; t < length; ++t) tables->reversed[t] = t;
    forEachBitReversalPair(length, [&](int i, int j) {
      tables->swapPairs.push_back(i);
      tables->swapPairs.push_back(j);
      std::swap(tables->reversed[i], tables->reversed[j]);
    });
    slot = tables.release();
  } catch (const std::bad_alloc&) {
    // With no tables the transforms that need them do nothing.
  }
  return slot;
}

void releaseTwiddleSlot() {
  delete slot;
  slot = nullptr;
}

const TwiddleTables* twiddleSlot() {
  return slot;
}

}  // namespace tessik
