#pragma once
// The library's retained sine and cosine tables for one transform length.

#include <vector>

namespace tessik {

struct TwiddleTables {
  int length = 0;
  std::vector<float> sine;    // sin(2 pi k / length), k = 0 .. length / 2
  std::vector<float> cosine;  // cos(2 pi k / length), k = 0 .. length / 2

  // The same values in the order one transform reads them, so that neighbouring butterflies find
  // theirs side by side: for each stage (groups = 1, 2, 4, ...; half = length / (2 groups)) the entries
  // k = i * groups for i = 0 .. half - 1, the stages one after another.
  std::vector<float> stageSine, stageCosine;
  // Bit-reversal permutation as the pairs (i, j) it exchanges, in order.
  std::vector<int> swapPairs;
  // The same permutation as indices: element t of a finished transform is element reversed[t] before it.
  std::vector<int> reversed;
};

// Calls exchange(i, j) for every pair (i, j) the bit-reversal permutation of `length` elements exchanges, in
// order of i: j runs as the bit-reversed counter of i.
template <typename Exchange>
void forEachBitReversalPair(int length, Exchange exchange) {
  int j = length / 2;
  for (int i = 1; i < length; ++i) {
    if (j < i) exchange(i, j);
    int h = length;
    for (;;) {
      h /= 2;
      if (h == 0 || j < h) break;
      j -= h;
    }
    j += h;
  }
}

// The inverse transform's division by the length, as a multiplication by 1 / length.
inline void scaleInverse(float* re, float* im, int n) {
  const float scale = 1.0f / static_cast<float>(n);
  for (int i = 0; i < n; ++i) {
    re[i] = re[i] * scale;
    im[i] = im[i] * scale;
  }
}

// Builds tables for `length` into the slot, freeing whatever it held. Returns the new tables, or
// nullptr (slot left empty) when the length is not positive or memory is short.
const TwiddleTables* fillTwiddleSlot(int length);
// Frees the tables in the slot; an empty slot stays empty.
void releaseTwiddleSlot();
// The tables in the slot, or nullptr.
const TwiddleTables* twiddleSlot();

}  // namespace tessik
