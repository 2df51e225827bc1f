#pragma once
// The shadow grid: transmittance of one light in thousandths, on a grid sheared along the light so that
// each grid column follows one light ray. G x G cells per layer (G = 3M), 256 layers; cell (A, j) of
// layer D at A + G * (j + G * D).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "empty_space.h"
#include "trilinear.h"
#include "view_rotation.h"

namespace lumra {

constexpr int kShadowLayers = 256;
// The deepest layer lies this far past the front of the volume (depths 2D - ny/2 - 5).
constexpr int kShadowLayerReach = 2 * kShadowLayers;
constexpr int16_t kFullLight = 1000;

struct ShadowGridGeometry {
  const int16_t* volume;
  int32_t nx, ny, nz;
  int32_t gridSize;  // M; the grid is G = 3M cells wide and high
  float low, high;
  ViewRotation rotation;
  float lightX, lightY;  // slopes of the light
  float stepX, stepZ;    // volume samples per grid step: (nx - 1) / (M - 1) and (nz - 1) / (M - 1)
  // Where it promises a cell below low, the sample need not be read (it would leave f = 1). May be null.
  const EmptySpaceMap* emptySpace = nullptr;
  // Cells of a grid row passed over after a sample the empty-space map clears (see allowLeaps).
  LineLeaps leaps = LineLeaps();

  int32_t side() const { return 3 * gridSize; }
  size_t layerCells() const { return static_cast<size_t>(side()) * static_cast<size_t>(side()); }

