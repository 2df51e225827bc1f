#pragma once
// The library-held shadow volume: built by one call, read and released by the shadow renderer.

#include <cstdint>
#include <memory>

#include "large_buffer.h"

namespace lumra {

struct ShadowVolume {
  LargeBuffer<int16_t> cells;  // G x G x 256 transmittances in thousandths, G = 3 * gridSize
  int32_t gridSize = 0;
};

struct ShadowBuildArguments {
  const int16_t* volume;
  int32_t nx, ny, nz;
  int32_t gridSize;
  float low, high;
  float a1, a2, a3;
  float lightX, lightY;
};

// Builds the library's shadow volume on the calling thread, with grid steps (nx - 1) / 199 and (nz - 1) / 199.
void buildShadowVolumeSingle(const ShadowBuildArguments& arguments);

// Builds it with 16 workers, each sweeping a band of floor(G / 16) grid rows; the last also sweeps the
// rows left over. Grid steps (nx - 1) / (M - 1) and (nz - 1) / (M - 1).
void buildShadowVolumeBanded(const ShadowBuildArguments& arguments);

// Hands the library's shadow volume over to the caller, leaving none behind (cells empty if none was built).
ShadowVolume takeShadowVolume();

}  // namespace lumra
