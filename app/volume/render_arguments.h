#pragma once
// What the three render procedures hand to the renderers: angles in radians, the clamped
// parameters, the view array (light slopes, zoom, pan), and the bitmap header of the
// render picture.

#include <array>
#include <cstdint>
#include <string>

#include "volume/render_parameters.h"
#include "volume/volume_state.h"

namespace kestrave::volume {

// Light slopes in 0..9, zoom in 100, pan in 101 and 102; every other entry 0.
using ViewParams = std::array<float, 256>;

constexpr int32_t kRenderWorkers = 8;
constexpr int32_t kLightMapSide = 200;
constexpr int32_t kPreviewSide = 256;
constexpr int32_t kRenderSide = 512;

// degrees * pi / 180 in single precision, pi being the program's single-precision value.
float toRadians(float degrees, float pi);

// tan of a light angle in degrees: the slope the renderers read.
float lightSlope(float degrees, float pi);

// The zoom typed into RMAGTX limited to 1..3 (text without a number reads as 0, so 1).
float zoomFromText(const std::string& text);

struct RenderArguments {
  float a1 = 0, a2 = 0, a3 = 0;
  ClampedParameters parameters;
  ViewParams view{};
};

// Steps shared by every render before the extra lights: the angles, the clamped
// parameters (the material array taken over into the volume state) and the main light.
RenderArguments prepareRender(VolumeState& volumes, const ParameterTexts& texts, float pi);

// The four extra lights of the photo-real render, spread by half of angxw and angyw
// around the main light, in entries 2..9.
void setExtraLights(ViewParams& view, const ClampedParameters& parameters, float pi);

// Entries 100..102: 1 / zoom and the pan.
void setZoomAndPan(ViewParams& view, const std::string& magnificationText, const std::array<float, 2>& pan);

// The 40-byte header of a bottom-up 32-bit picture of width x height.
std::array<uint8_t, 40> BIH3SET(int32_t width, int32_t height);

}  // namespace kestrave::volume