  // Along a grid row the sample moves by the rotated grid step; its positions are rounded far below a hundredth of
  // a sample for any size they are held at.
  void allowLeaps() {
    const double step = std::fabs(static_cast<double>(stepX));
    const double extent = (step + std::fabs(static_cast<double>(stepZ))) * side() +
                          (2.0 * kShadowLayerReach + ny) * (1.0 + std::fabs(lightX) + std::fabs(lightY)) + nx + ny +
                          nz + 20.0;
    leaps = LineLeaps(step * rotation.largestChangeAlongU(), 0.01 + extent * 1.0e-5, side());
  }
};

// New transmittance of a cell after one more step along its ray, from its value E one layer before.
// Cells below 6 thousandths go dark for good.
inline int16_t attenuate(int E, float f) {
  if (E < 6) return 0;
  const float scaled = static_cast<float>(E) * 0.001f * f * 1000.0f + 0.5f;
  // Thresholds given the wrong way round make f leave 0 .. 1; keep the conversion defined.
  if (!(scaled >= 0.0f)) return 0;
  if (scaled >= 32767.0f) return 32767;
  return static_cast<int16_t>(static_cast<int>(scaled));
}

// Where layer D of grid row j lies: sigma = halfY + depth, the row's v and depth i along the light, and
// rest2 = v^2 + i^2.
struct ShadowLayerPlace {
  float sigma, v, i, rest2;
};
inline ShadowLayerPlace shadowLayerPlace(const ShadowGridGeometry& g, int j, int D) {
  const int half = g.side() / 2;
  const float halfY = static_cast<float>(g.ny) * 0.5f;
  const int depth = 2 * D - g.ny / 2 - 5;
  const float sigma = halfY + static_cast<float>(depth);
  const float v = g.stepZ * static_cast<float>(j - half) - sigma * g.lightY;
  const float i = static_cast<float>(depth);
  return {sigma, v, i, v * v + i * i};
}

// The rotation keeps distances from the centre; points farther than the box's corner (plus a margin far above
// rounding) are outside and let the light through unchanged (attenuate(E, 1) is E): the square of that distance.
inline float shadowReach2(const ShadowGridGeometry& g) {
  const float reachX = static_cast<float>(g.nx) * 0.5f + 1.0f, reachY = static_cast<float>(g.ny) * 0.5f + 1.0f,
              reachZ = static_cast<float>(g.nz) * 0.5f + 1.0f;
  return reachX * reachX + reachY * reachY + reachZ * reachZ + 64.0f;
}

// False when no layer of grid row j comes near enough to the volume for any cell to be tested: the sweep then
// leaves the whole row at full light.
inline bool shadowRowMeetsBall(const ShadowGridGeometry& g, int j) {
  const float reach2 = shadowReach2(g);
  for (int D = 0; D < kShadowLayers; ++D)
    if (!(shadowLayerPlace(g, j, D).rest2 > reach2)) return true;
  return false;
}

// Sweeps grid row j through all layers in order into `layers`, whose cell (A, D) lies at A + layerStride * D.
// Each cell reads only its own column of the layer before (layer 0 reads itself, which must hold full light
// before the sweep).
inline void sweepShadowRow(int16_t* layers, size_t layerStride, const ShadowGridGeometry& g, int j) {
  const int G = g.side();
  const int half = G / 2;
  const size_t layer = layerStride;
  const float halfX = static_cast<float>(g.nx) * 0.5f, halfY = static_cast<float>(g.ny) * 0.5f,
              halfZ = static_cast<float>(g.nz) * 0.5f;
  // A cell's sample is read when 0 <= floor(p) < n - 1 on every axis (truncation: -1 < p < n - 1).
  const float endX = static_cast<float>(g.nx - 1), endY = static_cast<float>(g.ny - 1),
              endZ = static_cast<float>(g.nz - 1);
  const float range = g.high - g.low;
  const float reach2 = shadowReach2(g);
  for (int D = 0; D < kShadowLayers; ++D) {
    const ShadowLayerPlace place = shadowLayerPlace(g, j, D);
    const float sigma = place.sigma, v = place.v, i = place.i, rest2 = place.rest2;
    const int16_t* before = layers + layer * static_cast<size_t>(std::max(D - 1, 0));
    int16_t* out = layers + layer * static_cast<size_t>(D);
    // Cells certainly outside the ball keep their light, or stay dark below 6 thousandths (what the test below
    // gives them); only the columns [first, end) around it are tested. A cell passes only where
    // u^2 <= reach2 - rest2 up to rounding far below the one unit allowed for it, and u lies within a hundredth
    // of its exact value stepX (A - half) - sigma lightX; a cell more is kept on either side.
    int first = 0, end = G;
    const double room = static_cast<double>(reach2) - static_cast<double>(rest2) + 1.0;
    const double centre = half + static_cast<double>(sigma) * g.lightX / g.stepX;
    if (!(rest2 <= reach2)) {
      first = end = 0;
    } else if (g.stepX > 0.0f && room > 0.0 && std::isfinite(centre)) {
      const double reachCells = (std::sqrt(room) + 0.01) / g.stepX;
      first = static_cast<int>(std::max(0.0, std::min<double>(G, std::floor(centre - reachCells) - 1.0)));
      end = static_cast<int>(std::max<double>(first, std::min<double>(G, std::ceil(centre + reachCells) + 2.0)));
    }
    // What cells keep without a sample (attenuate(E, 1) is E); only samples that may reach low change that. Past
    // a sample the empty-space map clears, the cells whose samples it clears too are passed over.
    for (int A = 0; A < G; ++A) out[A] = before[A] < 6 ? 0 : before[A];
    for (int A = first; A < end; ++A) {
      const int E = before[A];
      if (E < 6) continue;
      const float u = g.stepX * static_cast<float>(A - half) - sigma * g.lightX;
      if (!(u * u + rest2 <= reach2)) continue;
      const Point3 p = g.rotation.map(u, v, i, halfX, halfY, halfZ);
      if (!(p.x > -1.0f && p.x < endX && p.y > -1.0f && p.y < endY && p.z > -1.0f && p.z < endZ)) continue;
      if (g.emptySpace) {
        const int clear = g.emptySpace->clearSteps(static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(p.z));
        if (clear >= 0) {
          A += g.leaps.after(clear);
          continue;
        }
      }
      const float s = trilin16(g.volume, g.nx, g.ny, p.x, p.y, p.z);
      if (s >= g.low) out[A] = attenuate(E, 1.0f - std::min((s - g.low) / range, 1.0f));
    }
  }
}

// Sweeps grid rows rowBegin .. rowEnd - 1 of the whole grid (layer 0 of each must hold full light).
inline void sweepShadowRows(int16_t* grid, const ShadowGridGeometry& g, int rowBegin, int rowEnd) {
  for (int j = rowBegin; j < rowEnd; ++j)
    sweepShadowRow(grid + static_cast<size_t>(j) * g.side(), g.layerCells(), g, j);
}

// Index and fraction of a grid coordinate, truncated; far-away or non-finite coordinates are held at a
// distance that still lands beyond the grid on the same side.
inline void gridCoordinate(float position, int& index, float& fraction) {
  if (!(position >= -1.0e7f)) position = -1.0e7f;
  if (!(position <= 1.0e7f)) position = 1.0e7f;
  index = static_cast<int>(position);
  fraction = position - static_cast<float>(index);
}

// Transmittance (0 .. 1) for picture pixel (column, row) of a W x H picture at depth index h, from the grid whose
// cell (A, j, D) is cell(A, j, D).
template <typename Cells>
inline float shadowfetch(const Cells& cell, int32_t width, int32_t height, int32_t gridSize, int column, int row, int h,
                         float lightX, float lightY) {
  const int G = 3 * gridSize;
  const float layerPosition = static_cast<float>(h) * 0.5f;
  const float m = layerPosition * static_cast<float>(gridSize) / 256.0f;
  const float mc = static_cast<float>(column) * static_cast<float>(gridSize - 1) / static_cast<float>(width - 1) +
                   static_cast<float>(gridSize) + m * lightX;
  const float mr = static_cast<float>(row) * static_cast<float>(gridSize - 1) / static_cast<float>(height - 1) +
                   static_cast<float>(gridSize) + m * lightY;
  int ic, ir, il;
  float fc, fr, fl;
  gridCoordinate(mc, ic, fc);
  gridCoordinate(mr, ir, fr);
  gridCoordinate(layerPosition, il, fl);
  const auto limit = [](int i, int n) { return static_cast<size_t>(std::min(std::max(i, 0), n - 1)); };
  const size_t c0 = limit(ic, G), c1 = limit(ic + 1, G);
  const size_t r0 = limit(ir, G), r1 = limit(ir + 1, G);
  const size_t l0 = limit(il, kShadowLayers), l1 = limit(il + 1, kShadowLayers);
  const auto at = [&cell](size_t c, size_t r, size_t l) { return static_cast<float>(cell(c, r, l)) * 0.001f; };
  return blendCorners(at(c0, r0, l0), at(c1, r0, l0), at(c0, r1, l0), at(c1, r1, l0), at(c0, r0, l1), at(c1, r0, l1),
                      at(c0, r1, l1), at(c1, r1, l1), fc, fr, fl);
}

// shadowfetch in a whole grid of G x G x 256 cells.
inline float shadowfetch(const int16_t* grid, int32_t width, int32_t height, int32_t gridSize, int column, int row,
                         int h, float lightX, float lightY) {
  const size_t G = static_cast<size_t>(3) * static_cast<size_t>(gridSize);
  return shadowfetch([grid, G](size_t c, size_t r, size_t l) { return grid[c + G * (r + G * l)]; }, width, height,
                     gridSize, column, row, h, lightX, lightY);
}

}  // namespace lumra
