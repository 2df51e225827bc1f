#pragma once
// Small volumes and render settings shared by the renderer tests.

#include <cmath>
#include <cstdint>
#include <vector>

#include "phantom/render_scene.h"

namespace lumra_test {

// The program's default ramp.
inline std::vector<float> defaultColours() { return kestrave::phantom::defaultColourRamp(); }

// View array with the light slopes, zoom and pan; all other entries zero.
inline std::vector<float> viewParams(float slopeH, float slopeV, float zoom = 1.0f, float panH = 0.0f,
                                     float panV = 0.0f) {
  std::vector<float> view(128, 0.0f);
  view[0] = slopeH;
  view[1] = slopeV;
  view[100] = zoom;
  view[101] = panH;
  view[102] = panV;
  return view;
}

// Fill of caller bytes a call must leave alone.
constexpr uint8_t kUntouched = 0xAB;

// The program's default render settings: bone window, light 5 deg / -15 deg, material 60 / 0.95 / 0.5.
struct RenderSettings {
  float low = 150.0f, high = 400.0f;
  float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
  std::vector<float> view = viewParams(0.0875f, -0.268f);
  float ambient = 0.35f;
  std::vector<float> material = {60.0f, 0.95f, 0.5f};
  std::vector<float> colours = defaultColours();
};

struct Volume {
  int nx, ny, nz;
  std::vector<int16_t> samples;

  Volume(int nx, int ny, int nz, int16_t fill) : nx(nx), ny(ny), nz(nz), samples(size_t(nx) * ny * nz, fill) {}
  int16_t& at(int x, int y, int z) { return samples[x + size_t(nx) * (y + size_t(ny) * z)]; }
  // Fills the inclusive box with a value.
  void box(int x0, int x1, int y0, int y1, int z0, int z1, int16_t value) {
    for (int z = z0; z <= z1; ++z)
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) at(x, y, z) = value;
  }
};

}  // namespace lumra_test
