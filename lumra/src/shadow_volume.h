#pragma once
// The library-held shadow volume: built by one call, read and released by the shadow renderer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "shadow_grid.h"

namespace lumra {

// The G x G x 256 grid (G = 3 * gridSize) stored column by column. Along its column, a cell keeps full light
// until the light first meets the volume, and keeps one value once it has left the volume or gone dark; only
// the layers in between are stored. Most columns never meet the volume and store nothing, so the grid costs
// a few megabytes instead of hundreds, none of them first touched for nothing.
class ShadowVolume {
 public:
  ShadowVolume() = default;
  // An empty grid of the given size (every cell at full light); gridSize 0 when the memory is not available.
  explicit ShadowVolume(int32_t gridSize);

  int32_t gridSize() const { return gridSize_; }
  int32_t side() const { return 3 * gridSize_; }

  // Cell (A, j, D) of the grid.
  int16_t cell(size_t A, size_t j, size_t D) const {
    const Column& column = columns_[A + static_cast<size_t>(side()) * j];
    if (D < column.first) return kFullLight;
    if (D < column.end) return column.values[D - column.first];
    return column.last;
  }

  // Takes grid row j from `layers` (cell (A, D) at A + side() * D); false when the memory is not available.
  // Rows may be set from several threads at once, each row once.
  bool setRow(int j, const int16_t* layers);
  // Grid row j at full light in every layer.
  void setFullRow(int j);

 private:
  struct Column {
    const int16_t* values;  // layers first .. end - 1
    uint16_t first, end;
    int16_t last;  // from layer end on
  };
  int32_t gridSize_ = 0;
  std::unique_ptr<Column[]> columns_;
  std::unique_ptr<std::unique_ptr<int16_t[]>[]> rowValues_;  // the stored layers of each grid row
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

// Builds it for the bands of 16 workers, which together cover every grid row (the last also sweeps the rows left
// over), shared out in chunks among one thread per core. Grid steps (nx - 1) / (M - 1) and (nz - 1) / (M - 1).
void buildShadowVolumeBanded(const ShadowBuildArguments& arguments);

// Hands the library's shadow volume over to the caller, leaving none behind (grid size 0 if none was built).
ShadowVolume takeShadowVolume();

}  // namespace lumra
