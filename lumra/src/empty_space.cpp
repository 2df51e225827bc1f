#include "empty_space.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "kestrave/worker_fan_out.h"
#include "vector_clones.h"

namespace lumra {

namespace {

// maxima[x] = max(maxima[x], row[x]).
LUMRA_VECTOR_CLONES
void foldRow(int16_t* __restrict maxima, const int16_t* __restrict row, int count) {
  for (int x = 0; x < count; ++x) maxima[x] = std::max(maxima[x], row[x]);
}

// The bricks of one row of 4-sample bricks: a brick may reach low when the largest of its samples 4b .. 4b + 4
// (the cells with corner in the brick reach one sample into the next) is at least `reaching`. `maxima` holds
// INT16_MIN past its end, as far as the last brick reads.
LUMRA_VECTOR_CLONES
void markBricks(const int16_t* __restrict maxima, int bricks, int reaching, uint8_t far, int16_t* __restrict window,
                uint8_t* __restrict marks) {
  static_assert(EmptySpaceMap::kShift == 2, "windows of five samples");
  const int count = bricks << 2;
  for (int x = 0; x < count; ++x)
    window[x] = std::max(std::max(std::max(maxima[x], maxima[x + 1]), std::max(maxima[x + 2], maxima[x + 3])),
                         maxima[x + 4]);
  for (int b = 0; b < bricks; ++b) marks[b] = window[b << 2] >= reaching ? 0 : far;
}

// out[i] = min(out[i], max(step, in[i])): what a brick `step` bricks away adds to a chessboard distance.
LUMRA_VECTOR_CLONES
void foldShifted(uint8_t* __restrict out, const uint8_t* __restrict in, uint8_t step, size_t count) {
  for (size_t i = 0; i < count; ++i) out[i] = std::min(out[i], std::max(step, in[i]));
}

// here[i] = min(here[i], next[i] + 1): one brick further along an axis.
LUMRA_VECTOR_CLONES
void foldNeighbour(uint8_t* __restrict here, const uint8_t* __restrict next, size_t count) {
  for (size_t i = 0; i < count; ++i) here[i] = std::min(here[i], static_cast<uint8_t>(next[i] + 1));
}

// out[i] = min of the four rows at i.
LUMRA_VECTOR_CLONES
void lowestOfRows(uint8_t* __restrict out, const uint8_t* a, const uint8_t* b, const uint8_t* c, const uint8_t* d,
                  int count) {
  for (int i = 0; i < count; ++i) out[i] = std::min(std::min(a[i], b[i]), std::min(c[i], d[i]));
}

// Turns marks (0 for a brick that may reach low, `cap` for the others) into the chessboard distance to the
// nearest marked brick, capped. The distance is separable: along z, then y, then x, each pass taking
// min over offsets d of max(|d|, distance so far at that offset). Along z the input is still two-valued, so
// one sweep each way suffices. `scratch` has the grid's size.
void chessboardDistance(std::vector<uint8_t>& grid, std::vector<uint8_t>& scratch, size_t plane, size_t rowStride,
                        int bricksY, int bricksZ, int cap) {
  uint8_t* d = grid.data();
  for (int z = 1; z < bricksZ; ++z) foldNeighbour(d + plane * z, d + plane * (z - 1), plane);
  for (int z = bricksZ - 2; z >= 0; --z) foldNeighbour(d + plane * z, d + plane * (z + 1), plane);
  // Along y, plane by plane (a shift of `step` rows stays inside the plane).
  uint8_t* s = scratch.data();
  std::copy(grid.begin(), grid.end(), scratch.begin());
  for (int z = 0; z < bricksZ; ++z) {
    uint8_t* out = s + plane * z;
    const uint8_t* in = d + plane * z;
    for (int step = 1; step < std::min(cap, bricksY); ++step) {
      const size_t shift = rowStride * step, count = plane - shift;
      foldShifted(out, in + shift, static_cast<uint8_t>(step), count);
      foldShifted(out + shift, in, static_cast<uint8_t>(step), count);
    }
  }
  // Along x over the whole grid: the cap - 1 bricks after each row hold the cap, so no row sees its neighbour
  // within the offsets that matter.
  std::copy(scratch.begin(), scratch.end(), grid.begin());
  const size_t total = grid.size();
  for (int step = 1; step < cap; ++step) {
    const size_t shift = static_cast<size_t>(step);
    if (shift >= total) break;
    foldShifted(d, s + shift, static_cast<uint8_t>(step), total - shift);
    foldShifted(d + shift, s, static_cast<uint8_t>(step), total - shift);
  }
}

}  // namespace

EmptySpaceMap::EmptySpaceMap(const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, float low, int workers) {
  if (nx < 2 || ny < 2 || nz < 2 || workers <= 0) return;
  // A trilinear value is a blend of its eight corners with weights in 0..1; in single precision it can pass
  // the largest corner by a few units in the last place only, far less than the one CT unit kept in reserve.
  const double limit = static_cast<double>(low) - 1.0;
  if (!(limit > -32769.0)) return;  // nothing can lie below it (or low is not a number)
  // A sample value m lies below the limit exactly when m < ceil(limit).
  const int reaching = static_cast<int>(std::min(32768.0, std::ceil(limit)));
  constexpr int kSide = 1 << kShift;
  try {
    // Bricks hold the cells whose corner lies in them; corners run up to n - 1 (a cell there is cut short).
    Grid& fine = fine_;
    fine.bricksX = ((nx - 1) >> kShift) + 1;
    fine.bricksY = ((ny - 1) >> kShift) + 1;
    fine.bricksZ = ((nz - 1) >> kShift) + 1;
    fine.rowStride = fine.bricksX + kFineCap - 1;
    fine.distance.assign(fine.plane() * fine.bricksZ, kFineCap);

    const int layersPerWorker = (fine.bricksZ + workers - 1) / workers;
    const int busyWorkers = (fine.bricksZ + layersPerWorker - 1) / layersPerWorker;
    // Per worker: element-wise maxima over the rows of each brick row (with INT16_MIN past the row, as far
    // as the last window reads) and the windows of one row. Allocated here, since nothing may throw on a
    // worker's thread.
    const size_t maximaStride = (static_cast<size_t>(fine.bricksX) + 1) * kSide;
    const size_t maximaSize = maximaStride * fine.bricksY;
    const size_t windowSize = static_cast<size_t>(fine.bricksX) << kShift;
    std::vector<int16_t> maximaOfWorkers(maximaSize * busyWorkers);
    std::vector<int16_t> windowsOfWorkers(windowSize * busyWorkers);
    kestrave::fanOut(workers, [&](int worker) {
      if (worker >= busyWorkers) return;
      const int firstLayer = worker * layersPerWorker;
      const int endLayer = std::min(fine.bricksZ, firstLayer + layersPerWorker);
      int16_t* maxima = &maximaOfWorkers[maximaSize * worker];
      int16_t* window = &windowsOfWorkers[windowSize * worker];
      for (int bz = firstLayer; bz < endLayer; ++bz) {
        std::fill(maxima, maxima + maximaSize, INT16_MIN);
        // Slice by slice, in memory order; a row on a brick border serves both brick rows, the second time
        // from cache.
        const int zLast = std::min(nz - 1, (bz + 1) << kShift);
        for (int z = bz << kShift; z <= zLast; ++z)
          for (int by = 0; by < fine.bricksY; ++by) {
            const int yLast = std::min(ny - 1, (by + 1) << kShift);
            for (int y = by << kShift; y <= yLast; ++y)
              foldRow(maxima + maximaStride * by, volume + static_cast<size_t>(nx) * (y + static_cast<size_t>(ny) * z),
                      nx);
          }
        for (int by = 0; by < fine.bricksY; ++by)
          markBricks(maxima + maximaStride * by, fine.bricksX, reaching, kFineCap, window,
                     &fine.distance[fine.index(0, by, bz)]);
      }
    });

    // Coarse bricks: pairs of fine bricks on each axis; one may reach low when any of its fine bricks may.
    Grid& coarse = coarse_;
    coarse.bricksX = ((fine.bricksX - 1) >> 1) + 1;
    coarse.bricksY = ((fine.bricksY - 1) >> 1) + 1;
    coarse.bricksZ = ((fine.bricksZ - 1) >> 1) + 1;
    coarse.rowStride = coarse.bricksX + kCoarseCap - 1;
    coarse.distance.assign(coarse.plane() * coarse.bricksZ, kCoarseCap);
    // The fine row is followed by at least one brick at the cap, so pairs never read past it.
    std::vector<uint8_t> lowest(static_cast<size_t>(coarse.bricksX) * 2);
    for (int cz = 0; cz < coarse.bricksZ; ++cz)
      for (int cy = 0; cy < coarse.bricksY; ++cy) {
        const int z0 = 2 * cz, z1 = std::min(2 * cz + 1, fine.bricksZ - 1);
        const int y0 = 2 * cy, y1 = std::min(2 * cy + 1, fine.bricksY - 1);
        lowestOfRows(lowest.data(), &fine.distance[fine.index(0, y0, z0)], &fine.distance[fine.index(0, y1, z0)],
                     &fine.distance[fine.index(0, y0, z1)], &fine.distance[fine.index(0, y1, z1)],
                     coarse.bricksX * 2);
        uint8_t* marks = &coarse.distance[coarse.index(0, cy, cz)];
        for (int cx = 0; cx < coarse.bricksX; ++cx)
          marks[cx] = std::min(lowest[2 * cx], lowest[2 * cx + 1]) == 0 ? 0 : kCoarseCap;
      }

    std::vector<uint8_t> scratch(std::max(fine.distance.size(), coarse.distance.size()));
    scratch.resize(fine.distance.size());
    chessboardDistance(fine.distance, scratch, fine.plane(), fine.rowStride, fine.bricksY, fine.bricksZ, kFineCap);
    scratch.resize(coarse.distance.size());
    chessboardDistance(coarse.distance, scratch, coarse.plane(), coarse.rowStride, coarse.bricksY, coarse.bricksZ,
                       kCoarseCap);
    usable_ = true;
  } catch (const std::bad_alloc&) {
    fine_.distance.clear();
    coarse_.distance.clear();
    usable_ = false;
  }
}

}  // namespace lumra
