/*
 * Pins down the pixel arithmetic of dragging the region outline and its two corner handles, and of
 * dragging a window value. Each region test builds its own shapes and hands them through a chain
 * of drags that change them in place, so an expectation depends on the calls before it. A refused
 * drag shows up as an outline that still has the numbers of the last accepted one.
 */
#include "display/slice_gestures.h"

#include <gtest/gtest.h>

namespace kestrave::display {
namespace {

using measure::RegionShapes;

RegionShapes shapesAt(int x0, int y0, int width, int height) {
  // The 7 is the side of a handle: for x0 = 240 and width 50 the outer one begins at 240 + 50 - 7
  // = 283.
  RegionShapes shapes(7.0f);
  measure::shapesFromRegion(shapes, frame::RoiRect{static_cast<int16_t>(x0), static_cast<int16_t>(y0),
                                                   static_cast<int16_t>(width), static_cast<int16_t>(height)});
  return shapes;
}

TEST(SliceGestures, HitTestIsStrictAndHandlesWin) {
  RegionShapes shapes = shapesAt(240, 240, 50, 50);  // handles at 240..247 and 283..290
  struct Case {
    float x, y;
    DragMode mode;
  };
  const Case cases[] = {
      {260, 260, kDragRegion},
      {240, 260, kPressedOutside},  // on the left border: outside
      {290, 260, kPressedOutside},
      {100, 100, kPressedOutside},
      {241, 241, kDragTopLeft},
      {246.9f, 246.9f, kDragTopLeft},
      {247, 247, kDragRegion},
      {284, 284, kDragBottomRight},
      {289.5f, 289.5f, kDragBottomRight},
  };
  for (const Case& c : cases) EXPECT_EQ(hitTest(shapes, c.x, c.y), c.mode) << c.x << "," << c.y;
}

TEST(SliceGestures, RegionMoveStopsWhereItStillFits) {
  RegionShapes shapes = shapesAt(240, 240, 50, 50);
  EXPECT_TRUE(moveRegion(shapes, 100, 300));
  EXPECT_EQ(shapes.outline.left, 75.0f);
  EXPECT_EQ(shapes.outline.top, 275.0f);
  // x - 25 must stay above 0 and x + 25 below 511.
  EXPECT_TRUE(moveRegion(shapes, 26, 485));
  // A move is taken or refused as a whole: y = 300 would fit here, but x - 25 = 0 is not above 0,
  // so top stays at 460 as well.
  EXPECT_FALSE(moveRegion(shapes, 25, 300));
  EXPECT_FALSE(moveRegion(shapes, 300, 486));
  EXPECT_FALSE(moveRegion(shapes, 486, 300));
  EXPECT_FALSE(moveRegion(shapes, 300, 25));
  EXPECT_EQ(shapes.outline.left, 1.0f);
  EXPECT_EQ(shapes.outline.top, 460.0f);
  EXPECT_TRUE(moveRegion(shapes, 485, 26));
  EXPECT_EQ(shapes.outline.left, 460.0f);
  EXPECT_EQ(shapes.outline.top, 1.0f);
}

TEST(SliceGestures, TopLeftHandleLimits) {
  RegionShapes shapes = shapesAt(240, 240, 50, 50);  // bottom-right handle at 283
  dragTopLeftHandle(shapes, 103, 53);
  EXPECT_EQ(shapes.outline.left, 100.0f);
  EXPECT_EQ(shapes.outline.top, 50.0f);
  EXPECT_EQ(shapes.outline.width, 190.0f);  // right edge stays at 290
  measure::placeHandles(shapes);
  // Not at 1 or less; each axis on its own.
  dragTopLeftHandle(shapes, 4, 30);
  // 4 - 3 = 1 is refused for the left edge, while 30 - 3 = 27 is taken for the top.
  EXPECT_EQ(shapes.outline.left, 100.0f);
  EXPECT_EQ(shapes.outline.top, 27.0f);
  measure::placeHandles(shapes);
  // Not within 2 pixels of the bottom-right handle (left 283): 280 is the last allowed.
  dragTopLeftHandle(shapes, 284, 200);
  // 284 - 3 = 281 is only 2 short of 283 and is refused; 283 - 3 = 280 passes and leaves a width
  // of 290 - 280 = 10.
  EXPECT_EQ(shapes.outline.left, 100.0f);
  dragTopLeftHandle(shapes, 283, 200);
  EXPECT_EQ(shapes.outline.left, 280.0f);
  EXPECT_EQ(shapes.outline.width, 10.0f);
}

TEST(SliceGestures, BottomRightHandleLimits) {
  RegionShapes shapes = shapesAt(240, 240, 50, 50);
  dragBottomRightHandle(shapes, 400, 300);
  EXPECT_EQ(shapes.outline.width, 163.0f);  // x + 3 - 240
  EXPECT_EQ(shapes.outline.height, 63.0f);
  // More than 3 pixels beyond the top-left corner: x - 3 > 243.
  dragBottomRightHandle(shapes, 246, 247);
  // 246 - 3 = 243 misses the limit, so the old width stays; 247 - 3 = 244 passes and gives a
  // height of 247 + 3 - 240 = 10.
  EXPECT_EQ(shapes.outline.width, 163.0f);
  EXPECT_EQ(shapes.outline.height, 10.0f);
  // Short of 511: x + 3 < 511.
  dragBottomRightHandle(shapes, 508, 507);
  EXPECT_EQ(shapes.outline.width, 163.0f);
  EXPECT_EQ(shapes.outline.height, 270.0f);
}

TEST(SliceGestures, WindowDragValue) {
  // The result is the start value plus the travel: 400 + (300 - 200) = 500.
  EXPECT_EQ(windowDragValue(300, 200, 400), 500);
  EXPECT_EQ(windowDragValue(150, 100, 40), 90);
  EXPECT_EQ(windowDragValue(100.5f, 100, 40), 40);  // halves to even
  EXPECT_EQ(windowDragValue(101.5f, 100, 40), 42);
  // There is no floor at zero: 100 + (0 - 500) = -400.
  EXPECT_EQ(windowDragValue(0, 500, 100), -400);
}

}  // namespace
}  // namespace kestrave::display
