#pragma once
// Coarse upper bounds of the volume, so rays can pass over regions that cannot reach the opacity threshold
// without interpolating there, and leap over whole runs of such samples. Skipping only samples that the
// threshold test would reject keeps pictures unchanged.

#include <cstddef>
#include <cstdint>

#include "kestrave/worker_fan_out.h"
#include "large_buffer.h"

namespace lumra {

class EmptySpaceMap {
 public:
  // Coarse bricks of 8^3 cells answer far from anything that may reach low, from a grid small enough to stay
  // in cache; near it, fine bricks of 4^3 cells keep the zone a ray must walk step by step short. Each holds
  // the distance to the nearest brick that may reach low, up to its cap.
  static constexpr int kShift = 2;
  static constexpr int kCoarseShift = kShift + 1;
  static constexpr int kCoarseCap = 32;
  // Where the coarse distance is at most kNear, the fine one (at most 2 * kNear + 1 there) answers.
  static constexpr int kNear = 2;
  static constexpr int kFineCap = 2 * kNear + 2;

  // Builds the map with the given number of workers, but no more than `cores`: the pass over the volume is
  // bound by memory, and workers beyond the cores only take turns on them. Leaves the map empty (nothing is
  // ever skipped) when the scratch memory is not available.
  EmptySpaceMap(const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, float low, int workers,
                int cores = kestrave::availableCores());

  // For a sample whose cell has corner (ix, iy, iz) inside the volume: -1 when its value may reach low.
  // Otherwise the value is below low, and so is every sample of the next n steps of a ray that advances at
  // most one sample per step on each axis (or leaves the volume there); n is returned.
  int clearSteps(int ix, int iy, int iz) const {
    if (!usable_) return -1;
    return clearStepsOfUsable(ix, iy, iz);
  }

  // The map when it was built, else null: frames hold it so, and ask clearStepsOfUsable.
  const EmptySpaceMap* ifUsable() const { return usable_ ? this : nullptr; }

  // clearSteps of a map that was built.
  int clearStepsOfUsable(int ix, int iy, int iz) const {
    const int far = coarse_.distance[coarse_.index(ix >> kCoarseShift, iy >> kCoarseShift, iz >> kCoarseShift)];
    if (far > kNear) return reach<kCoarseShift>(far);
    // A fine brick lies no nearer than 2 * far - 1 fine bricks, so its answer is never the shorter one.
    const int distance = fine_.distance[fine_.index(ix >> kShift, iy >> kShift, iz >> kShift)];
    if (distance == 0) return -1;
    return reach<kShift>(distance);
  }

 private:
  // Steps promised at a distance of `distance` bricks of 2^shift: a cell n + 1 samples away lies at most
  // (n + 2^shift) >> shift bricks away, which must stay below the distance.
  template <int shift>
  static int reach(int distance) {
    return distance >= 2 ? (distance - 1) * (1 << shift) - 1 : 0;
  }

  // Per brick: chessboard distance in bricks, capped, to the nearest brick whose cells may reach low; 0 for
  // such a brick itself. Rows are followed by cap - 1 bricks that hold the cap, so a row does not see the
  // next one when the distance is formed.
  struct Grid {
    int bricksX = 0, bricksY = 0, bricksZ = 0;
    int rowStride = 0;
    uint8_t* distance = nullptr;  // in storage_
    size_t index(int bx, int by, int bz) const {
      return static_cast<size_t>(bx) + static_cast<size_t>(rowStride) * (by + static_cast<size_t>(bricksY) * bz);
    }
    size_t plane() const { return static_cast<size_t>(rowStride) * bricksY; }
  };

  bool usable_ = false;
  Grid fine_, coarse_;
  // Both grids and the scratch of their construction, in one allocation: a few huge pages where the system
  // offers them, since first touching megabytes page by page would cost more than building the map.
  LargeBuffer<uint8_t> storage_;
};

}  // namespace lumra
