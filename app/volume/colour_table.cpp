/*
 * Fills a table of three consecutive 256-entry planes, red then green then blue, blending each
 * channel from the tint towards 255 by a shared weight.
 */
#include "volume/colour_table.h"

#include <cmath>

namespace kestrave::volume {

namespace {

// Nearest integer, ties to the even neighbour (the default rounding mode).
float nearestEven(float value) {
  return std::nearbyint(value);
}

}  // namespace

ColourTable RGBPLTMK(const frame::RenderTint& tint) {
  ColourTable table{};
  for (int i = 0; i < 256; ++i) {
    const float g = static_cast<float>(std::pow(i / 255.0, static_cast<double>(tint.factor)));
    // With red 150 and factor 0.5, entry 64 has g of about 0.501 and gives 203.
    const float red = tint.red + (255.0f - tint.red) * g;
    const float green = tint.green + g * (255.0f - tint.green);
    const float blue = tint.blue + g * (255.0f - tint.blue);
    table[static_cast<size_t>(i)] = nearestEven(red);
    table[static_cast<size_t>(256 + i)] = nearestEven(green);
    table[static_cast<size_t>(512 + i)] = nearestEven(blue);
  }
  return table;
}

}  // namespace kestrave::volume
