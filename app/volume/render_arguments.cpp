/*
 * Converts angles, lights, zoom and pan into the forms the rendering library takes, and builds a
 * bitmap header. The functions fill separate slots of ViewParams: prepareRender 0 and 1,
 * setExtraLights 2 to 9, setZoomAndPan 100 to 102, so the last two may run in either order.
 * Besides returning its arguments, prepareRender stores the material weights in the shared volume
 * state.
 */
#include "volume/render_arguments.h"

#include <cmath>

#include "frame/number_conventions.h"

namespace kestrave::volume {

// Multiplies before dividing; another order could change the last bit of the result.
float toRadians(float degrees, float pi) {
  return degrees * pi / 180.0f;
}

// An angle of 45 degrees gives a slope of about 1, and the slope grows steeply towards 90.
float lightSlope(float degrees, float pi) {
  // The angle is formed in single precision; the tangent itself in double, kept single.
  return static_cast<float>(std::tan(static_cast<double>(toRadians(degrees, pi))));
}

// Limits the zoom to 1 to 3: a reading of 0.5 gives 1, and 5 gives 3. The lower limit also keeps
// the division in setZoomAndPan away from zero.
float zoomFromText(const std::string& text) {
  float zoom = static_cast<float>(frame::leadingNumber(text));
  if (zoom > 3.0f) zoom = 3.0f;
  if (zoom < 1.0f) zoom = 1.0f;
  return zoom;
}

RenderArguments prepareRender(VolumeState& volumes, const ParameterTexts& texts, float pi) {
  RenderArguments arguments;
  arguments.a1 = toRadians(volumes.viewAngles.spin, pi);
  arguments.a2 = toRadians(volumes.viewAngles.tilt, pi);
  arguments.a3 = toRadians(volumes.viewAngles.rotation, pi);
  arguments.parameters = LUMRAPARAM(texts);
  volumes.materialParams = arguments.parameters.material;
  arguments.view[0] = lightSlope(arguments.parameters.angx, pi);
  arguments.view[1] = lightSlope(arguments.parameters.angy, pi);
  return arguments;
}

// Places four lights at the corners of a rectangle centred on the main light. With angx 5 and
// angxw 30, h is 15 and the horizontal angles are -10 and 20.
void setExtraLights(ViewParams& view, const ClampedParameters& parameters, float pi) {
  const float h = parameters.angxw / 2.0f;
  const float w = parameters.angyw / 2.0f;
  const float horizontal[4] = {parameters.angx - h, parameters.angx + h, parameters.angx - h, parameters.angx + h};
  const float vertical[4] = {parameters.angy - w, parameters.angy - w, parameters.angy + w, parameters.angy + w};
  // Starts at 1 because pair 0 belongs to the main light; j = 4 fills slots 8 and 9.
  for (int j = 1; j <= 4; ++j) {
    view[static_cast<size_t>(2 * j)] = lightSlope(horizontal[j - 1], pi);
    view[static_cast<size_t>(2 * j + 1)] = lightSlope(vertical[j - 1], pi);
  }
}

void setZoomAndPan(ViewParams& view, const std::string& magnificationText, const std::array<float, 2>& pan) {
  // Stored as the reciprocal: zoom 2 becomes 0.5.
  view[100] = 1.0f / zoomFromText(magnificationText);
  view[101] = pan[0];
  view[102] = pan[1];
}

namespace {

// Shifts out the lowest byte first, so the layout does not depend on the host's byte order.
void putLittleEndian(std::array<uint8_t, 40>& header, size_t offset, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) header[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

std::array<uint8_t, 40> BIH3SET(int32_t width, int32_t height) {
  // Zero-filled, so the fields not written below stay 0.
  std::array<uint8_t, 40> header{};
  putLittleEndian(header, 0, 40, 4);  // header size
  putLittleEndian(header, 4, static_cast<uint32_t>(width), 4);
  putLittleEndian(header, 8, static_cast<uint32_t>(height), 4);  // positive: rows bottom-up
  putLittleEndian(header, 12, 1, 2);                             // planes
  putLittleEndian(header, 14, 32, 2);                            // bits per pixel
  // Pixels of four bytes need no row padding: 512 x 512 gives 1048576 bytes.
  putLittleEndian(header, 20, static_cast<uint32_t>(4 * width * height), 4);
  return header;
}

}  // namespace kestrave::volume
