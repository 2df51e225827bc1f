#pragma once
// Projections (maximum, minimum, average) and sections of the working volume along the current view: rendered by
// the library as CT numbers, then shown in RenderBuffer as grey through the same window transfer as a slice.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "volume/lumra_calls.h"
#include "volume/volume_state.h"

namespace kestrave::volume {

enum class PictureMode { kShaded, kMaximum, kMinimum, kAverage, kSection };

// The side of the quick projections shown while the view is dragged.
constexpr int32_t kProjectionPreviewSide = 128;

// Thicker than the volume's diagonal: the whole depth takes part.
constexpr float kWholeVolumeSlab = 1024.0f;

struct ProjectionSettings {
  PictureMode mode = PictureMode::kShaded;
  float slabCentre = 0.0f;                 // depth along the view, as the depth cut's
  float slabThickness = kWholeVolumeSlab;  // depths within half of it from the centre take part
  int32_t windowWidth = 400;
  int32_t windowCentre = 40;
};

// The slice window transfer: a 512 x 512 slice (row 0 at the top) into a bottom-up 8-bit picture.
using WindowTransfer =
    std::function<void(const int16_t* slice, uint8_t* picture, int32_t width, int32_t centre, int32_t offset)>;

// The library's number of a projection mode; -1 for the shaded picture.
int32_t lumraProjectionMode(PictureMode mode);

// The names of the modes on the command line and in the window, in PictureMode order.
const char* pictureModeName(PictureMode mode);

// Renders the projection of the working volume for the view angles, the zoom text and the pan into values
// (side x side, row 0 at the bottom as in RenderBuffer).
void projectVolume(const VolumeState& volumes, const ProjectionSettings& settings, const std::string& magnificationText,
                   float pi, LumraCalls& lumra, int32_t side, std::vector<int16_t>& values);

// Shows values (side x side) in RenderBuffer as grey through the window, magnified or reduced to the render size
// by taking the nearest value.
void showProjection(VolumeState& volumes, const std::vector<int16_t>& values, int32_t side,
                    const ProjectionSettings& settings, const WindowTransfer& transfer);

}  // namespace kestrave::volume
