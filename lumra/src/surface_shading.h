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
    const float diffuse = diffusePart(light.diffuse);
    if (specularVanishes(light.specular, diffuse)) return diffuse;
    return withSpecular(light.specular, diffuse);
  }

  // A specular cosine at or below which specularVanishes holds for every diffuse cosine in 0 .. 1.001 (so any
  // such sample's factor is its diffuse part); -1 when the material allows no such bound. Decided once per call
  // with the same bound: specular^k formed by squaring grows with the specular cosine.
  float quietSpecularLimit() const {
    if (!exponentBounded() || !(ambient > 0.0f && ambient <= 1.0f)) return -1.0f;
    // The smallest |kd * ((1 - ambient) * diffuse + ambient)|, halved for the rounding of its float form.
    const double leastDiffusePart = 0.5 * std::fabs(static_cast<double>(diffuseWeight)) * ambient;
    if (!(leastDiffusePart >= 1.0e-30) || !(std::fabs(specularWeight) > 0.0f)) return -1.0f;
    const double allowed = leastDiffusePart * 0x1p-26 / (4.0 * std::fabs(static_cast<double>(specularWeight)));
    const float limit = static_cast<float>(std::pow(allowed, 1.0 / static_cast<int>(exponent)) * (1.0 - 1e-3));
    if (!(limit > 0.0f && limit < 1.0f)) return -1.0f;
    return boundVanishes(limit, leastDiffusePart) ? limit : -1.0f;
  }

  // A specular cosine at or above which the power counts for every diffuse cosine in 0 .. 1.001 (so bounding it
  // first is wasted); infinity when the material allows no such bound. Only a matter of speed: where the power
  // vanishes, the plain sum equals the diffuse part anyway.
  float loudSpecularLimit() const {
    const float none = HUGE_VALF;
    if (!exponentBounded() || !(ambient >= 0.0f && ambient <= 1.0f) || !(std::fabs(specularWeight) > 0.0f)) return none;
    // The largest |kd * ((1 - ambient) * diffuse + ambient)|, with room for the rounding of its float form.
    const double largestDiffusePart = 1.002 * std::fabs(static_cast<double>(diffuseWeight));
    const double needed = largestDiffusePart * 0x1p-26 / (4.0 * std::fabs(static_cast<double>(specularWeight)));
    const float limit = static_cast<float>(std::pow(needed, 1.0 / static_cast<int>(exponent)) * (1.0 + 1e-3));
    return limit > 0.0f && limit < 1.0f ? limit : none;
  }

  // factor(light), given quietSpecularLimit() as `quietLimit` (below it the power is not even bounded) and
  // loudSpecularLimit() as `loudLimit` (from it on the power is taken straight away).
  float factor(const SurfaceLight& light, float quietLimit, float loudLimit) const {
    if (light.specular <= quietLimit && light.diffuse <= 1.001f) return diffusePart(light.diffuse);
    if (light.specular >= loudLimit) return withSpecular(light.specular, diffusePart(light.diffuse));
    return factor(light);
  }

  // True when ks * pow(specular, n) is certainly below a quarter of the last place of diffusePart, so that
  // adding it cannot change the sum: the power function need not be called. Decided from an upper bound of
  // specular^n (specular below 1 and n at least k give at most specular^k) with a wide margin for the
  // rounding of the bound, of pow and of the product.
  bool specularVanishes(float specular, float diffusePart) const {
    const double sum = std::fabs(static_cast<double>(diffusePart));
    if (!exponentBounded() || !(specular >= 0.0f && specular < 1.0f) || !(sum >= 1.0e-30)) return false;
    return boundVanishes(specular, sum);
  }

 private:
  float diffusePart(float diffuse) const { return diffuseWeight * ((1.0f - ambient) * diffuse + ambient); }
  float withSpecular(float specular, float diffusePart) const {
    return specularWeight * std::pow(specular, exponent) + diffusePart;
  }

  bool exponentBounded() const { return exponent >= 1.0f && exponent < 1.0e6f; }

  // ks * specular^k, k = floor(n), formed by squaring in double, is below a quarter of the last place of `sum`
  // with a fourfold margin.
  bool boundVanishes(double specular, double sum) const {
    double bound = 1.0, power = specular;
    for (int k = static_cast<int>(exponent); k > 0; k >>= 1) {
      if (k & 1) bound *= power;
      power *= power;
    }
    return std::fabs(static_cast<double>(specularWeight)) * bound * 4.0 < sum * 0x1p-26;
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
