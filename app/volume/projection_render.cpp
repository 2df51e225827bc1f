/*
 * Renders a projection into 16-bit values and turns such values into grey pixels of the render
 * buffer. The caller carries the values from projectVolume to showProjection and must pass the
 * same side to both. The window is applied only in the second step, so a changed window can be
 * shown from the same values without projecting again.
 */
#include "volume/projection_render.h"

#include "volume/render_arguments.h"

namespace kestrave::volume {

// Without a default label, compilers can warn when a new PictureMode is not handled.
int32_t lumraProjectionMode(PictureMode mode) {
  switch (mode) {
    case PictureMode::kMaximum:
      return 0;
    case PictureMode::kMinimum:
      return 1;
    case PictureMode::kAverage:
      return 2;
    case PictureMode::kSection:
      return 3;
    case PictureMode::kShaded:
      break;
  }
  return -1;
}

// Indexed by the enumerator's value, so a new mode needs its name at the same position.
const char* pictureModeName(PictureMode mode) {
  static const char* const kNames[] = {"Shaded", "MIP", "MinIP", "Average", "Section"};
  return kNames[static_cast<int>(mode)];
}

void projectVolume(const VolumeState& volumes, const ProjectionSettings& settings, const std::string& magnificationText,
                   float pi, LumraCalls& lumra, int32_t side, std::vector<int16_t>& values) {
  // Filled before the early return, so the caller gets side x side values even when nothing is
  // projected.
  values.assign(static_cast<size_t>(side) * side, -32768);
  if (!volumes.workingVolume || settings.mode == PictureMode::kShaded) return;
  // Starts as zeros; only the zoom and pan slots are filled, and the light slopes stay 0.
  ViewParams view{};
  setZoomAndPan(view, magnificationText, volumes.renderPan);
  lumra.vr3dprojms(values.data(), volumes.workingVolume->data(), kVolumeSide, kVolumeSide, kVolumeSide, side, side,
                   lumraProjectionMode(settings.mode), settings.slabCentre, settings.slabThickness,
                   toRadians(volumes.viewAngles.spin, pi), toRadians(volumes.viewAngles.tilt, pi),
                   toRadians(volumes.viewAngles.rotation, pi), view.data(), kRenderWorkers);
}

void showProjection(VolumeState& volumes, const std::vector<int16_t>& values, int32_t side,
                    const ProjectionSettings& settings, const WindowTransfer& transfer) {
  const int width = volumes.renderWidth, height = volumes.renderHeight;
  // Checked before the first write, so sizes that do not fit leave the render buffer untouched.
  if (side < 1 || values.size() < static_cast<size_t>(side) * side || width < 1 || height < 1 ||
      volumes.renderBuffer.size() < size_t{4} * width * height)
    return;
  constexpr int kSlice = 512;
  // The transfer reads a slice with its top row first and stores it bottom-up: the values' rows go in reversed.
  std::vector<int16_t> slice(size_t{kSlice} * kSlice);
  for (int row = 0; row < kSlice; ++row) {
    // With side 128, rows 0 to 3 take source row 0 and row 511 takes row 127; source row 0 lands
    // in the last slice row.
    const int16_t* source = values.data() + static_cast<size_t>(row * side / kSlice) * side;
    int16_t* target = slice.data() + static_cast<size_t>(kSlice - 1 - row) * kSlice;
    for (int column = 0; column < kSlice; ++column) target[column] = source[column * side / kSlice];
  }
  std::vector<uint8_t> grey(size_t{kSlice} * kSlice);
  transfer(slice.data(), grey.data(), settings.windowWidth, settings.windowCentre, 0);
  for (int row = 0; row < height; ++row) {
    // No reversal here, because the transfer's output is already bottom-up like the render buffer.
    const uint8_t* source = grey.data() + static_cast<size_t>(row * kSlice / height) * kSlice;
    uint8_t* pixel = volumes.renderBuffer.data() + size_t{4} * row * width;
    // Only three of the four bytes are set; the fourth keeps its value.
    for (int column = 0; column < width; ++column, pixel += 4)
      pixel[0] = pixel[1] = pixel[2] = source[column * kSlice / width];
  }
}

}  // namespace kestrave::volume
