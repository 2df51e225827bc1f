/*
 * Converts between the region rectangle in whole pixels and the outline shape in fractional ones.
 * Both directions end in placeHandles, so the corner handles follow the outline whichever side
 * changed.
 */
#include "measure/region_shapes.h"

#include <cmath>

#include "frame/number_conventions.h"

namespace kestrave::measure {

void shapesFromRegion(RegionShapes& shapes, const frame::RoiRect& region) {
  shapes.outline.left = region.x0;
  shapes.outline.top = region.y0;
  shapes.outline.width = region.width;
  shapes.outline.height = region.height;
  placeHandles(shapes);
}

void regionFromShapes(RegionShapes& shapes, frame::RoiRect& region) {
  // Only the rectangle is rounded; the outline keeps its fractions. A left of 10.5 gives 10, and
  // 11.5 gives 12.
  region.x0 = frame::roundHalfEven16(shapes.outline.left);
  region.y0 = frame::roundHalfEven16(shapes.outline.top);
  region.width = frame::roundHalfEven16(shapes.outline.width);
  region.height = frame::roundHalfEven16(shapes.outline.height);
  placeHandles(shapes);
}

void placeHandles(RegionShapes& shapes) {
  shapes.topLeft.left = shapes.outline.left;
  shapes.topLeft.top = shapes.outline.top;
  // Uses the handle's own size, which must be set beforehand: outline left 128, width 256 and
  // handle width 8 give 376.
  shapes.bottomRight.left = shapes.outline.left + shapes.outline.width - shapes.bottomRight.width;
  shapes.bottomRight.top = shapes.outline.top + shapes.outline.height - shapes.bottomRight.height;
}

frame::RoiRect presetRegion(int index) {
  // Each index halves the side: index 1 gives 128, and x0 = 256 - 64 = 192.
  const int side = static_cast<int>(std::lround(256.0 / std::pow(2.0, index)));
  frame::RoiRect region;
  region.width = static_cast<int16_t>(side);
  region.height = static_cast<int16_t>(side);
  region.x0 = static_cast<int16_t>(256 - side / 2);
  region.y0 = region.x0;
  return region;
}

}  // namespace kestrave::measure
