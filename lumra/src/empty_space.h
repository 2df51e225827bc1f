#pragma once
// Coarse upper bounds of the volume, so rays can pass over regions that cannot reach the opacity threshold
// without interpolating there, and leap over whole runs of such samples. Skipping only samples that the
// threshold test would reject keeps pictures unchanged.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "kestrave/worker_fan_out.h"
#include "large_buffer.h"

namespace lumra {

// Passes over samples along a straight line through the volume, each `step` volume samples (at most, on every axis)
// beyond the one before, with positions off their exact values by at most `rounding`. The nearest sample (or cell
// corner) k samples on lies at most k * step + 2 * rounding + 1 indices away on every axis: within the n steps
// that EmptySpaceMap::clearSteps promises after a sample, it is below low (or outside the volume).
class LineLeaps {
 public:
  LineLeaps() = default;
  LineLeaps(double step, double rounding, int longest) : leaps_(kAnswers, 0) {
    if (!(step > 0.0) || !std::isfinite(step) || !(rounding >= 0.0) || !std::isfinite(rounding)) return;
    for (int n = 0; n < kAnswers; ++n) {
      const double reach = (n - 1.0 - 2.0 * rounding) / (step * (1.0 + 1.0e-6));
      leaps_[n] = reach < 1.0 ? 0 : static_cast<int>(std::fmin(reach, longest));
    }
  }
  // Samples passed over after one that clearSteps clears for n >= 0 steps.
  int after(int n) const { return leaps_.empty() ? 0 : leaps_[n < kAnswers ? n : kAnswers - 1]; }

 private:
  static constexpr int kAnswers = 256;  // clearSteps answers at most (kCoarseCap - 1) * 8 - 1 at one sample per step
  std::vector<int> leaps_;
};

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

  // For a call whose rays all advance at most `largest` samples per step on each axis, up to rounding of their
  // positions within `rounding` samples (a unit direction advances at least 1/sqrt(3) on some axis): the
  // answers of clearStepsOfUsable<true> are lengthened accordingly. Outside that range they stay those of
  // one sample per step.
  void allowForAdvance(double largest, double rounding);

  // Forms the runs of clear bricks that clearStepsAlongY and clearStepsAlongX read, once for the map and all its
  // copies; a call that asks them forms them before its workers start. Until then (and when the map was not built
  // or their memory is not available: false) those two answer no further than clearStepsOfUsable.
  bool formRuns() const;

  // For rays that advance exactly one sample along +y per step with x and z fixed (an unturned view): like
  // clearStepsOfUsable, from the run of clear bricks straight ahead of the sample in its column of bricks, which is
  // never shorter than the distance to the nearest brick that may reach low. Steps past the last brick of the
  // column leave the volume.
  int clearStepsAlongY(int ix, int iy, int iz) const {
    if (!runsAlongY_) return clearStepsOfUsable(ix, iy, iz);  // not formed
    const int run = runsAlongY_[fine_.cellIndex<kShift>(ix, iy, iz)];
    if (run == 0) return -1;
    return (((iy >> kShift) + run) << kShift) - 1 - iy;
  }

  // The rows of bricks (along x) that a ray may pass through: the bricks of y in yLow .. yHigh and z in
  // zLow .. zHigh, at most two on each axis; none when the ray may pass through more.
  struct BrickRows {
    uint32_t index[4];
    int count = 0;
  };
  BrickRows rowsAlong(double yLow, double yHigh, double zLow, double zHigh) const {
    BrickRows rows;
    if (!usable_ || !(yLow >= 0.0 && zLow >= 0.0 && yHigh < 1e6 && zHigh < 1e6)) return rows;
    const int y0 = static_cast<int>(yLow) >> kShift,
              y1 = std::min(static_cast<int>(yHigh) >> kShift, fine_.bricksY - 1);
    const int z0 = static_cast<int>(zLow) >> kShift,
              z1 = std::min(static_cast<int>(zHigh) >> kShift, fine_.bricksZ - 1);
    if (y1 - y0 > 1 || z1 - z0 > 1 || y0 > y1 || z0 > z1) return rows;
    for (int z = z0; z <= z1; ++z)
      for (int y = y0; y <= y1; ++y) rows.index[rows.count++] = static_cast<uint32_t>(fine_.index(0, y, z));
    return rows;
  }

