#pragma once
// Bounds of the volume's values per brick, for rays that keep the greatest or least value they meet.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>

#include "kestrave/worker_fan_out.h"
#include "view_rotation.h"

namespace lumra {

// Greatest and least sample of every brick of 8^3 blend cells, the far neighbours included, so no blend inside
// a brick leaves [least, greatest] by more than its few roundings. A ray of a maximum projection passes over
// the cells of a brick whose greatest sample its best value already reaches (the minimum likewise): such a cell
// could raise the best only when the best lies within those roundings above the bound, a whole number, and both
// then round to that bound.
class BrickBounds {
 public:
  static constexpr int kShift = 3;
  static constexpr int kSide = 1 << kShift;

  // False when the memory is not available; the caller then reads every sample.
  bool build(const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, int workers) {
    if (nx < 2 || ny < 2 || nz < 2) return false;
    bricksX_ = ((nx - 2) >> kShift) + 1;
    bricksY_ = ((ny - 2) >> kShift) + 1;
    bricksZ_ = ((nz - 2) >> kShift) + 1;
    const size_t count = static_cast<size_t>(bricksX_) * bricksY_ * bricksZ_;
    // One more than the bricks: lanes read each bound as the low half of a 32-bit word.
    greatest_.reset(new (std::nothrow) int16_t[count + 1]);
    least_.reset(new (std::nothrow) int16_t[count + 1]);
    if (!greatest_ || !least_) return false;
    greatest_[count] = least_[count] = 0;
    kestrave::fanOutChunks(workers, bricksZ_, 1, [&](int begin, int end) {
      for (int bz = begin; bz < end; ++bz) boundSlab(volume, nx, ny, nz, bz);
    });
    return true;
  }

  size_t brickOf(const Point3& p) const {
    const int bx = static_cast<int>(p.x) >> kShift, by = static_cast<int>(p.y) >> kShift,
              bz = static_cast<int>(p.z) >> kShift;
    return static_cast<size_t>(bx) + static_cast<size_t>(bricksX_) * (by + static_cast<size_t>(bricksY_) * bz);
  }
  float greatest(size_t brick) const { return greatest_[brick]; }
  float least(size_t brick) const { return least_[brick]; }
  // The bounds of brick (bx, by, bz) at bx + bricksX() * (by + bricksY() * bz), followed by one spare element.
  const int16_t* greatestBounds() const { return greatest_.get(); }
  const int16_t* leastBounds() const { return least_.get(); }
  int bricksX() const { return bricksX_; }
  int bricksY() const { return bricksY_; }

 private:
  // Bricks of one layer bz: samples z in [8 bz, 8 bz + 8] within the volume, likewise along y and x.
  void boundSlab(const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, int bz) {
    int16_t* greatest = greatest_.get() + static_cast<size_t>(bz) * bricksX_ * bricksY_;
    int16_t* least = least_.get() + static_cast<size_t>(bz) * bricksX_ * bricksY_;
    std::fill(greatest, greatest + static_cast<size_t>(bricksX_) * bricksY_, std::numeric_limits<int16_t>::min());
    std::fill(least, least + static_cast<size_t>(bricksX_) * bricksY_, std::numeric_limits<int16_t>::max());
    const int zEnd = std::min(bz * kSide + kSide, nz - 1);
    for (int z = bz * kSide; z <= zEnd; ++z)
      for (int y = 0; y < ny; ++y) {
        const int16_t* row = volume + static_cast<ptrdiff_t>(nx) * (y + static_cast<ptrdiff_t>(ny) * z);
        // Sample row y belongs to brick y / 8, and also to the brick before when it starts one.
        const int byFirst = (y % kSide == 0 && y > 0) ? y / kSide - 1 : y / kSide;
        const int byLast = std::min(y / kSide, bricksY_ - 1);
        for (int bx = 0; bx < bricksX_; ++bx) {
          const int xEnd = std::min(bx * kSide + kSide, nx - 1);
          int16_t high = row[bx * kSide], low = high;
          for (int x = bx * kSide + 1; x <= xEnd; ++x) {
            high = std::max(high, row[x]);
            low = std::min(low, row[x]);
          }
          for (int by = byFirst; by <= byLast; ++by) {
            const size_t brick = static_cast<size_t>(by) * bricksX_ + bx;
            greatest[brick] = std::max(greatest[brick], high);
            least[brick] = std::min(least[brick], low);
          }
        }
      }
  }

  int bricksX_ = 0, bricksY_ = 0, bricksZ_ = 0;
  std::unique_ptr<int16_t[]> greatest_, least_;
};

}  // namespace lumra
