#pragma once
// Cutting the working volume open: "cut roi" blanks the region's projection through the
// whole volume on top of earlier cuts; a depth cut restores the backup volume and removes
// everything in front of a view-aligned plane; "to mem" makes the current state the
// backup that depth cuts start from.

#include <array>
#include <cstdint>

#include "frame/program_state.h"
#include "volume/lumra_calls.h"
#include "volume/render_dispatch.h"
#include "volume/volume_state.h"

namespace kestrave::volume {

// The region on the view plane: u to the right and v upwards from the picture's centre.
struct ViewPlaneRectangle {
  float uMin = 0, vMin = 0, uMax = 0, vMax = 0;
};
ViewPlaneRectangle cutRectangle(const frame::RoiRect& region);

// The view angles in radians.
std::array<float, 3> cutAngles(const ViewAngles& angles, float pi);

// A rectangle of the window in its own units.
struct GaugeRectangle {
  float left = 0, top = 0, width = 0, height = 0;
};

// Strictly inside: a press on the border is outside.
bool insideGauge(const GaugeRectangle& gauge, float x, float y);

// The depth a marker at lineY gives: the top of the gauge is -256, the bottom +256,
// nearest integer with ties to even, then limited to -256..255.
int32_t gaugeDepth(float lineY, const GaugeRectangle& gauge);

// A depth limited to -256..255.
int32_t limitCutDepth(int32_t depth);

class Cutting {
 public:
  Cutting(VolumeState& volumes, const frame::ProgramState& program, LumraCalls& lumra, RenderDispatcher& dispatcher);

  // "cut roi": false (nothing done) without a loaded volume.
  bool cutRegion(const frame::RoiRect& region);

  // "to mem": false when either volume is missing.
  bool toMemory();

  // A depth cut along the input's own angle set (refreshed from the view unless fixed).
  // False, with nothing done, without a loaded volume or while another depth cut runs.
  bool depthCut(std::array<float, 3>& inputAngles, bool fixed, int32_t depth);

  // The cut itself without the re-render: the backup volume back into the working
  // volume, then everything in front of the plane at `depth` (limited) removed.
  void restoreAndCut(const std::array<float, 3>& angles, int32_t depth);

 private:
  VolumeState& volumes_;
  const frame::ProgramState& program_;
  LumraCalls& lumra_;
  RenderDispatcher& dispatcher_;
};

}  // namespace kestrave::volume
