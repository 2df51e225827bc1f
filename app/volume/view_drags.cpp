/*
 * Turns pointer moves into new pan, angle and threshold values. rotationStep() changes the
 * caller's angles or pan in place; a threshold drag begins with startThresholdDrag() and passes
 * the same ThresholdDrag through each thresholdStep(). Neither step advances lastPoint, which is
 * left to the caller.
 */
#include "volume/view_drags.h"

#include <cmath>

#include "frame/number_conventions.h"

namespace kestrave::volume {

PixelPoint roundedPoint(float x, float y) {
  return {frame::roundHalfEven16(x), frame::roundHalfEven16(y)};
}

// Each change is formed in double from the pointer travel and stored back in single
// precision, as every angle and pan value is kept.
void rotationStep(RotationKind kind, float x, float y, PixelPoint lastPoint, PixelPoint pressPoint, ViewAngles& angles,
                  std::array<float, 2>& pan) {
  const double dx = static_cast<double>(x) - lastPoint.x;
  const double dy = static_cast<double>(y) - lastPoint.y;
  switch (kind) {
    case RotationKind::Pan:
      pan[0] = static_cast<float>(pan[0] - dx * 0.5);
      pan[1] = static_cast<float>(pan[1] + dy * 0.5);
      return;
    case RotationKind::Roll:
      // Measured from the press point yet applied to the current angle: each move made 10 pixels
      // below it takes off another 4.
      angles.rotation = static_cast<float>(angles.rotation - (static_cast<double>(y) - pressPoint.y) * 0.4);
      return;
    case RotationKind::SpinTilt: {
      // A spin of 280 becomes -80, so the sign is +1; a spin of 200 stays and reverses the tilt.
      if (std::fabs(angles.spin) > 270.0f) angles.spin = angles.spin - (angles.spin > 0 ? 360.0f : -360.0f);
      const double sign = std::fabs(angles.spin) > 90.0f ? -1.0 : 1.0;  // after the wrap
      angles.spin = static_cast<float>(angles.spin + dx * 0.5);
      angles.tilt = static_cast<float>(angles.tilt + dy * sign * 0.5);
      return;
    }
  }
}

ThresholdDrag startThresholdDrag(const std::string& ct1Text, const std::string& ct2Text) {
  const double ct1 = frame::leadingNumber(ct1Text);
  const double ct2 = frame::leadingNumber(ct2Text);
  ThresholdDrag drag;
  drag.width = frame::roundHalfEven16(ct2 - ct1);
  // Built on the rounded width: 100 and 301 give 201, and the centre 200.5 becomes 200.
  drag.centre = frame::roundHalfEven16(ct1 + drag.width / 2.0);
  return drag;
}

Thresholds thresholdStep(ThresholdDrag& drag, float x, float y, PixelPoint lastPoint) {
  // Fractions stay in drag between moves, so five one-pixel moves add up to 1 instead of being
  // rounded away.
  drag.width = static_cast<float>(drag.width + (static_cast<double>(x) - lastPoint.x) * 0.2);
  drag.centre = static_cast<float>(drag.centre + (static_cast<double>(y) - lastPoint.y) * 0.2);
  if (drag.width > 5000.0f) drag.width = 5000.0f;
  if (drag.width < 100.0f) drag.width = 100.0f;
  if (drag.centre > 5000.0f) drag.centre = 5000.0f;
  if (drag.centre < -1000.0f) drag.centre = -1000.0f;
  Thresholds thresholds;
  // The limits keep both results within -3500..7500, inside the 16-bit range.
  thresholds.ct1 = frame::roundHalfEven16(static_cast<double>(drag.centre) - drag.width / 2.0);
  thresholds.ct2 = frame::roundHalfEven16(drag.width / 2.0 + drag.centre);
  return thresholds;
}

}  // namespace kestrave::volume
