/*
 * Replaces each value by the median of itself and its horizontal neighbours; dst and src must be
 * separate, because a result already written would otherwise be read as the next column's left
 * neighbour.
 */
#include "median_filter.h"

#include <algorithm>
#include <cstddef>

namespace tessik {

void medianOfThreeRows(int16_t* dst, const int16_t* src, int width, int rows) {
  if (width <= 0 || rows <= 0) return;
  for (int row = 0; row < rows; ++row) {
    const int16_t* in = src + static_cast<std::ptrdiff_t>(row) * width;
    int16_t* out = dst + static_cast<std::ptrdiff_t>(row) * width;
    // For 5, 9, 7 the two inner minima are 5 and min(9, 7) = 7, and the larger, 7, is the median.
    auto median = [](int16_t a, int16_t b, int16_t c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); };
    // The end columns see their own value twice; the rest need no clamping.
    out[0] = median(in[0], in[0], in[width > 1 ? 1 : 0]);
    for (int column = 1; column < width - 1; ++column) out[column] = median(in[column - 1], in[column], in[column + 1]);
    if (width > 1) out[width - 1] = median(in[width - 2], in[width - 1], in[width - 1]);
  }
}

}  // namespace tessik
