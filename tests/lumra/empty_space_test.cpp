// The brick map that lets rays leap over samples below the opacity threshold.
#include "empty_space.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>

#include "render_fixtures.h"

namespace {

using lumra_test::Volume;

// Largest corner of the cell with corner (x, y, z).
int cellMax(Volume& volume, int x, int y, int z) {
  int m = INT16_MIN;
  for (int dz = 0; dz < 2; ++dz)
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 2; ++dx) m = std::max<int>(m, volume.at(x + dx, y + dy, z + dz));
  return m;
}

// Whatever the map promises must hold: every cell within the promised reach is below low.
TEST(EmptySpaceMap, PromisesOnlyCellsBelowLow) {
  Volume volume(40, 36, 44, -1000);
  volume.box(5, 6, 30, 31, 8, 8, 500);
  volume.box(33, 33, 3, 3, 40, 42, 151);
  volume.at(20, 18, 22) = 149;         // just below low: counts as empty only with the one-unit reserve
  volume.box(0, 39, 0, 0, 0, 0, 900);  // along an edge of the volume
  volume.at(16, 24, 32) = 400;         // first sample of a brick on every axis
  const float low = 150.0f;
  for (const int workers : {1, 3, 8}) {
    const lumra::EmptySpaceMap map(volume.samples.data(), volume.nx, volume.ny, volume.nz, low, workers);
    std::mt19937 random(5);
    int promises = 0, leaps = 0;
    for (int trial = 0; trial < 600; ++trial) {
      const int x = random() % (volume.nx - 1), y = random() % (volume.ny - 1), z = random() % (volume.nz - 1);
      const int reach = map.clearSteps(x, y, z);
      if (reach < 0) continue;
      ++promises;
      leaps += reach > 0;
      const int r = reach + 1;
      for (int cz = std::max(0, z - r); cz <= std::min(volume.nz - 2, z + r); ++cz)
        for (int cy = std::max(0, y - r); cy <= std::min(volume.ny - 2, y + r); ++cy)
          for (int cx = std::max(0, x - r); cx <= std::min(volume.nx - 2, x + r); ++cx)
            ASSERT_LT(cellMax(volume, cx, cy, cz), low) << "from " << x << "," << y << "," << z << " reach " << reach;
    }
    EXPECT_GT(promises, 300);
    EXPECT_GT(leaps, 50);
    // Cells touching a sample at or above low are never promised.
    EXPECT_EQ(map.clearSteps(5, 30, 8), -1);
    EXPECT_EQ(map.clearSteps(4, 29, 7), -1);
    EXPECT_EQ(map.clearSteps(32, 2, 39), -1);
    EXPECT_EQ(map.clearSteps(15, 23, 31), -1);  // its cell starts in the bricks before
  }
}

TEST(EmptySpaceMap, NoWorkersOrNothingBelowPromisesNothing) {
  Volume volume(24, 24, 24, -1000);
  EXPECT_EQ(lumra::EmptySpaceMap(volume.samples.data(), 24, 24, 24, 0.0f, 0).clearSteps(10, 10, 10), -1);
  EXPECT_EQ(lumra::EmptySpaceMap(volume.samples.data(), 24, 24, 24, -1000.0f, 2).clearSteps(10, 10, 10), -1);
  EXPECT_GE(lumra::EmptySpaceMap(volume.samples.data(), 24, 24, 24, -998.0f, 2).clearSteps(10, 10, 10), 0);
}

}  // namespace
