/*
 * Holds the geometry of the pointer drags: which shape a press hits, how the region outline
 * follows the pointer within the 512-pixel picture, and how a window value follows a drag. The
 * functions change only the outline; redrawing is left to the caller.
 */
#include "display/slice_gestures.h"

#include "frame/number_conventions.h"

namespace kestrave::display {

namespace {

// Half of a shape's side: the side rounded to an integer, then halved with truncation.
int halfSide(float side) {
  // A side of 7 gives 3.
  return frame::roundHalfEven16(side) / 2;
}

}  // namespace

DragMode hitTest(const measure::RegionShapes& shapes, float x, float y) {
  // Later tests win: a handle takes precedence over the outline it overlaps, and the bottom right
  // handle over the top left one.
  DragMode mode = shapes.outline.contains(x, y) ? kDragRegion : kPressedOutside;
  if (shapes.topLeft.contains(x, y)) mode = kDragTopLeft;
  if (shapes.bottomRight.contains(x, y)) mode = kDragBottomRight;
  return mode;
}

bool moveRegion(measure::RegionShapes& shapes, float x, float y) {
  const int halfWidth = halfSide(shapes.outline.width);
  const int halfHeight = halfSide(shapes.outline.height);
  // A move that would touch the border is refused whole, on both axes. With a width of 101 the
  // half is 50, so x must lie above 50 and below 461.
  if (!(x - halfWidth > 0 && y - halfHeight > 0 && x + halfWidth < 511 && y + halfHeight < 511)) return false;
  shapes.outline.left = x - halfWidth;
  shapes.outline.top = y - halfHeight;
  return true;
}

void dragTopLeftHandle(measure::RegionShapes& shapes, float x, float y) {
  const float left = x - halfSide(shapes.topLeft.width);
  const float top = y - halfSide(shapes.topLeft.height);
  const measure::ShapeGeometry& opposite = shapes.bottomRight;
  // Each axis is checked separately, so one can still follow the pointer while the other is held.
  // The far edge stays put: with the opposite handle at 200, 7 wide, a left of 100 gives a width
  // of 107.
  if (opposite.left - 2 > left && left > 1) {
    shapes.outline.left = left;
    shapes.outline.width = opposite.left + opposite.width - left;
  }
  if (opposite.top - 2 > top && top > 1) {
    shapes.outline.top = top;
    shapes.outline.height = opposite.top + opposite.height - top;
  }
}

void dragBottomRightHandle(measure::RegionShapes& shapes, float x, float y) {
  const int halfWidth = halfSide(shapes.bottomRight.width);
  const int halfHeight = halfSide(shapes.bottomRight.height);
  // With the outline's left at 100 and a half width of 3, x must exceed 106; x = 150 gives a width
  // of 53.
  if (x - halfWidth > shapes.outline.left + 3 && x + halfWidth < 511) {
    shapes.outline.width = x + halfWidth - shapes.outline.left;
  }
  if (y - halfHeight > shapes.outline.top + 3 && y + halfHeight < 511) {
    shapes.outline.height = y + halfHeight - shapes.outline.top;
  }
}

int16_t windowDragValue(float pointer, int16_t pressCoordinate, int16_t valueAtPress) {
  // One pixel changes the value by one: a press at 100 with value 400 gives 390 at pointer 90.
  return frame::roundHalfEven16(pointer - static_cast<float>(pressCoordinate) + static_cast<float>(valueAtPress));
}

}  // namespace kestrave::display
