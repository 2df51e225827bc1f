#include "empty_space.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "kestrave/worker_fan_out.h"
#include "vector_clones.h"

namespace lumra {

namespace {

// maxima[x] = max(maxima[x], the five rows at x). Rows may repeat (at the volume's far faces).
LUMRA_VECTOR_CLONES
void foldRows(int16_t* __restrict maxima, const int16_t* r0, const int16_t* r1, const int16_t* r2, const int16_t* r3,
              const int16_t* r4, int count) {
  for (int x = 0; x < count; ++x)
    maxima[x] = std::max(std::max(std::max(maxima[x], r0[x]), std::max(r1[x], r2[x])), std::max(r3[x], r4[x]));
}

// The same for three consecutive slices at once (each `slice` samples after the one before): the slices between
// two layer borders, whose maxima are then read and written once.
LUMRA_VECTOR_CLONES
void foldRowTriples(int16_t* __restrict maxima, const int16_t* r0, const int16_t* r1, const int16_t* r2,
                    const int16_t* r3, const int16_t* r4, size_t slice, int count) {
  const int16_t *s0 = r0 + slice, *s1 = r1 + slice, *s2 = r2 + slice, *s3 = r3 + slice, *s4 = r4 + slice;
  const int16_t *t0 = s0 + slice, *t1 = s1 + slice, *t2 = s2 + slice, *t3 = s3 + slice, *t4 = s4 + slice;
  for (int x = 0; x < count; ++x) {
    const int16_t first = std::max(std::max(std::max(r0[x], r1[x]), std::max(r2[x], r3[x])), r4[x]);
    const int16_t second = std::max(std::max(std::max(s0[x], s1[x]), std::max(s2[x], s3[x])), s4[x]);
    const int16_t third = std::max(std::max(std::max(t0[x], t1[x]), std::max(t2[x], t3[x])), t4[x]);
    maxima[x] = std::max(std::max(maxima[x], first), std::max(second, third));
  }
}

// The same for a slice on the border of two brick layers, read once for both: `fresh` (the next layer's
// maxima, not yet touched) takes the five rows' maxima alone.
LUMRA_VECTOR_CLONES
void foldRowsTwice(int16_t* __restrict maxima, int16_t* __restrict fresh, const int16_t* r0, const int16_t* r1,
                   const int16_t* r2, const int16_t* r3, const int16_t* r4, int count) {
  for (int x = 0; x < count; ++x) {
    const int16_t rows = std::max(std::max(std::max(r0[x], r1[x]), std::max(r2[x], r3[x])), r4[x]);
    maxima[x] = std::max(maxima[x], rows);
    fresh[x] = rows;
  }
}

// One row of 4-sample bricks: a brick may reach low when the largest of its samples 4b .. 4b + 4 (the cells
// with corner in the brick reach one sample into the next) is at least `reaching`. `maxima` holds INT16_MIN
// past its end, as far as the last brick reads. Marks 0 for such a brick, `far` for the others and for the
// `pad` bricks after the row.
LUMRA_VECTOR_CLONES
void markBricks(const int16_t* __restrict maxima, int bricks, int pad, int reaching, uint8_t far,
                uint8_t* __restrict marks) {
  static_assert(EmptySpaceMap::kShift == 2, "windows of five samples");
  // Eight bricks at a time: the samples 4b + k of eight bricks, gathered in lanes, for k = 0 .. 4.
  using Samples = int16_t __attribute__((vector_size(64)));
  using Eight = int16_t __attribute__((vector_size(16)));
  using EightMarks = uint8_t __attribute__((vector_size(8)));
  int b = 0;
  // In lanes a brick lies below `reaching` when its largest sample is at most top; reaching spans
  // INT16_MIN .. INT16_MAX + 1, and at INT16_MIN every brick reaches (left to the single bricks below).
  const int16_t top = static_cast<int16_t>(std::max(reaching - 1, static_cast<int>(INT16_MIN)));
  for (; reaching > INT16_MIN && b + 8 <= bricks; b += 8) {
    Samples here, after;
    std::memcpy(&here, maxima + (b << 2), sizeof here);
    std::memcpy(&after, maxima + (b << 2) + 4, sizeof after);  // the last brick's fifth sample is after[28]
    const Eight s0 = __builtin_shufflevector(here, here, 0, 4, 8, 12, 16, 20, 24, 28);
    const Eight s1 = __builtin_shufflevector(here, here, 1, 5, 9, 13, 17, 21, 25, 29);
    const Eight s2 = __builtin_shufflevector(here, here, 2, 6, 10, 14, 18, 22, 26, 30);
    const Eight s3 = __builtin_shufflevector(here, here, 3, 7, 11, 15, 19, 23, 27, 31);
    const Eight s4 = __builtin_shufflevector(after, after, 0, 4, 8, 12, 16, 20, 24, 28);
    const auto larger = [](Eight p, Eight q) { return p > q ? p : q; };
    const Eight largest = larger(larger(larger(s0, s1), larger(s2, s3)), s4);
    const EightMarks below = __builtin_convertvector(largest <= top, EightMarks);
    const EightMarks result = below & far;
    std::memcpy(marks + b, &result, sizeof result);
  }
  for (; b < bricks; ++b) {
    const int16_t* m = maxima + (b << 2);
    const int16_t largest = std::max(std::max(std::max(m[0], m[1]), std::max(m[2], m[3])), m[4]);
    marks[b] = largest >= reaching ? 0 : far;
  }
  std::fill(marks + bricks, marks + bricks + pad, far);
}

// runs[i] = 0 where the brick may reach low (mark 0), else one more than the run of the row after it (`after`,
// null past the last row), at most 255.
LUMRA_VECTOR_CLONES
void extendRuns(uint8_t* __restrict runs, const uint8_t* __restrict marks, const uint8_t* __restrict after, int count) {
  constexpr uint8_t kLongest = 255;
  for (int i = 0; i < count; ++i) {
    const uint8_t longer = after ? static_cast<uint8_t>(after[i] + (after[i] < kLongest)) : 1;
    runs[i] = marks[i] == 0 ? 0 : longer;
  }
}

// runs[b] = how many bricks from b on, b included, are clear (mark not 0) up to the row's end, at most 255. `next`
// (one entry per brick) is scratch: the first brick at or after b that may reach low, formed by doubling steps.
LUMRA_VECTOR_CLONES
void runsAlongRow(uint8_t* __restrict runs, const uint8_t* __restrict marks, int32_t* __restrict next, int bricks) {
  for (int b = 0; b < bricks; ++b) next[b] = marks[b] == 0 ? b : bricks;
  for (int step = 1; step < bricks; step *= 2)
    for (int b = 0; b + step < bricks; ++b) next[b] = std::min(next[b], next[b + step]);
  for (int b = 0; b < bricks; ++b) runs[b] = static_cast<uint8_t>(std::min(next[b] - b, 255));
}

// out[i] = min(out[i], max(step, in[i])): what a brick `step` bricks away adds to a chessboard distance.
LUMRA_VECTOR_CLONES
void foldShifted(uint8_t* __restrict out, const uint8_t* __restrict in, uint8_t step, size_t count) {
  for (size_t i = 0; i < count; ++i) out[i] = std::min(out[i], std::max(step, in[i]));
}

// out[i] = min of the four rows at i, as far as `count` (rows are followed by their pad).
LUMRA_VECTOR_CLONES
void lowestOfRows(uint8_t* __restrict out, const uint8_t* a, const uint8_t* b, const uint8_t* c, const uint8_t* d,
                  int count) {
  for (int i = 0; i < count; ++i) out[i] = std::min(std::min(a[i], b[i]), std::min(c[i], d[i]));
}

// The chessboard distance is separable: min over offsets d of max(|d|, the distance so far at that offset),
// along each axis in turn. Within a plane: along y, then x. The pad after each row holds the cap, so a shift
// of less than the cap along x does not reach the next row. `scratch` holds one plane.
void planeDistance(uint8_t* plane, uint8_t* scratch, size_t rowStride, int bricksY, int cap) {
  const size_t size = rowStride * bricksY;
  std::copy(plane, plane + size, scratch);
  for (int step = 1; step < std::min(cap, bricksY); ++step) {
    const size_t shift = rowStride * step;
    foldShifted(plane, scratch + shift, static_cast<uint8_t>(step), size - shift);
    foldShifted(plane + shift, scratch, static_cast<uint8_t>(step), size - shift);
  }
  std::copy(plane, plane + size, scratch);
  for (int step = 1; step < cap; ++step) {
    const size_t shift = static_cast<size_t>(step);
    if (shift >= size) break;
    foldShifted(plane, scratch + shift, static_cast<uint8_t>(step), size - shift);
    foldShifted(plane + shift, scratch, static_cast<uint8_t>(step), size - shift);
  }
}

// The same along z, plane by plane in place: the planes already replaced are kept as they were in a ring of
// cap - 1 planes. `scratch` holds cap planes.
void depthDistance(uint8_t* grid, uint8_t* scratch, size_t plane, int bricksZ, int cap) {
  uint8_t* result = scratch;
  uint8_t* ring = scratch + plane;
  const int kept = cap - 1;
  for (int z = 0; z < bricksZ; ++z) {
    uint8_t* here = grid + plane * z;
    std::copy(here, here + plane, result);
    for (int step = 1; step <= kept; ++step) {
      if (z - step >= 0) foldShifted(result, ring + plane * ((z - step) % kept), static_cast<uint8_t>(step), plane);
      if (z + step < bricksZ) foldShifted(result, grid + plane * (z + step), static_cast<uint8_t>(step), plane);
    }
    std::copy(here, here + plane, ring + plane * (z % kept));
    std::copy(result, result + plane, here);
  }
}

}  // namespace

void EmptySpaceMap::allowForAdvance(double largest, double rounding) {
  if (!(largest >= 0.5 && largest <= 1.0 && rounding > 0.0 && rounding < 0.5)) return;
  fineLeap_.set(1 << kShift, largest, rounding);
  coarseLeap_.set(1 << kCoarseShift, largest, rounding);
}

EmptySpaceMap::EmptySpaceMap(const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, float low, int workers,
                             int cores) {
  if (nx < 2 || ny < 2 || nz < 2 || workers <= 0) return;
  workers = std::min(workers, std::max(1, cores));
  // A trilinear value is a blend of its eight corners with weights in 0..1; in single precision it can pass
  // the largest corner by a few units in the last place only, far less than the one CT unit kept in reserve.
  const double limit = static_cast<double>(low) - 1.0;
  if (!(limit > -32769.0)) return;  // nothing can lie below it (or low is not a number)
  // A sample value m lies below the limit exactly when m < ceil(limit).
  const int reaching = static_cast<int>(std::min(32768.0, std::ceil(limit)));
  constexpr int kSide = 1 << kShift;
  static_assert(kCoarseShift == kShift + 1, "coarse bricks are pairs of fine ones");
  // Bricks hold the cells whose corner lies in them; corners run up to n - 1 (a cell there is cut short).
  Grid fine, coarse;
  fine.bricksX = ((nx - 1) >> kShift) + 1;
  fine.bricksY = ((ny - 1) >> kShift) + 1;
  fine.bricksZ = ((nz - 1) >> kShift) + 1;
  fine.rowStride = fine.bricksX + kFineCap - 1;
  coarse.bricksX = ((fine.bricksX - 1) >> 1) + 1;
  coarse.bricksY = ((fine.bricksY - 1) >> 1) + 1;
  coarse.bricksZ = ((fine.bricksZ - 1) >> 1) + 1;
  coarse.rowStride = coarse.bricksX + kCoarseCap - 1;

  // Workers take whole pairs of brick layers, so each also owns the coarse layers above its fine ones.
  const int layersPerWorker = (((fine.bricksZ + workers - 1) / workers) + 1) & ~1;
  const int busyWorkers = (fine.bricksZ + layersPerWorker - 1) / layersPerWorker;
  // Per worker: element-wise maxima over the rows of each brick row, for the layer being finished and the
  // next one (a slice on a layer border serves both), with INT16_MIN past the row as far as the last brick
  // reads; a plane of distances; the lowest of four rows of fine bricks.
  const size_t maximaStride = (static_cast<size_t>(fine.bricksX) + 1) * kSide;
  const size_t maximaSize = maximaStride * fine.bricksY;
  const size_t planeSize = std::max(fine.plane(), coarse.plane());
  const size_t depthSize = std::max(fine.plane() * kFineCap, coarse.plane() * kCoarseCap);
  size_t bytes = 0;
  auto place = [&bytes](size_t size) {
    const size_t at = bytes;
    bytes += (size + 63) & ~size_t(63);
    return at;
  };
  const size_t fineAt = place(fine.plane() * fine.bricksZ);
  const size_t coarseAt = place(coarse.plane() * coarse.bricksZ);
  const size_t maximaAt = place(2 * maximaSize * sizeof(int16_t) * busyWorkers);
  const size_t planeAt = place(planeSize * busyWorkers);
  const size_t lowestAt = place(static_cast<size_t>(fine.rowStride) * busyWorkers);
  const size_t depthAt = place(depthSize);
  if (fine.plane() * fine.bricksZ > UINT32_MAX) return;  // look-ups index in 32 bits
  fine.rowStride32 = static_cast<uint32_t>(fine.rowStride);
  fine.plane32 = static_cast<uint32_t>(fine.plane());
  coarse.rowStride32 = static_cast<uint32_t>(coarse.rowStride);
  coarse.plane32 = static_cast<uint32_t>(coarse.plane());
  storage_ = allocateLarge<uint8_t>(bytes);
  if (!storage_) return;
  uint8_t* storage = storage_.get();
  fine.distance = storage + fineAt;
  coarse.distance = storage + coarseAt;

  kestrave::fanOut(workers, [&](int worker) {
    if (worker >= busyWorkers) return;
    const int firstLayer = worker * layersPerWorker;
    const int endLayer = std::min(fine.bricksZ, firstLayer + layersPerWorker);
    int16_t* current = reinterpret_cast<int16_t*>(storage + maximaAt) + 2 * maximaSize * worker;
    int16_t* next = current + maximaSize;
    uint8_t* plane = storage + planeAt + planeSize * worker;
    uint8_t* lowest = storage + lowestAt + static_cast<size_t>(fine.rowStride) * worker;
    auto row = [&](int y, int z) {
      return volume + static_cast<size_t>(nx) * (std::min(y, ny - 1) + static_cast<size_t>(ny) * z);
    };
    // Each slice is read once, in memory order; each brick row takes the maxima of its five rows.
    auto foldSlice = [&](int z, int16_t* maxima) {
      for (int by = 0; by < fine.bricksY; ++by) {
        const int y = by << kShift;
        foldRows(maxima + maximaStride * by, row(y, z), row(y + 1, z), row(y + 2, z), row(y + 3, z), row(y + 4, z), nx);
      }
    };
    auto foldSliceTriple = [&](int z, int16_t* maxima) {
      const size_t slice = static_cast<size_t>(nx) * ny;
      for (int by = 0; by < fine.bricksY; ++by) {
        const int y = by << kShift;
        foldRowTriples(maxima + maximaStride * by, row(y, z), row(y + 1, z), row(y + 2, z), row(y + 3, z),
                       row(y + 4, z), slice, nx);
      }
    };
    auto foldSliceTwice = [&](int z) {
      for (int by = 0; by < fine.bricksY; ++by) {
        const int y = by << kShift;
        foldRowsTwice(current + maximaStride * by, next + maximaStride * by, row(y, z), row(y + 1, z), row(y + 2, z),
                      row(y + 3, z), row(y + 4, z), nx);
      }
    };
    std::fill(current, current + maximaSize, INT16_MIN);
    std::fill(next, next + maximaSize, INT16_MIN);
    for (int bz = firstLayer; bz < endLayer; ++bz) {
      const int zFirst = bz << kShift, zBorder = std::min(nz - 1, (bz + 1) << kShift);
      int z = zFirst + (bz > firstLayer);
      for (; z + 2 < zBorder; z += 3) foldSliceTriple(z, current);
      if (z < zBorder) foldSlice(z, current);
      if (zBorder == (bz + 1) << kShift && bz + 1 < endLayer)
        foldSliceTwice(zBorder);  // leaves next's padding (INT16_MIN from the start) as it is
      else
        foldSlice(zBorder, current);
      for (int by = 0; by < fine.bricksY; ++by)
        markBricks(current + maximaStride * by, fine.bricksX, kFineCap - 1, reaching, kFineCap,
                   &fine.distance[fine.index(0, by, bz)]);
      std::swap(current, next);
    }
    // Coarse bricks: pairs of fine bricks on each axis; one may reach low when any of its fine bricks may.
    for (int cz = firstLayer >> 1; cz < (endLayer + 1) >> 1; ++cz)
      for (int cy = 0; cy < coarse.bricksY; ++cy) {
        const int z0 = 2 * cz, z1 = std::min(2 * cz + 1, fine.bricksZ - 1);
        const int y0 = 2 * cy, y1 = std::min(2 * cy + 1, fine.bricksY - 1);
        lowestOfRows(lowest, &fine.distance[fine.index(0, y0, z0)], &fine.distance[fine.index(0, y1, z0)],
                     &fine.distance[fine.index(0, y0, z1)], &fine.distance[fine.index(0, y1, z1)], fine.rowStride);
        uint8_t* marks = &coarse.distance[coarse.index(0, cy, cz)];
        // The fine row's pad holds at least one brick, so the last pair stays inside it.
        for (int cx = 0; cx < coarse.bricksX; ++cx)
          marks[cx] = std::min(lowest[2 * cx], lowest[2 * cx + 1]) == 0 ? 0 : kCoarseCap;
        std::fill(marks + coarse.bricksX, marks + coarse.rowStride, kCoarseCap);
      }
    for (int bz = firstLayer; bz < endLayer; ++bz)
      planeDistance(&fine.distance[fine.index(0, 0, bz)], plane, fine.rowStride, fine.bricksY, kFineCap);
    for (int cz = firstLayer >> 1; cz < (endLayer + 1) >> 1; ++cz)
      planeDistance(&coarse.distance[coarse.index(0, 0, cz)], plane, coarse.rowStride, coarse.bricksY, kCoarseCap);
  });
  // Along z, across the workers' layers.
  depthDistance(fine.distance, storage + depthAt, fine.plane(), fine.bricksZ, kFineCap);
  depthDistance(coarse.distance, storage + depthAt, coarse.plane(), coarse.bricksZ, kCoarseCap);
  fine_ = fine;
  coarse_ = coarse;
  runs_ = std::shared_ptr<Runs>(new (std::nothrow) Runs);
  usable_ = true;
}

bool EmptySpaceMap::formRuns() const {
  if (!usable_ || !runs_) return false;
  Runs& runs = *runs_;
  std::call_once(runs.once, [this, &runs] {
    const Grid& fine = fine_;
    const size_t grid = fine.plane() * fine.bricksZ;
    const size_t alongXAt = (grid + 63) & ~size_t(63);
    const size_t firstReachingAt = alongXAt + ((grid + 63) & ~size_t(63));
    LargeBuffer<uint8_t> storage =
        allocateLarge<uint8_t>(firstReachingAt + static_cast<size_t>(fine.bricksX) * sizeof(int32_t));
    if (!storage) return;
    uint8_t* alongY = storage.get();
    uint8_t* alongX = storage.get() + alongXAt;
    int32_t* firstReaching = reinterpret_cast<int32_t*>(storage.get() + firstReachingAt);
    // A brick may reach low where its distance is 0, as it was marked.
    for (int bz = 0; bz < fine.bricksZ; ++bz) {
      for (int by = 0; by < fine.bricksY; ++by)
        runsAlongRow(&alongX[fine.index(0, by, bz)], &fine.distance[fine.index(0, by, bz)], firstReaching,
                     fine.bricksX);
      for (int by = fine.bricksY - 1; by >= 0; --by)
        extendRuns(&alongY[fine.index(0, by, bz)], &fine.distance[fine.index(0, by, bz)],
                   by + 1 < fine.bricksY ? &alongY[fine.index(0, by + 1, bz)] : nullptr, fine.rowStride);
    }
    runs.alongY = alongY;
    runs.alongX = alongX;
    runs.storage = std::move(storage);
  });
  runsAlongY_ = runs.alongY;
  runsAlongX_ = runs.alongX;
  return runsAlongY_ != nullptr;
}

}  // namespace lumra
