#pragma once
// Light transmittance sweeps: layer by layer through the volume, each map cell taking the light of the
// previous layer where the light comes from and losing what the volume there absorbs.

#include <cstdint>

namespace lumra {

struct LightSweepArguments {
  const int16_t* volume;
  int32_t nx, ny, nz;
  int32_t side;  // S
  float low, high;
  float a1, a2, a3;
  const float* view;
  int32_t workers;
};

// Builds the library's light volume from the five lights of the view array, replacing any volume not
// yet consumed. Builds nothing when side < 2, workers <= 0 or the memory is not available.
void buildLightVolume(const LightSweepArguments& arguments);

struct LightPreviewArguments {
  uint8_t* picture;
  const int16_t* volume;
  int32_t nx, ny, nz;
  int32_t stride;  // picture row length in pixels
  float low, high;
  float a1, a2, a3;
  float lightX, lightY;
};

// Single-light sweep on the calling thread; writes layer 128 as a 256 x 256 grey picture.
void previewLightSweep(const LightPreviewArguments& arguments);
// Single-light transmittance marched directly for every cell; writes layer 255 as a 256 x 256 grey picture.
void previewLightTransmittance(const LightPreviewArguments& arguments);

}  // namespace lumra
