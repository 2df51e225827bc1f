/*
 * Index arithmetic without state of its own: each function returns a zero-based index that the
 * caller then applies.
 */
#include "display/comparison_navigation.h"

#include <algorithm>

namespace kestrave::display {

int nextTenIndex(int index, int count) {
  // Index 3 (image 4) gives 9 (image 10), and index 9 gives 19.
  return std::min(((index + 1) / 10 + 1) * 10 - 1, count - 1);
}

int previousTenIndex(int index) {
  // Index 25 gives 19, which is image 20.
  const int tens = index / 10;
  return tens < 1 ? 0 : tens * 10 - 1;
}

int samePositionIndex(const frame::ImageCatalogue& catalogue, int mainIndex, int viewerIndex) {
  const int last = catalogue.count - 1;
  if (mainIndex < 0 || mainIndex > last || viewerIndex < 0 || viewerIndex >= last) return -1;
  auto position = [&catalogue](int index) { return catalogue.entries[static_cast<size_t>(index)].slicePosition; };
  const float target = position(mainIndex);
  if (target == position(viewerIndex)) return -1;
  const int direction = position(viewerIndex + 1) - position(viewerIndex) > 0 ? 1 : -1;
  const int side = target > position(viewerIndex) ? 1 : -1;
  // Equal signs walk towards higher indices, opposite signs towards lower ones.
  const int step = direction * side;
  for (int k = viewerIndex + step;; k += step) {
    if (k < 0 || k == last) return -1;
    if (position(k) == target) return k;
  }
}

}  // namespace kestrave::display
