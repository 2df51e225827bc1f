#pragma once
// Coarse upper bounds of the volume, so rays can pass over regions that cannot reach the opacity threshold
// without interpolating there, and leap over whole runs of such samples. Skipping only samples that the
// threshold test would reject keeps pictures unchanged.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumra {

class EmptySpaceMap {
 public:
  static constexpr int kShift = 3;  // bricks of 8^3 samples

  // Builds the map with the given number of workers. Leaves the map empty (nothing is ever skipped)
  // when the scratch memory is not available.
  EmptySpaceMap(const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, float low, int workers);

  // For a sample whose cell has corner (ix, iy, iz) inside the volume: -1 when its value may reach low.
  // Otherwise the value is below low, and so is every sample of the next n steps of a ray that advances at
  // most one sample per step on each axis (or leaves the volume there); n is returned.
  int clearSteps(int ix, int iy, int iz) const {
    if (!usable_) return -1;
    const int distance = distance_[paddedIndex(ix >> kShift, iy >> kShift, iz >> kShift)];
    if (distance == 0) return -1;
    // A cell n + 1 samples away lies at most (n + 8) / 8 bricks away, which must stay below the distance.
    return distance >= 2 ? (distance - 1) * (1 << kShift) - 1 : 0;
  }

 private:
  size_t paddedIndex(int bx, int by, int bz) const {
    return static_cast<size_t>(bx + 1) +
           static_cast<size_t>(paddedX_) * ((by + 1) + static_cast<size_t>(paddedY_) * (bz + 1));
  }

  bool usable_ = false;
  int bricksX_ = 0, bricksY_ = 0, bricksZ_ = 0;
  int paddedX_ = 0, paddedY_ = 0;
  // Per brick (in a grid with a border of one brick): chessboard distance, capped, to the nearest brick
  // whose cells may reach low; 0 for such a brick itself.
  std::vector<uint8_t> distance_;
};

}  // namespace lumra
