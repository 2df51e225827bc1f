// The arithmetic of the rendered-view drags.

#include <gtest/gtest.h>

#include "volume/view_drags.h"

namespace volume = kestrave::volume;
using volume::PixelPoint;
using volume::RotationKind;

namespace {

TEST(RotationDrag, SpinWrapsBeforeTheMoveAndTiltFollowsTheSide) {
  struct Case {
    float spin, tilt;
    float x, y;  // last point (100, 100)
    float spinAfter, tiltAfter;
  };
  const Case cases[] = {
      {0, 0, 110, 120, 5, 10},         // right turns, down tilts
      {280, 0, 100, 100, -80, 0},      // wrapped before the move's own change
      {280, 0, 110, 110, -75, 5},      // -80 is on the front side
      {-280, 0, 100, 110, 80, 5},
      {100, 0, 100, 110, 100, -5},     // beyond 90 tilts the other way
      {-100, 10, 100, 110, -100, 5},
      {270, 0, 100, 110, 270, -5},     // 270 is not wrapped
      {90, 0, 100, 110, 90, 5},        // 90 is still the front side
      {0, 0, 100.5f, 99.5f, 0.25f, -0.25f},
  };
  for (const Case& c : cases) {
    volume::ViewAngles angles{c.spin, c.tilt, 7.0f};
    std::array<float, 2> pan{1.0f, 2.0f};
    volume::rotationStep(RotationKind::SpinTilt, c.x, c.y, PixelPoint{100, 100}, PixelPoint{0, 0}, angles, pan);
    EXPECT_EQ(angles.spin, c.spinAfter) << "spin " << c.spin;
    EXPECT_EQ(angles.tilt, c.tiltAfter) << "spin " << c.spin;
    EXPECT_EQ(angles.rotation, 7.0f);
    EXPECT_EQ(pan, (std::array<float, 2>{1.0f, 2.0f}));
  }
}

TEST(RotationDrag, RollTurnsByTheDistanceFromThePressPoint) {
  volume::ViewAngles angles{0, 0, 0};
  std::array<float, 2> pan{};
  // Every move turns by the whole travel from the press, not the step since the last move.
  for (float y : {110.0f, 120.0f, 120.0f}) {
    volume::rotationStep(RotationKind::Roll, 300, y, PixelPoint{0, 115}, PixelPoint{200, 100}, angles, pan);
  }
  EXPECT_FLOAT_EQ(angles.rotation, -(4.0f + 8.0f + 8.0f));
  EXPECT_EQ(angles.spin, 0.0f);
  EXPECT_EQ(angles.tilt, 0.0f);
}

TEST(RotationDrag, PanMovesAgainstTheHorizontalAndWithTheVerticalTravel) {
  volume::ViewAngles angles{300, 0, 0};
  std::array<float, 2> pan{10.0f, -10.0f};
  volume::rotationStep(RotationKind::Pan, 120, 90, PixelPoint{100, 100}, PixelPoint{0, 0}, angles, pan);
  EXPECT_EQ(pan, (std::array<float, 2>{0.0f, -15.0f}));
  EXPECT_EQ(angles.spin, 300.0f);  // no wrap when panning
}

TEST(ThresholdDrag, StartsFromTheBoxesAndKeepsItsLimits) {
  volume::ThresholdDrag drag = volume::startThresholdDrag("-950", "400");
  EXPECT_EQ(drag.width, 1350.0f);
  EXPECT_EQ(drag.centre, -275.0f);
  // 50 pixels right widens by 10, 25 down raises the centre by 5.
  volume::Thresholds t = volume::thresholdStep(drag, 150, 125, PixelPoint{100, 100});
  EXPECT_EQ(t.ct1, -950);
  EXPECT_EQ(t.ct2, 410);
  // Far left: the width stops at 100, so CT2 - CT1 stays 100.
  t = volume::thresholdStep(drag, -20000, 100, PixelPoint{100, 100});
  EXPECT_EQ(drag.width, 100.0f);
  EXPECT_EQ(t.ct2 - t.ct1, 100);
  EXPECT_EQ(t.ct1, -320);
  // Far right and far down / up: 5000 wide, centre 5000 or -1000.
  t = volume::thresholdStep(drag, 100000, 100000, PixelPoint{0, 0});
  EXPECT_EQ(drag.width, 5000.0f);
  EXPECT_EQ(drag.centre, 5000.0f);
  EXPECT_EQ(t.ct1, 2500);
  EXPECT_EQ(t.ct2, 7500);
  volume::thresholdStep(drag, 0, -1000000, PixelPoint{0, 0});
  EXPECT_EQ(drag.centre, -1000.0f);
}

TEST(ThresholdDrag, HalvesRoundToEven) {
  // 401 + 950 = 1351; -950 + 675.5 = -274.5 gives -274.
  volume::ThresholdDrag drag = volume::startThresholdDrag("-950", "401");
  EXPECT_EQ(drag.width, 1351.0f);
  EXPECT_EQ(drag.centre, -274.0f);
  // Width 1351: -274 - 675.5 = -949.5 to -950; 675.5 - 274 = 401.5 to 402.
  volume::Thresholds t = volume::thresholdStep(drag, 0, 0, PixelPoint{0, 0});
  EXPECT_EQ(t.ct1, -950);
  EXPECT_EQ(t.ct2, 402);
}

}  // namespace
