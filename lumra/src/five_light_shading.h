#pragma once
// Shading against the five lights of the view array: diffuse from each light, specular from light 0.

#include <cmath>
#include <cstdint>

#include "gradient_shading.h"

namespace lumra {

constexpr int kLightCount = 5;

struct FiveLights {
  LightSlopes light[kLightCount];  // (view[2l], view[2l + 1])
  LightSlopes halfway;             // between light 0 and the view direction

  static FiveLights of(const float* view) {
    FiveLights lights;
    for (int l = 0; l < kLightCount; ++l) lights.light[l] = LightSlopes::of(view[2 * l], view[2 * l + 1]);
    lights.halfway = LightSlopes::halfwayOf(view[0], view[1]);
    return lights;
  }
};

// Diffuse cosine of every light and the specular cosine of light 0, from one gradient; false: no surface.
// Each value equals what gradshade gives for that light.
inline bool fiveLightCosines(const int16_t* volume, int32_t nx, int32_t ny, float x, float y, float z,
                             const ViewRotation& rotation, const FiveLights& lights, float diffuse[kLightCount],
                             float& specular) {
  float t[3][3][3];
  gatherNeighbourhood(volume, nx, ny, x, y, z, t);
  const ViewNormal n = viewNormal(t, rotation);
  if (n.q <= kNoSurfaceLimit) return false;
  const float normalLength = std::sqrt(n.q);
  for (int l = 0; l < kLightCount; ++l) diffuse[l] = lightCosine(n, lights.light[l], normalLength);
  specular = lightCosine(n, lights.halfway, normalLength);
  return true;
}

// One shading call for all five lights: the diffuse cosine is their mean (weight 0.2 each, summed in light order).
inline SurfaceLight gradshade5(const int16_t* volume, int32_t nx, int32_t ny, float x, float y, float z,
                               const ViewRotation& rotation, const FiveLights& lights) {
  float diffuse[kLightCount];
  float specular;
  if (!fiveLightCosines(volume, nx, ny, x, y, z, rotation, lights, diffuse, specular)) return {false, 0.0f, 0.0f};
  float mean = 0.0f;
  for (int l = 0; l < kLightCount; ++l) mean += 0.2f * diffuse[l];
  return {true, mean, specular};
}

}  // namespace lumra
