// The brick map that lets rays leap over samples below the opacity threshold.
#include "empty_space.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

#include "render_fixtures.h"

namespace {

using lumra_test::Volume;

// Cells (by corner, 0 .. n - 1 on each axis; a cell at the far face is cut short there) that touch a sample
// at or above low, counted over any box of cells in constant time.
class ReachingCells {
 public:
  ReachingCells(Volume& volume, float low)
      : sx_(volume.nx + 1), sy_(volume.ny + 1), counts_(size_t(sx_) * sy_ * (volume.nz + 1), 0) {
    for (int z = 0; z < volume.nz; ++z)
      for (int y = 0; y < volume.ny; ++y)
        for (int x = 0; x < volume.nx; ++x) {
          int m = INT16_MIN;
          for (int cz = z; cz <= std::min(z + 1, volume.nz - 1); ++cz)
            for (int cy = y; cy <= std::min(y + 1, volume.ny - 1); ++cy)
              for (int cx = x; cx <= std::min(x + 1, volume.nx - 1); ++cx) m = std::max<int>(m, volume.at(cx, cy, cz));
          count(x + 1, y + 1, z + 1) = (m >= low) + count(x, y + 1, z + 1) + count(x + 1, y, z + 1) +
                                       count(x + 1, y + 1, z) - count(x, y, z + 1) - count(x, y + 1, z) -
                                       count(x + 1, y, z) + count(x, y, z);
        }
    nx_ = volume.nx, ny_ = volume.ny, nz_ = volume.nz;
  }

  // Whether a cell with corner within `reach` of (x, y, z) on every axis touches such a sample.
  bool anyNear(int x, int y, int z, int reach) const {
    const int x0 = std::max(0, x - reach), x1 = std::min(nx_, x + reach + 1);
    const int y0 = std::max(0, y - reach), y1 = std::min(ny_, y + reach + 1);
    const int z0 = std::max(0, z - reach), z1 = std::min(nz_, z + reach + 1);
    return at(x1, y1, z1) - at(x0, y1, z1) - at(x1, y0, z1) - at(x1, y1, z0) + at(x0, y0, z1) + at(x0, y1, z0) +
               at(x1, y0, z0) - at(x0, y0, z0) >
           0;
  }

