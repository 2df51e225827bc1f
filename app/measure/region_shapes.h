#pragma once
// The shapes that mark the region on the picture: the outline and its two corner handles,
// in picture pixels, kept in step with the region rectangle.

#include "frame/program_state.h"

namespace kestrave::measure {

struct ShapeGeometry {
  float left = 0.0f;
  float top = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  // Strictly inside: a point on the shape's border is outside.
  bool contains(float x, float y) const { return left < x && x < left + width && top < y && y < top + height; }
};

struct RegionShapes {
  ShapeGeometry outline;      // the region itself
  ShapeGeometry topLeft;      // handle at the top-left corner
  ShapeGeometry bottomRight;  // handle at the bottom-right corner

  explicit RegionShapes(float handleSide) {
    topLeft.width = topLeft.height = handleSide;
    bottomRight.width = bottomRight.height = handleSide;
  }
};

// The outline from the rectangle, then the handles (the model-to-shapes direction).
void shapesFromRegion(RegionShapes& shapes, const frame::RoiRect& region);

// The rectangle from the outline, each field rounded to the nearest integer (halves to
// even), then the handles (the shapes-to-model direction, used while dragging).
void regionFromShapes(RegionShapes& shapes, frame::RoiRect& region);

// The top-left handle on the outline's top-left corner, the bottom-right handle inside
// the outline's bottom-right corner.
void placeHandles(RegionShapes& shapes);

// The size presets 256, 128 and 64 (index 0, 1, 2), centred on the slice.
frame::RoiRect presetRegion(int index);

}  // namespace kestrave::measure
