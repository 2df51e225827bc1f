/*
 * Computes jump targets from a position and a count passed in, keeping no state.
 */
#include "series/navigation.h"

namespace kestrave::series {

int nextTenthIndex(int currentIndex, int count) {
  if (count <= 0) return -1;
  // From index 4 the target is 9; from index 9, already image 10, it is 19.
  int next = ((currentIndex + 1) / 10 + 1) * 10 - 1;
  if (next > count - 1) next = count - 1;
  return next;
}

int previousTenthIndex(int currentIndex, int count) {
  if (count <= 0) return -1;
  int previous = (currentIndex / 10) * 10 - 1;
  if (previous <= 0) previous = 0;
  return previous;
}

int lastImageIndex(int count) {
  return count <= 0 ? -1 : count - 1;
}

}  // namespace kestrave::series
