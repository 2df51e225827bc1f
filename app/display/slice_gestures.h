#pragma once
// The pointer gestures on a slice picture, without any window: which drag a press
// starts, how the region follows the pointer with its limits, and the window drag.

#include <cstdint>

#include "measure/region_shapes.h"

namespace kestrave::display {

enum DragMode : int16_t {
  kDragIdle = 0,
  kDragWindow = 1,  // right button on a slice; rotation on a rendered view
  kDragRegion = 2,
  kDragTopLeft = 3,
  kDragBottomRight = 4,
  kPressedOutside = 5,
  kDragThreshold = 6,  // rendered view only
};

// The hit test of a press: inside the outline moves the region, otherwise nothing is
// dragged; a handle wins over the outline (the bottom-right one last).
DragMode hitTest(const measure::RegionShapes& shapes, float x, float y);

// The region centred on the pointer, only where it stays strictly inside 0 .. 511.
// False (and nothing changed) otherwise.
bool moveRegion(measure::RegionShapes& shapes, float x, float y);

// The top-left corner follows the pointer, the bottom-right edge stays; each axis on its
// own, never within 2 pixels of the other handle nor at 1 or less.
void dragTopLeftHandle(measure::RegionShapes& shapes, float x, float y);

// The bottom-right corner follows the pointer; each axis on its own, more than 3 pixels
// beyond the top-left corner and short of 511.
void dragBottomRightHandle(measure::RegionShapes& shapes, float x, float y);

// The window value a drag gives: one unit per pixel of travel from the press, rounded to
// the nearest integer (halves to even).
int16_t windowDragValue(float pointer, int16_t pressCoordinate, int16_t valueAtPress);

}  // namespace kestrave::display
