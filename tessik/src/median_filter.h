#pragma once

#include <cstdint>

namespace tessik {

// Median of each value and its left and right neighbours; the end columns repeat their own value.
void medianOfThreeRows(int16_t* dst, const int16_t* src, int width, int rows);

}  // namespace tessik
