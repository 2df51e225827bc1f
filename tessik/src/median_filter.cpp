#include "median_filter.h"

#include <algorithm>
#include <cstddef>

namespace tessik {

void medianOfThreeRows(int16_t* dst, const int16_t* src, int width, int rows) {
  if (width <= 0 || rows <= 0) return;
  for (int row = 0; row < rows; ++row) {
    const int16_t* in = src + static_cast<std::ptrdiff_t>(row) * width;
    int16_t* out = dst + static_cast<std::ptrdiff_t>(row) * width;
    for (int column = 0; column < width; ++column) {
      const int16_t left = in[column > 0 ? column - 1 : 0];
      const int16_t centre = in[column];
      const int16_t right = in[column < width - 1 ? column + 1 : width - 1];
      out[column] = std::max(std::min(left, centre), std::min(std::max(left, centre), right));
    }
  }
}

}  // namespace tessik
