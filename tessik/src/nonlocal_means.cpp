#include "nonlocal_means.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

#include "kernel_arithmetic.h"

namespace tessik {
namespace {

constexpr int kSliceSize = 512;
constexpr std::ptrdiff_t kSliceVoxels = 512 * 512;
// Output pixels 10 .. 500 in x and y; reads reach searchRadius + patchRadius further.
constexpr int kFirst = 10;
constexpr int kLast = 500;
constexpr int kSide = kLast - kFirst + 1;
constexpr int kLargestReach = 10;

// min((difference / k)^2, 1). Equal values contribute 0 whatever k is, so k = 0 means "any difference
// counts fully" instead of 0 * infinity.
inline float patchTerm(int difference, float inverseK) {
  if (difference == 0) return 0.0f;
  const float scaled = static_cast<float>(difference) * inverseK;
  const float squared = scaled * scaled;
  return squared < 1.0f ? squared : 1.0f;
}

// Weight exp(-(1/h) dist); a patch identical to the reference weighs 1 even for h = 0.
inline float patchWeight(float distance, float inverseH) {
  if (distance == 0.0f) return 1.0f;
  return std::exp(-inverseH * distance);
}

// Candidates are visited one at a time (slice, then row, then column) and every output pixel keeps
// its own running sums, so each pixel adds its candidates, and each distance its patch terms, in the
// same order as a pixel-by-pixel evaluation: the results are identical, but the patch differences of a
// candidate shift are computed once and the distance sums run along rows.
void nonLocalMeans(const int16_t* volume, int16_t* dstSlice, int z, int searchRadius, int searchDepth, int patchRadius,
                   int patchDepth, float h, float k) {
  const float inverseH = 1.0f / h;
  const float inverseK = 1.0f / k;
  const int planeFirst = kFirst - patchRadius;
  const int planeSide = kSide + 2 * patchRadius;
  const int patchSlices = 2 * patchDepth + 1;

  std::vector<float> sum(static_cast<std::size_t>(kSide) * kSide, 0.0f);
  std::vector<float> total(sum.size(), 0.0f);
  std::vector<float> terms(static_cast<std::size_t>(patchSlices) * planeSide * planeSide);
  std::vector<float> distance(kSide);

  auto voxel = [volume](int x, int y, int slice) {
    return volume[slice * kSliceVoxels + static_cast<std::ptrdiff_t>(y) * kSliceSize + x];
  };

  for (int shiftZ = -searchDepth; shiftZ <= searchDepth; ++shiftZ) {
    for (int shiftY = -searchRadius; shiftY <= searchRadius; ++shiftY) {
      for (int shiftX = -searchRadius; shiftX <= searchRadius; ++shiftX) {
        // Patch terms of this shift for every position a patch of the processed square touches.
        for (int dz = -patchDepth; dz <= patchDepth; ++dz) {
          float* plane = &terms[static_cast<std::size_t>(dz + patchDepth) * planeSide * planeSide];
          for (int row = 0; row < planeSide; ++row) {
            const int y = planeFirst + row;
            for (int column = 0; column < planeSide; ++column) {
              const int x = planeFirst + column;
              plane[row * planeSide + column] =
                  patchTerm(voxel(x, y, z + dz) - voxel(x + shiftX, y + shiftY, z + shiftZ + dz), inverseK);
            }
          }
        }
        for (int outRow = 0; outRow < kSide; ++outRow) {
          const int y = kFirst + outRow;
          std::fill(distance.begin(), distance.end(), 0.0f);
          for (int dz = -patchDepth; dz <= patchDepth; ++dz) {
            const float* plane = &terms[static_cast<std::size_t>(dz + patchDepth) * planeSide * planeSide];
            for (int dy = -patchRadius; dy <= patchRadius; ++dy) {
              for (int dx = -patchRadius; dx <= patchRadius; ++dx) {
                const float* source = plane + (outRow + patchRadius + dy) * planeSide + patchRadius + dx;
                float* target = distance.data();
                for (int column = 0; column < kSide; ++column) target[column] = target[column] + source[column];
              }
            }
          }
          float* sumRow = &sum[static_cast<std::size_t>(outRow) * kSide];
          float* totalRow = &total[static_cast<std::size_t>(outRow) * kSide];
          for (int column = 0; column < kSide; ++column) {
            const int x = kFirst + column;
            const float w = patchWeight(distance[column], inverseH);
            sumRow[column] = sumRow[column] + static_cast<float>(voxel(x + shiftX, y + shiftY, z + shiftZ)) * w;
            totalRow[column] = totalRow[column] + w;
          }
        }
      }
    }
  }
  for (int outRow = 0; outRow < kSide; ++outRow) {
    for (int column = 0; column < kSide; ++column) {
      const std::size_t at = static_cast<std::size_t>(outRow) * kSide + column;
      dstSlice[static_cast<std::ptrdiff_t>(kFirst + outRow) * kSliceSize + kFirst + column] =
          arithmetic::store16(arithmetic::roundAwayFromZero(sum[at] / total[at]));
    }
  }
}

}  // namespace

void nonLocalMeansSlice(const int16_t* src, int16_t* dst, int searchRadius, int patchRadius, float h, float k) {
  // Windows reaching past the slice (search + patch radius over 10) or negative radii are refused.
  if (searchRadius < 0 || patchRadius < 0 || searchRadius + patchRadius > kLargestReach) return;
  try {
    nonLocalMeans(src, dst, 0, searchRadius, 0, patchRadius, 0, h, k);
  } catch (const std::bad_alloc&) {
  }
}

void nonLocalMeansVolumeSlice(const int16_t* srcVolume, int16_t* dstSlice, int searchRadius, int patchRadius, float h,
                              float k, int z) {
  // As for a slice, and no slice below 0 may be read; the depth is not passed, so slices above
  // z + searchRadius + patchRadius are the caller's to provide.
  if (searchRadius < 0 || patchRadius < 0 || searchRadius + patchRadius > kLargestReach ||
      z - searchRadius - patchRadius < 0) {
    return;
  }
  try {
    nonLocalMeans(srcVolume, dstSlice, z, searchRadius, searchRadius, patchRadius, patchRadius, h, k);
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace tessik
