#pragma once
// Material response of a lit surface sample.

#include <cmath>

#include "gradient_shading.h"

namespace lumra {

// Shading factor of one light with material: ks * specular^n + kd * ((1 - ambient) * diffuse + ambient).
struct PhongMaterial {
  float exponent;
  float diffuseWeight;
  float specularWeight;
  float ambient;

  float factor(float diffuse, float specular) const {
    return specularWeight * std::pow(specular, exponent) + diffuseWeight * ((1.0f - ambient) * diffuse + ambient);
  }
  float factor(const SurfaceLight& light) const { return factor(light.diffuse, light.specular); }
};

}  // namespace lumra
