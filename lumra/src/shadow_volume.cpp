#include "shadow_volume.h"

#include <algorithm>
#include <new>
#include <utility>

#include "empty_space.h"
#include "kestrave/worker_fan_out.h"
#include "shadow_grid.h"

namespace lumra {
namespace {

// The one shadow volume of the library, between a builder call and the renderer call that releases it.
ShadowVolume libraryShadowVolume;

// Largest grid the builders try to allocate (G = 3M cells a side).
constexpr int32_t kLargestGridSize = 4000;

// Replaces the library's shadow volume with a new grid whose first `fullLayers` layers hold full light;
// on failure (no memory, an unusable grid size) there is none afterwards and null is returned.
int16_t* allocateShadowVolume(int32_t gridSize, int fullLayers) {
  libraryShadowVolume = ShadowVolume();  // free the old one first: two would rarely fit
  if (gridSize < 2 || gridSize > kLargestGridSize) return nullptr;
  const size_t side = static_cast<size_t>(3) * static_cast<size_t>(gridSize);
  const size_t layer = side * side;
  LargeBuffer<int16_t> cells = allocateLarge<int16_t>(layer * kShadowLayers);
  if (!cells) return nullptr;
  std::fill(cells.get(), cells.get() + layer * static_cast<size_t>(fullLayers), kFullLight);
  libraryShadowVolume.cells = std::move(cells);
  libraryShadowVolume.gridSize = gridSize;
  return libraryShadowVolume.cells.get();
}

ShadowGridGeometry geometryOf(const ShadowBuildArguments& a, float stepX, float stepZ) {
  return {a.volume, a.nx,     a.ny,  a.nz, a.gridSize, a.low, a.high, ViewRotation(a.a1, a.a2, a.a3),
          a.lightX, a.lightY, stepX, stepZ};
}

}  // namespace

void buildShadowVolumeSingle(const ShadowBuildArguments& arguments) {
  ShadowBuildArguments a = arguments;
  a.gridSize = 200;
  int16_t* grid = allocateShadowVolume(a.gridSize, 1);
  if (!grid) return;
  const float inverse = 1.0f / 199.0f;
  const ShadowGridGeometry g =
      geometryOf(a, static_cast<float>(a.nx - 1) * inverse, static_cast<float>(a.nz - 1) * inverse);
  sweepShadowRows(grid, g, 0, g.side());
}

void buildShadowVolumeBanded(const ShadowBuildArguments& a) {
  constexpr int kWorkers = 16;
  int16_t* grid = allocateShadowVolume(a.gridSize, 10);
  if (!grid) return;
  const float gridSteps = static_cast<float>(a.gridSize - 1);
  ShadowGridGeometry g =
      geometryOf(a, static_cast<float>(a.nx - 1) / gridSteps, static_cast<float>(a.nz - 1) / gridSteps);
  const EmptySpaceMap emptySpace(a.volume, a.nx, a.ny, a.nz, a.low, kWorkers);
  g.emptySpace = &emptySpace;
  // The workers' bands together cover every grid row, and each row is swept on its own: the rows are shared out
  // in chunks among one thread per core, which gives the same cells.
  constexpr int kRowsPerChunk = 4;
  kestrave::fanOutChunks(std::min(kWorkers, kestrave::availableCores()), g.side(), kRowsPerChunk,
                         [&](int rowBegin, int rowEnd) { sweepShadowRows(grid, g, rowBegin, rowEnd); });
}

ShadowVolume takeShadowVolume() {
  ShadowVolume taken = std::move(libraryShadowVolume);
  libraryShadowVolume = ShadowVolume();
  return taken;
}

}  // namespace lumra
