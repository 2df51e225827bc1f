#include "empty_space.h"

#include <algorithm>
#include <new>

#include "kestrave/worker_fan_out.h"

namespace lumra {

EmptySpaceMap::EmptySpaceMap(const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, float low, int workers) {
  if (nx < 2 || ny < 2 || nz < 2 || workers <= 0) return;
  // A trilinear value is a blend of its eight corners with weights in 0..1; in single precision it can pass
  // the largest corner by a few units in the last place only, far less than the one CT unit kept in reserve.
  const double limit = static_cast<double>(low) - 1.0;
  if (!(limit > -32769.0)) return;  // nothing can lie below it (or low is not a number)
  try {
    bricksX_ = ((nx - 1) >> kShift) + 1;
    bricksY_ = ((ny - 1) >> kShift) + 1;
    bricksZ_ = ((nz - 1) >> kShift) + 1;
    const size_t brickCount = static_cast<size_t>(bricksX_) * bricksY_ * bricksZ_;
    std::vector<int16_t> blockMax(brickCount, INT16_MIN);
    // Maximum of each disjoint 8^3 block; workers take whole layers of blocks.
    const int layersPerWorker = (bricksZ_ + workers - 1) / workers;
    const int busyWorkers = (bricksZ_ + layersPerWorker - 1) / layersPerWorker;
    // Per worker: element-wise maxima over the rows of each brick row, reduced to bricks once per layer.
    // Allocated here, since nothing may throw on a worker's thread.
    const size_t rowMaxSize = static_cast<size_t>(bricksY_) * nx;
    std::vector<int16_t> rowMaxima(rowMaxSize * busyWorkers);
    kestrave::fanOut(workers, [&](int worker) {
      if (worker >= busyWorkers) return;
      const int firstLayer = worker * layersPerWorker;
      const int endLayer = std::min(bricksZ_, firstLayer + layersPerWorker);
      int16_t* rowMax = &rowMaxima[rowMaxSize * worker];
      for (int bz = firstLayer; bz < endLayer; ++bz) {
        std::fill(rowMax, rowMax + rowMaxSize, INT16_MIN);
        const int zEnd = std::min(nz, (bz + 1) << kShift);
        for (int z = bz << kShift; z < zEnd; ++z)
          for (int y = 0; y < ny; ++y) {
            const int16_t* row = volume + static_cast<size_t>(nx) * (y + static_cast<size_t>(ny) * z);
            int16_t* maxima = &rowMax[static_cast<size_t>(nx) * (y >> kShift)];
            for (int x = 0; x < nx; ++x) maxima[x] = std::max(maxima[x], row[x]);
          }
        for (int by = 0; by < bricksY_; ++by) {
          const int16_t* maxima = &rowMax[static_cast<size_t>(nx) * by];
          int16_t* bricks = &blockMax[static_cast<size_t>(bricksX_) * (by + static_cast<size_t>(bricksY_) * bz)];
          for (int x = 0; x < nx; ++x) bricks[x >> kShift] = std::max(bricks[x >> kShift], maxima[x]);
        }
      }
    });
    // A cell with corner in brick b reaches one sample into the next brick on each axis. The distance grid
    // has a border of one empty brick on every side, so the passes below need no bounds tests.
    constexpr uint8_t kFar = 16;
    paddedX_ = bricksX_ + 2;
    paddedY_ = bricksY_ + 2;
    const int paddedZ = bricksZ_ + 2;
    distance_.assign(static_cast<size_t>(paddedX_) * paddedY_ * paddedZ, kFar);
    auto brick = [&](int bx, int by, int bz) {
      return blockMax[std::min(bx, bricksX_ - 1) +
                      static_cast<size_t>(bricksX_) *
                          (std::min(by, bricksY_ - 1) + static_cast<size_t>(bricksY_) * std::min(bz, bricksZ_ - 1))];
    };
    for (int bz = 0; bz < bricksZ_; ++bz)
      for (int by = 0; by < bricksY_; ++by)
        for (int bx = 0; bx < bricksX_; ++bx) {
          int16_t m = INT16_MIN;
          for (int dz = 0; dz < 2; ++dz)
            for (int dy = 0; dy < 2; ++dy)
              for (int dx = 0; dx < 2; ++dx) m = std::max(m, brick(bx + dx, by + dy, bz + dz));
          if (!(static_cast<double>(m) < limit)) distance_[paddedIndex(bx, by, bz)] = 0;
        }
    // Two raster passes over the 26-neighbourhood give the chessboard distance, capped at kFar.
    ptrdiff_t before[13];
    int count = 0;
    for (int dz = -1; dz <= 1; ++dz)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (dz * 9 + dy * 3 + dx < 0)
            before[count++] = dx + static_cast<ptrdiff_t>(paddedX_) * (dy + static_cast<ptrdiff_t>(paddedY_) * dz);
    uint8_t* grid = distance_.data();
    for (int bz = 0; bz < bricksZ_; ++bz)
      for (int by = 0; by < bricksY_; ++by)
        for (int bx = 0; bx < bricksX_; ++bx) {
          uint8_t* here = grid + paddedIndex(bx, by, bz);
          uint8_t best = *here;
          for (const ptrdiff_t offset : before) best = std::min<uint8_t>(best, static_cast<uint8_t>(here[offset] + 1));
          *here = best;
        }
    for (int bz = bricksZ_ - 1; bz >= 0; --bz)
      for (int by = bricksY_ - 1; by >= 0; --by)
        for (int bx = bricksX_ - 1; bx >= 0; --bx) {
          uint8_t* here = grid + paddedIndex(bx, by, bz);
          uint8_t best = *here;
          for (const ptrdiff_t offset : before) best = std::min<uint8_t>(best, static_cast<uint8_t>(here[-offset] + 1));
          *here = best;
        }
    usable_ = true;
  } catch (const std::bad_alloc&) {
    distance_.clear();
    usable_ = false;
  }
}

}  // namespace lumra