  // For rays that advance about one sample along +x per step and stay in the given rows of bricks (rowsAlong):
  // the longer of clearStepsOfUsable's answer and the run of bricks ahead that are clear in all those rows, one
  // step kept in reserve for the rounding of x.
  int clearStepsAlongX(int ix, int iy, int iz, const BrickRows& rows) const {
    const int clear = clearStepsOfUsable(ix, iy, iz);
    if (clear < 0 || rows.count == 0 || !runsAlongX_) return clear;
    const int bx = ix >> kShift;
    int run = runsAlongX_[rows.index[0] + bx];
    for (int k = 1; k < rows.count; ++k) run = std::min<int>(run, runsAlongX_[rows.index[k] + bx]);
    return std::max(clear, ((bx + run) << kShift) - 2 - ix);
  }

  // The map when it was built, else null: frames hold it so, and ask clearStepsOfUsable.
  const EmptySpaceMap* ifUsable() const { return usable_ ? this : nullptr; }

  // clearSteps of a map that was built; with kAdvanceGiven, for rays of the advance given to allowForAdvance.
  template <bool kAdvanceGiven = false>
  int clearStepsOfUsable(int ix, int iy, int iz) const {
    const int far = coarse_.distance[coarse_.cellIndex<kCoarseShift>(ix, iy, iz)];
    if (far > kNear) return kAdvanceGiven ? coarseLeap_.reach(far) : reachOfOneSample<kCoarseShift>(far);
    // A fine brick lies no nearer than 2 * far - 1 fine bricks, so its answer is never the shorter one.
    const int distance = fine_.distance[fine_.cellIndex<kShift>(ix, iy, iz)];
    if (distance == 0) return -1;
    if (distance == 1) return 0;
    return kAdvanceGiven ? fineLeap_.reach(distance) : reachOfOneSample<kShift>(distance);
  }

 private:
  // Leap::reach at one sample per step, for a distance of at least 2 bricks of 2^shift.
  template <int shift>
  static int reachOfOneSample(int distance) {
    return (distance - 1) * (1 << shift) - 1;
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
    // index() of the brick holding the cell with corner (ix, iy, iz) inside the volume, in 32 bits (the map is
    // built only when its grids fit them), with both products formed side by side.
    uint32_t rowStride32 = 0, plane32 = 0;
    template <int shift>
    uint32_t cellIndex(int ix, int iy, int iz) const {
      return static_cast<uint32_t>(ix >> shift) + rowStride32 * static_cast<uint32_t>(iy >> shift) +
             plane32 * static_cast<uint32_t>(iz >> shift);
    }
  };

  // Steps promised at a distance of at least 2 bricks of side `side`, for rays advancing at most `largest` per
  // step with positions off by up to `rounding`: after k steps a cell corner lies at most
  // c = ceil(k * largest + rounding) cells away, and (c + side - 1) / side bricks away, which must stay below
  // the distance: k <= ((distance - 1) * side - rounding) / largest. In fixed point with 16 fraction bits,
  // rounded towards fewer steps; at one sample per step it is (distance - 1) * side - 1, as at first.
  class Leap {
   public:
    explicit Leap(int side) : perBrick_(side << 16), beforeFirst_((side << 16) + 1) {}
    void set(int side, double largest, double rounding) {
      perBrick_ = static_cast<int>(std::floor(side / largest * 65536.0));
      beforeFirst_ = static_cast<int>(std::ceil((side + rounding) / largest * 65536.0));
    }
    int reach(int distance) const { return (distance * perBrick_ - beforeFirst_) >> 16; }

   private:
    int perBrick_, beforeFirst_;
  };

  bool usable_ = false;
  Grid fine_, coarse_;
  // Per fine brick (laid out as fine_): how many bricks from it on along +y (+x), itself included, are clear; 0 for
  // a brick that may reach low, at most 255. Formed when first asked for (formRuns), shared by the copies.
  struct Runs {
    std::once_flag once;
    LargeBuffer<uint8_t> storage;
    const uint8_t* alongY = nullptr;
    const uint8_t* alongX = nullptr;
  };
  std::shared_ptr<Runs> runs_;
  mutable const uint8_t* runsAlongY_ = nullptr;  // this copy's view of runs_, set by formRuns
  mutable const uint8_t* runsAlongX_ = nullptr;
  Leap fineLeap_{1 << kShift}, coarseLeap_{1 << kCoarseShift};
  // Both grids and the scratch of their construction, in one allocation: a few huge pages where the system
  // offers them, since first touching megabytes page by page would cost more than building the map. Copies of
  // a map share the grids (never written after construction) and keep leaps of their own.
  std::shared_ptr<uint8_t[]> storage_;
};

}  // namespace lumra
