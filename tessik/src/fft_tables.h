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
};

// Builds tables for `length` into the slot, freeing whatever it held. Returns the new tables, or
// nullptr (slot left empty) when the length is not positive or memory is short.
const TwiddleTables* fillTwiddleSlot(int length);
// Frees the tables in the slot; an empty slot stays empty.
void releaseTwiddleSlot();
// The tables in the slot, or nullptr.
const TwiddleTables* twiddleSlot();

}  // namespace tessik
