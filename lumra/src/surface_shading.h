#pragma once
// Shading factors that turn a surface's light cosines into the share of a sample's colour.

#include <cmath>

#include "gradient_shading.h"
#include "ray_caster.h"

namespace lumra {

// ks * specular^n + kd * ((1 - ambient) * diffuse + ambient).
struct PhongMaterial {
  float exponent;
  float diffuseWeight;
  float specularWeight;
  float ambient;

  float factor(const SurfaceLight& light) const {
    return specularWeight * std::pow(light.specular, exponent) +
           diffuseWeight * ((1.0f - ambient) * light.diffuse + ambient);
  }
};

// Material shading with a diffuse light and a (possibly different) light for the specular halfway direction.
struct PhongShading {
  LightSlopes diffuseLight;
  LightSlopes halfway;
  PhongMaterial material;

  PhongShading(float diffuseH, float diffuseV, float specularH, float specularV, const float* materialParams,
               float ambient)
      : diffuseLight(LightSlopes::of(diffuseH, diffuseV)),
        halfway(LightSlopes::halfwayOf(specularH, specularV)),
        material{materialParams[0], materialParams[1], materialParams[2], ambient} {}

  bool shade(const RenderFrame& f, const Point3& p, float& factor) const {
    const SurfaceLight lit = gradshade(f.volume, f.nx, f.ny, p.x, p.y, p.z, f.rotation, diffuseLight, halfway);
    if (!lit.surface) return false;
    factor = material.factor(lit);
    return true;
  }
};

// (1 - ambient) * diffuse + ambient: no material, no specular term.
struct DiffuseShading {
  LightSlopes light;
  LightSlopes halfway;
  float ambient;

  DiffuseShading(float h, float l, float ambient)
      : light(LightSlopes::of(h, l)), halfway(LightSlopes::halfwayOf(h, l)), ambient(ambient) {}

  bool shade(const RenderFrame& f, const Point3& p, float& factor) const {
    const SurfaceLight lit = gradshade(f.volume, f.nx, f.ny, p.x, p.y, p.z, f.rotation, light, halfway);
    if (!lit.surface) return false;
    factor = (1.0f - ambient) * lit.diffuse + ambient;
    return true;
  }
};

}  // namespace lumra
