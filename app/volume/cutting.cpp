/*
 * Turns a region, view angles or gauge position into arguments for the cut library and applies the
 * cut to the volumes in VolumeState. Region cuts work on the working volume as it stands, while
 * depth cuts rebuild it from the backup, so they drop whatever toMemory has not copied there. Each
 * cut marks the working volume as changed before asking the dispatcher for a new picture.
 */
#include "volume/cutting.h"

#include <cmath>

#include "volume/render_arguments.h"

namespace kestrave::volume {

ViewPlaneRectangle cutRectangle(const frame::RoiRect& region) {
  ViewPlaneRectangle rectangle;
  rectangle.uMin = static_cast<float>(region.x0 - 256);
  // Picture rows grow downwards but v grows upwards, so the lower edge becomes vMin. A region at
  // y0 = 50 with height 100 gives vMin = 106 and vMax = 206.
  rectangle.vMin = static_cast<float>(256 - (region.y0 + region.height));
  rectangle.uMax = static_cast<float>(region.x0 + region.width - 256);
  rectangle.vMax = static_cast<float>(256 - region.y0);
  return rectangle;
}

std::array<float, 3> cutAngles(const ViewAngles& angles, float pi) {
  return {toRadians(angles.spin, pi), toRadians(angles.tilt, pi), toRadians(angles.rotation, pi)};
}

bool insideGauge(const GaugeRectangle& gauge, float x, float y) {
  return gauge.left < x && x < gauge.left + gauge.width && gauge.top < y && y < gauge.top + gauge.height;
}

int32_t gaugeDepth(float lineY, const GaugeRectangle& gauge) {
  // With top 100 and height 200, a line at 150 gives 0.25 * 512 - 256 = -128. The negated test
  // below also catches NaN, which a zero height can produce.
  float depth = ((lineY - gauge.top) / gauge.height) * 512.0f - 256.0f;
  // Limited before the conversion so that no value (nor a degenerate gauge) overflows it;
  // inside the limits this is the same as converting first.
  if (!(depth >= -256.0f)) depth = -256.0f;
  if (depth > 255.0f) depth = 255.0f;
  return static_cast<int32_t>(std::nearbyint(depth));  // ties to even
}

int32_t limitCutDepth(int32_t depth) {
  if (depth < -256) return -256;
  if (depth > 255) return 255;
  return depth;
}

Cutting::Cutting(VolumeState& volumes, const frame::ProgramState& program, LumraCalls& lumra,
                 RenderDispatcher& dispatcher)
    : volumes_(volumes), program_(program), lumra_(lumra), dispatcher_(dispatcher) {}

bool Cutting::cutRegion(const frame::RoiRect& region) {
  if (volumes_.volumeLoaded == 0 || !volumes_.workingVolume) return false;
  const ViewPlaneRectangle rectangle = cutRectangle(region);
  const std::array<float, 3> angles = cutAngles(volumes_.viewAngles, program_.pi);
  lumra_.cutroi(volumes_.workingVolume->data(), kVolumeSide, kVolumeSide, kVolumeSide, angles[0], angles[1], angles[2],
                rectangle.uMin, rectangle.vMin, rectangle.uMax, rectangle.vMax);
  volumes_.workingVolume->markChanged();
  dispatcher_.VRDISP(1);
  return true;
}

bool Cutting::toMemory() {
  if (!volumes_.workingVolume || !volumes_.backupVolume) return false;
  // The destination comes first: the backup is overwritten by the working volume.
  lumra_.cut3drestore(volumes_.backupVolume->data(), volumes_.workingVolume->data(), kVolumeSide, kVolumeSide,
                      kVolumeSide);
  volumes_.backupVolume->markChanged();
  return true;
}

bool Cutting::depthCut(std::array<float, 3>& inputAngles, bool fixed, int32_t depth) {
  if (volumes_.volumeLoaded == 0 || volumes_.cutBusy == 1) return false;
  if (!volumes_.workingVolume || !volumes_.backupVolume) return false;
  // The angles are written into the caller's own set, so a later fixed cut reuses those of the
  // last unfixed one.
  if (!fixed) inputAngles = cutAngles(volumes_.viewAngles, program_.pi);
  // Stays set through the render as well, so a depth cut requested meanwhile is refused.
  volumes_.cutBusy = 1;
  restoreAndCut(inputAngles, depth);
  dispatcher_.VRDISP(1);
  volumes_.cutBusy = 0;
  return true;
}

void Cutting::restoreAndCut(const std::array<float, 3>& angles, int32_t depth) {
  // Checked here too because this method can be called without depthCut.
  if (!volumes_.workingVolume || !volumes_.backupVolume) return;
  // The restore and the cut in one pass over the volume.
  lumra_.cut3dexecfrom(volumes_.workingVolume->data(), volumes_.backupVolume->data(), kVolumeSide, kVolumeSide,
                       kVolumeSide, angles[0], angles[1], angles[2], limitCutDepth(depth));
  volumes_.workingVolume->markChanged();
}

}  // namespace kestrave::volume
