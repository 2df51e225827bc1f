#include "shadow_volume.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <utility>

#include "empty_space.h"
#include "kept_volumes.h"
#include "kestrave/worker_fan_out.h"
#include "shadow_grid.h"
#include "vector_clones.h"

namespace lumra {
namespace {

// The one shadow volume of the library, between a builder call and the renderer call that releases it.
ShadowVolume libraryShadowVolume;

// Largest grid the builders try to allocate (G = 3M cells a side).
constexpr int32_t kLargestGridSize = 4000;

ShadowGridGeometry geometryOf(const ShadowBuildArguments& a, float stepX, float stepZ) {
  return {a.volume, a.nx,     a.ny,  a.nz, a.gridSize, a.low, a.high, ViewRotation(a.a1, a.a2, a.a3),
          a.lightX, a.lightY, stepX, stepZ};
}

// sweepShadowRow compiled for each x86-64 level (the same operations on each, no contraction).
LUMRA_VECTOR_CLONES LUMRA_INLINE_ALL void sweepRowInScratch(int16_t* layers, size_t layerStride,
                                                            const ShadowGridGeometry& g, int j) {
  sweepShadowRow(layers, layerStride, g, j);
}

// Sweeps the grid rows that `threads` threads take in chunks into the library's shadow volume, which is left
// without one when memory runs out.
void buildShadowVolume(const ShadowGridGeometry& g, int threads) {
  libraryShadowVolume = ShadowVolume();  // free the old one first
  if (g.gridSize < 2 || g.gridSize > kLargestGridSize) return;
  ShadowVolume shadow(g.gridSize);
  if (shadow.gridSize() == 0) return;
  const int G = g.side();
  const size_t layerCells = static_cast<size_t>(G) * kShadowLayers;
  std::atomic<bool> failed{false};
  constexpr int kRowsPerChunk = 4;
  kestrave::fanOutChunks(threads, G, kRowsPerChunk, [&](int rowBegin, int rowEnd) {
    // One grid row through all layers at a time, in a scratch that stays in the nearer caches.
    std::unique_ptr<int16_t[]> layers(new (std::nothrow) int16_t[layerCells]);
    if (!layers) {
      failed = true;
      return;
    }
    for (int j = rowBegin; j < rowEnd && !failed; ++j) {
      if (!shadowRowMeetsBall(g, j)) {
        shadow.setFullRow(j);
        continue;
      }
      std::fill(layers.get(), layers.get() + G, kFullLight);  // layer 0 reads itself
      sweepRowInScratch(layers.get(), static_cast<size_t>(G), g, j);
      if (!shadow.setRow(j, layers.get())) failed = true;
    }
  });
  if (!failed) libraryShadowVolume = std::move(shadow);
}

// Per column of a grid row (cell (A, D) at A + G * D): first[A], the first layer off full light (256 if none), and
// end[A], the end of the layers that differ from the last one (at least first[A]).
LUMRA_VECTOR_CLONES
void columnRuns(const int16_t* layers, int G, uint16_t* __restrict first, uint16_t* __restrict end) {
  const int16_t* last = layers + static_cast<size_t>(G) * (kShadowLayers - 1);
  for (int A = 0; A < G; ++A) {
    first[A] = kShadowLayers;
    end[A] = 0;
  }
  for (int D = kShadowLayers - 1; D >= 0; --D) {
    const int16_t* layer = layers + static_cast<size_t>(G) * D;
    for (int A = 0; A < G; ++A) first[A] = layer[A] != kFullLight ? static_cast<uint16_t>(D) : first[A];
  }
  for (int D = 0; D < kShadowLayers; ++D) {
    const int16_t* layer = layers + static_cast<size_t>(G) * D;
    for (int A = 0; A < G; ++A) end[A] = layer[A] != last[A] ? static_cast<uint16_t>(D + 1) : end[A];
  }
  for (int A = 0; A < G; ++A) end[A] = std::max(end[A], first[A]);
}

}  // namespace

ShadowVolume::ShadowVolume(int32_t gridSize) {
  const size_t side = static_cast<size_t>(3) * static_cast<size_t>(gridSize);
  columns_.reset(new (std::nothrow) Column[side * side]);
  rowValues_.reset(new (std::nothrow) std::unique_ptr<int16_t[]>[side]);
  if (!columns_ || !rowValues_) {
    columns_.reset();
    rowValues_.reset();
    return;
  }
  gridSize_ = gridSize;
}

void ShadowVolume::setFullRow(int j) {
  Column* columns = columns_.get() + static_cast<size_t>(side()) * j;
  std::fill(columns, columns + side(), Column{nullptr, kShadowLayers, kShadowLayers, kFullLight});
}

bool ShadowVolume::setRow(int j, const int16_t* layers) {
  const int G = side();
  Column* columns = columns_.get() + static_cast<size_t>(G) * j;
  std::unique_ptr<uint16_t[]> bounds(new (std::nothrow) uint16_t[2 * static_cast<size_t>(G)]);
  if (!bounds) return false;
  uint16_t* first = bounds.get();
  uint16_t* end = first + G;
  columnRuns(layers, G, first, end);
  size_t stored = 0;
  for (int A = 0; A < G; ++A) {
    columns[A].first = first[A];
    columns[A].end = end[A];
    columns[A].last = layers[A + static_cast<size_t>(G) * (kShadowLayers - 1)];
    stored += end[A] - first[A];
  }
  int16_t* values = nullptr;
  if (stored > 0) {
    rowValues_[j].reset(new (std::nothrow) int16_t[stored]);
    values = rowValues_[j].get();
    if (!values) return false;
  }
  for (int A = 0; A < G; ++A) {
    Column& column = columns[A];
    column.values = values;
    for (int D = column.first; D < column.end; ++D) *values++ = layers[A + static_cast<size_t>(G) * D];
  }
  return true;
}

void buildShadowVolumeSingle(const ShadowBuildArguments& arguments) {
  ShadowBuildArguments a = arguments;
  a.gridSize = 200;
  const float inverse = 1.0f / 199.0f;
  buildShadowVolume(geometryOf(a, static_cast<float>(a.nx - 1) * inverse, static_cast<float>(a.nz - 1) * inverse), 1);
}

void buildShadowVolumeBanded(const ShadowBuildArguments& a) {
  constexpr int kWorkers = 16;
  libraryShadowVolume = ShadowVolume();  // its memory may be needed below
  const float gridSteps = static_cast<float>(a.gridSize - 1);
  ShadowGridGeometry g =
      geometryOf(a, static_cast<float>(a.nx - 1) / gridSteps, static_cast<float>(a.nz - 1) / gridSteps);
  if (a.gridSize < 2 || a.gridSize > kLargestGridSize) return;
  const EmptySpaceMap emptySpace = emptySpaceMapOf(a.volume, a.nx, a.ny, a.nz, a.low, kWorkers);
  g.emptySpace = &emptySpace;
  g.allowLeaps();
  // The workers' bands together cover every grid row, and each row is swept on its own: the rows are shared out
  // in chunks among one thread per core, which gives the same cells.
  buildShadowVolume(g, std::min(kWorkers, kestrave::availableCores()));
}

ShadowVolume takeShadowVolume() {
  ShadowVolume taken = std::move(libraryShadowVolume);
  libraryShadowVolume = ShadowVolume();
  return taken;
}

}  // namespace lumra