 private:
  int& count(int x, int y, int z) { return counts_[x + size_t(sx_) * (y + size_t(sy_) * z)]; }
  int at(int x, int y, int z) const { return counts_[x + size_t(sx_) * (y + size_t(sy_) * z)]; }
  int sx_, sy_, nx_ = 0, ny_ = 0, nz_ = 0;
  std::vector<int> counts_;
};

struct PromiseCount {
  int promises = 0, leaps = 0, longest = -1;
};

// Asks the map at random cells (corners up to n - 1, as the light sweep asks) and checks every promise
// against brute force: the cell itself lies below low, and for a leap of n steps every cell up to n + 1
// samples away on each axis (one in reserve, since positions along a ray are rounded). Given an advance per
// step below one sample (and the rounding of positions), up to ceil(n * advance + rounding) samples away.
PromiseCount checkPromises(Volume& volume, float low, int workers, int trials, double advance = 1.0,
                           double rounding = 0.0) {
  lumra::EmptySpaceMap map(volume.samples.data(), volume.nx, volume.ny, volume.nz, low, workers, workers);
  const bool advanceGiven = advance < 1.0;
  if (advanceGiven) map.allowForAdvance(advance, rounding);
  const ReachingCells reaching(volume, low);
  std::mt19937 random(5);
  PromiseCount count;
  for (int trial = 0; trial < trials; ++trial) {
    const int x = random() % volume.nx, y = random() % volume.ny, z = random() % volume.nz;
    if (map.clearSteps(x, y, z) < 0) continue;
    const int reach = advanceGiven ? map.clearStepsOfUsable<true>(x, y, z) : map.clearSteps(x, y, z);
    ++count.promises;
    count.leaps += reach > 0;
    count.longest = std::max(count.longest, reach);
    const int cells = advanceGiven ? static_cast<int>(std::ceil(reach * advance + rounding)) : reach + 1;
    EXPECT_FALSE(reaching.anyNear(x, y, z, reach > 0 ? cells : 0))
        << "from " << x << "," << y << "," << z << " reach " << reach << " with " << workers << " workers";
  }
  return count;
}

// Whatever the map promises must hold: every cell within the promised reach is below low.
TEST(EmptySpaceMap, PromisesOnlyCellsBelowLow) {
  Volume volume(40, 36, 44, -1000);
  volume.box(5, 6, 30, 31, 8, 8, 500);
  volume.box(33, 33, 3, 3, 40, 42, 151);
  volume.at(20, 18, 22) = 149;         // just below low: counts as empty only with the one-unit reserve
  volume.box(0, 39, 0, 0, 0, 0, 900);  // along an edge of the volume
  volume.at(16, 24, 32) = 400;         // first sample of a brick on every axis
  volume.at(39, 35, 43) = 300;         // the far corner
  const float low = 150.0f;
  for (const int workers : {1, 3, 8}) {
    const PromiseCount count = checkPromises(volume, low, workers, 2000);
    EXPECT_GT(count.promises, 1000);
    EXPECT_GT(count.leaps, 200);
    const lumra::EmptySpaceMap map(volume.samples.data(), volume.nx, volume.ny, volume.nz, low, workers);
    // Cells touching a sample at or above low are never promised.
    EXPECT_EQ(map.clearSteps(5, 30, 8), -1);
    EXPECT_EQ(map.clearSteps(4, 29, 7), -1);
    EXPECT_EQ(map.clearSteps(32, 2, 39), -1);
    EXPECT_EQ(map.clearSteps(15, 23, 31), -1);  // its cell starts in the bricks before
    EXPECT_EQ(map.clearSteps(39, 35, 43), -1);  // a cell cut short at the far faces
    EXPECT_EQ(map.clearSteps(38, 34, 42), -1);
  }
  // Rays turned away from the axes: a smaller advance per step, with the rounding of turned positions.
  for (const double advance : {0.58, 0.75, 0.999}) {
    SCOPED_TRACE(advance);
    const PromiseCount count = checkPromises(volume, low, 2, 2000, advance, 0.05);
    EXPECT_GT(count.leaps, 200);
  }
}

// Through wide air rays leap far, and the zone walked step by step in front of a surface stays a few samples
// deep; the promises hold on volumes whose sides are no multiple of a brick.
TEST(EmptySpaceMap, LeapsFarThroughAirAndCloseToSurfaces) {
  struct Case {
    const char* name;
    int nx, ny, nz;
    std::function<void(Volume&)> fill;
  };
  const Case cases[] = {
      {"lone sample", 130, 97, 141, [](Volume& v) { v.at(70, 50, 75) = 1200; }},
      {"plate on the far face", 131, 66, 99, [](Volume& v) { v.box(130, 130, 0, 65, 40, 60, 400); }},
      {"two bodies", 121, 121, 121,
       [](Volume& v) {
         v.box(10, 30, 10, 30, 10, 30, 600);
         v.box(90, 110, 95, 100, 20, 100, 200);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Volume volume(c.nx, c.ny, c.nz, -1000);
    c.fill(volume);
    for (const int workers : {2, 8}) {
      const PromiseCount count = checkPromises(volume, 150.0f, workers, 1500);
      EXPECT_GT(count.promises, 1000);
      EXPECT_GE(count.longest, 60);
    }
    // Along a diagonal a ray advances 1 / sqrt(3) of a sample per step on each axis: leaps reach further.
    const PromiseCount unit = checkPromises(volume, 150.0f, 2, 1500);
    const PromiseCount diagonal = checkPromises(volume, 150.0f, 2, 1500, 0.5774, 0.02);
    EXPECT_GT(diagonal.longest, unit.longest * 3 / 2);
  }
  Volume volume(130, 97, 141, -1000);
  volume.at(70, 50, 75) = 1200;
  const lumra::EmptySpaceMap map(volume.samples.data(), volume.nx, volume.ny, volume.nz, 150.0f, 4);
  EXPECT_GE(map.clearSteps(65, 50, 75), 0);  // four samples in front of the lone sample
  EXPECT_GE(map.clearSteps(70, 50, 80), 0);
  EXPECT_GE(map.clearSteps(60, 40, 75), 2);
  EXPECT_GE(map.clearSteps(5, 5, 5), 60);
  EXPECT_EQ(map.clearSteps(69, 49, 74), -1);
  EXPECT_EQ(map.clearSteps(70, 50, 75), -1);
}

// The answers of the straightforward form, every brick by brute force: a fine brick of 4^3 may reach low when a
// sample of its cells (corners in the brick, reaching one sample on) is at least ceil(low - 1); a coarse brick
// of 2^3 fine ones when any of them may; each holds its chessboard distance in bricks to the nearest one that
// may, capped.
class StraightforwardAnswers {
 public:
  StraightforwardAnswers(Volume& volume, float low) {
    const int reaching = static_cast<int>(std::ceil(static_cast<double>(low) - 1.0));
    fine_ = Grid(volume.nx, volume.ny, volume.nz, 4);
    for (int z = 0; z < volume.nz; ++z)
      for (int y = 0; y < volume.ny; ++y)
        for (int x = 0; x < volume.nx; ++x) {
          if (volume.at(x, y, z) < reaching) continue;
          // The sample serves the cells with corner at it and one before it on each axis.
          for (int cz = std::max(0, z - 1); cz <= z; ++cz)
            for (int cy = std::max(0, y - 1); cy <= y; ++cy)
              for (int cx = std::max(0, x - 1); cx <= x; ++cx) fine_.reach(cx / 4, cy / 4, cz / 4) = true;
        }
    coarse_ = Grid(fine_.nx, fine_.ny, fine_.nz, 2);
    for (int z = 0; z < fine_.nz; ++z)
      for (int y = 0; y < fine_.ny; ++y)
        for (int x = 0; x < fine_.nx; ++x)
          if (fine_.reach(x, y, z)) coarse_.reach(x / 2, y / 2, z / 2) = true;
    fine_.measure(lumra::EmptySpaceMap::kFineCap);
    coarse_.measure(lumra::EmptySpaceMap::kCoarseCap);
  }

  int clearSteps(int x, int y, int z) const {
    const int far = coarse_.distance(x >> 3, y >> 3, z >> 3);
    if (far > lumra::EmptySpaceMap::kNear) return steps(far, 8);
    const int near = fine_.distance(x >> 2, y >> 2, z >> 2);
    return near == 0 ? -1 : steps(near, 4);
  }

  // For rays along +x through the rows of bricks of y in yLow .. yHigh and z in zLow .. zHigh: the longer of
  // clearSteps and the steps up to the first fine brick that may reach low in any of those rows (over at most 255
  // bricks), one step in reserve.
  int clearStepsAlongX(int x, int y, int z, int yLow, int yHigh, int zLow, int zHigh) const {
    const int clear = clearSteps(x, y, z);
    if (clear < 0) return clear;
    const auto clearAt = [&](int bx) {
      for (int bz = zLow >> 2; bz <= zHigh >> 2; ++bz)
        for (int by = yLow >> 2; by <= yHigh >> 2; ++by)
          if (fine_.mayReach(bx, by, bz)) return false;
      return true;
    };
    int brick = x >> 2;
    if (!clearAt(brick)) return clear;
    while (brick + 1 < fine_.nx && brick + 1 - (x >> 2) < 255 && clearAt(brick + 1)) ++brick;
    return std::max(clear, (brick + 1) * 4 - 2 - x);
  }

  // The steps along +y up to the first fine brick of the column that may reach low (or past the column's end),
  // over at most 255 bricks.
  int clearStepsAlongY(int x, int y, int z) const {
    int brick = y >> 2;
    if (fine_.mayReach(x >> 2, brick, z >> 2)) return -1;
    while (brick + 1 < fine_.ny && brick + 1 - (y >> 2) < 255 && !fine_.mayReach(x >> 2, brick + 1, z >> 2)) ++brick;
    return (brick + 1) * 4 - 1 - y;
  }

 private:
  static int steps(int distance, int side) { return distance >= 2 ? (distance - 1) * side - 1 : 0; }

  struct Grid {
    int nx = 0, ny = 0, nz = 0;
    std::vector<char> reaches;
    std::vector<int> distances;
    Grid() = default;
    Grid(int cellsX, int cellsY, int cellsZ, int side)
        : nx((cellsX + side - 1) / side),
          ny((cellsY + side - 1) / side),
          nz((cellsZ + side - 1) / side),
          reaches(size_t(nx) * ny * nz, 0) {}
    size_t index(int x, int y, int z) const { return x + size_t(nx) * (y + size_t(ny) * z); }
    char& reach(int x, int y, int z) { return reaches[index(x, y, z)]; }
    bool mayReach(int x, int y, int z) const { return reaches[index(x, y, z)] != 0; }
    int distance(int x, int y, int z) const { return distances[index(x, y, z)]; }
    void measure(int cap) {
      distances.assign(reaches.size(), cap);
      for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
          for (int x = 0; x < nx; ++x) {
            if (!reach(x, y, z)) continue;
            for (int bz = std::max(0, z - cap); bz < std::min(nz, z + cap); ++bz)
              for (int by = std::max(0, y - cap); by < std::min(ny, y + cap); ++by)
                for (int bx = std::max(0, x - cap); bx < std::min(nx, x + cap); ++bx) {
                  int& d = distances[index(bx, by, bz)];
                  d = std::min({d, std::max({std::abs(bx - x), std::abs(by - y), std::abs(bz - z)})});
                }
          }
    }
  };
  Grid fine_, coarse_;
};

// Every cell's answers (in any direction, straight along y, along x in rows of bricks) equal the straightforward
// form's, however the workers split the volume: samples on brick and layer borders, on the far faces, just below and at
// the threshold.
TEST(EmptySpaceMap, AnswersEqualTheStraightforwardForm) {
  struct Case {
    const char* name;
    int nx, ny, nz;
    float low;
  };
  const Case cases[] = {{"sides no multiple of a brick", 45, 38, 53, 150.0f},
                        {"sides of whole coarse bricks", 32, 40, 48, 150.0f},
                        {"thin slab", 67, 9, 5, -500.5f},
                        // At the ends of the sample range: nothing reaches, everything reaches.
                        {"threshold above every sample", 40, 33, 21, 32768.5f},
                        {"threshold at the lowest sample", 40, 33, 21, -32767.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Volume volume(c.nx, c.ny, c.nz, -1000);
    std::mt19937 random(11);
    // Samples at and just below the threshold, kept in the sample range.
    const int edge = static_cast<int>(std::ceil(static_cast<double>(c.low) - 1.0));
    const auto sample = [](int value) { return static_cast<int16_t>(std::clamp(value, -32768, 32767)); };
    const int16_t values[] = {149, 150, 151, 1200, sample(edge), sample(edge - 1)};
    for (int k = 0; k < 12; ++k) {
      const int x = random() % c.nx, y = random() % c.ny;
      // Half of them on a layer border of fine bricks or on the far face.
      const int z = k % 2 ? std::min(c.nz - 1, static_cast<int>(random() % (c.nz / 4 + 1)) * 4) : random() % c.nz;
      volume.at(x, y, z) = values[k % 6];
    }
    volume.at(c.nx - 1, c.ny - 1, c.nz - 1) = 1200;
    const StraightforwardAnswers expected(volume, c.low);
    for (const int workers : {1, 2, 3, 5, 8}) {
      // As many cores as workers, so each split is taken whatever the machine has.
      const lumra::EmptySpaceMap map(volume.samples.data(), c.nx, c.ny, c.nz, c.low, workers, workers);
      ASSERT_TRUE(map.formRuns());
      int differing = 0;
      for (int z = 0; z < c.nz; ++z)
        for (int y = 0; y < c.ny; ++y)
          for (int x = 0; x < c.nx; ++x) {
            for (const bool alongY : {false, true}) {
              const int answer = alongY ? map.clearStepsAlongY(x, y, z) : map.clearSteps(x, y, z);
              const int wanted = alongY ? expected.clearStepsAlongY(x, y, z) : expected.clearSteps(x, y, z);
              if (answer != wanted && ++differing <= 3)
                ADD_FAILURE() << "at " << x << "," << y << "," << z << " with " << workers << " workers"
                              << (alongY ? " along y: " : ": ") << answer << " instead of " << wanted;
            }
            // Along x in the sample's own row of bricks, and in it and the next rows on y and z.
            for (const int reach : {0, 4}) {
              const int yHigh = std::min(y + reach, c.ny - 1), zHigh = std::min(z + reach, c.nz - 1);
              const int answer = map.clearStepsAlongX(x, y, z, map.rowsAlong(y, yHigh, z, zHigh));
              const int wanted = expected.clearStepsAlongX(x, y, z, y, yHigh, z, zHigh);
              if (answer != wanted && ++differing <= 3)
                ADD_FAILURE() << "at " << x << "," << y << "," << z << " with " << workers << " workers along x, "
                              << reach << " on: " << answer << " instead of " << wanted;
            }
          }
      EXPECT_EQ(differing, 0) << "with " << workers << " workers";
    }
  }
}

TEST(EmptySpaceMap, NoWorkersOrNothingBelowPromisesNothing) {
  Volume volume(24, 24, 24, -1000);
  EXPECT_EQ(lumra::EmptySpaceMap(volume.samples.data(), 24, 24, 24, 0.0f, 0).clearSteps(10, 10, 10), -1);
  EXPECT_EQ(lumra::EmptySpaceMap(volume.samples.data(), 24, 24, 24, -1000.0f, 2).clearSteps(10, 10, 10), -1);
  EXPECT_GE(lumra::EmptySpaceMap(volume.samples.data(), 24, 24, 24, -998.0f, 2).clearSteps(10, 10, 10), 0);
}

}  // namespace
