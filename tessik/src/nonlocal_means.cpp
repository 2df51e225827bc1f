#include "nonlocal_means.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

#include "kernel_arithmetic.h"
#include "vector_clones.h"

namespace tessik {
namespace {

constexpr int kSliceSize = 512;
constexpr std::ptrdiff_t kSliceVoxels = 512 * 512;
// Output pixels 10 .. 500 in x and y; reads reach searchRadius + patchRadius further.
constexpr int kFirst = 10;
constexpr int kLast = 500;
constexpr int kSide = kLast - kFirst + 1;
constexpr int kLargestReach = 10;

constexpr int kLanes = 16;
// Sixteen floats read anywhere in a float array.
typedef float Lanes __attribute__((vector_size(kLanes * sizeof(float)), aligned(alignof(float)), may_alias));

// Patch terms min((difference / k)^2, 1) of one shift for a square of `side` x `side` positions, rows of
// the reference and the candidate 512 values apart. Equal values contribute 0 whatever k is, so k = 0
// means "any difference counts fully" instead of 0 * infinity.
TESSIK_VECTOR_CLONES
void fillPatchTerms(float* plane, int side, const int16_t* reference, const int16_t* candidate, float inverseK) {
  for (int row = 0; row < side; ++row) {
    const int16_t* referenceRow = reference + static_cast<std::ptrdiff_t>(row) * kSliceSize;
    const int16_t* candidateRow = candidate + static_cast<std::ptrdiff_t>(row) * kSliceSize;
    float* out = plane + static_cast<std::ptrdiff_t>(row) * side;
    for (int column = 0; column < side; ++column) {
      const int difference = referenceRow[column] - candidateRow[column];
      const float scaled = static_cast<float>(difference) * inverseK;
      const float squared = scaled * scaled;
      const float capped = squared < 1.0f ? squared : 1.0f;
      out[column] = difference == 0 ? 0.0f : capped;
    }
  }
}

// Weight exp(-(1/h) dist); a patch identical to the reference weighs 1 even for h = 0.
inline float patchWeight(float distance, float inverseH) {
  if (distance == 0.0f) return 1.0f;
  return std::exp(-inverseH * distance);
}

struct PatchShape {
  const float* terms;  // patchSlices planes of planeSide x planeSide terms
  int planeSide;
  int patchSlices;
  int patchRadius;
};

// One output row for one shift: every pixel's distance adds its patch terms in (slice, row, column)
// order from 0, then its weighted candidate joins its running sums. kLanes neighbouring pixels share
// each pass, one lane each, so every pixel still performs the pixel-by-pixel evaluation's operations
// in its order.
TESSIK_VECTOR_CLONES
void accumulateShiftRow(const PatchShape& shape, int outRow, int side, const int16_t* candidates, float inverseH,
                        float* sumRow, float* totalRow) {
  const std::ptrdiff_t planeSize = static_cast<std::ptrdiff_t>(shape.planeSide) * shape.planeSide;
  const int radius = shape.patchRadius;
  auto termsAt = [&](int slice, int dy, int dx) {
    return shape.terms + slice * planeSize + static_cast<std::ptrdiff_t>(outRow + radius + dy) * shape.planeSide +
           radius + dx;
  };
  // Four blocks of lanes at a time keep four independent addition chains in flight.
  constexpr int kBlocks = 4;
  auto addWeighted = [&](int first, const Lanes& distance) {
    float weight[kLanes];
    for (int lane = 0; lane < kLanes; ++lane) weight[lane] = patchWeight(distance[lane], inverseH);
    for (int lane = 0; lane < kLanes; ++lane) {
      sumRow[first + lane] = sumRow[first + lane] + static_cast<float>(candidates[first + lane]) * weight[lane];
      totalRow[first + lane] = totalRow[first + lane] + weight[lane];
    }
  };
  int column = 0;
  for (; column + kBlocks * kLanes <= side; column += kBlocks * kLanes) {
    Lanes distance[kBlocks] = {};
    for (int slice = 0; slice < shape.patchSlices; ++slice) {
      for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
          const float* source = termsAt(slice, dy, dx) + column;
          for (int block = 0; block < kBlocks; ++block) {
            distance[block] = distance[block] + *reinterpret_cast<const Lanes*>(source + block * kLanes);
          }
        }
      }
    }
    for (int block = 0; block < kBlocks; ++block) addWeighted(column + block * kLanes, distance[block]);
  }
  for (; column + kLanes <= side; column += kLanes) {
    Lanes distance = {};
    for (int slice = 0; slice < shape.patchSlices; ++slice) {
      for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
          distance = distance + *reinterpret_cast<const Lanes*>(termsAt(slice, dy, dx) + column);
        }
      }
    }
    addWeighted(column, distance);
  }
  for (; column < side; ++column) {
    float distance = 0.0f;
    for (int slice = 0; slice < shape.patchSlices; ++slice) {
      for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) distance = distance + termsAt(slice, dy, dx)[column];
      }
    }
    const float weight = patchWeight(distance, inverseH);
    sumRow[column] = sumRow[column] + static_cast<float>(candidates[column]) * weight;
    totalRow[column] = totalRow[column] + weight;
  }
}

// Candidates are visited one shift at a time (slice, then row, then column) and every output pixel
// keeps its own running sums, so each pixel adds its candidates, and each distance its patch terms, in
// the same order as a pixel-by-pixel evaluation: the results are identical, but the patch differences of
// a shift are computed once for all the pixels whose patches share them.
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
  const PatchShape shape{terms.data(), planeSide, patchSlices, patchRadius};

  auto at = [volume](int x, int y, int slice) {
    return volume + slice * kSliceVoxels + static_cast<std::ptrdiff_t>(y) * kSliceSize + x;
  };

  for (int shiftZ = -searchDepth; shiftZ <= searchDepth; ++shiftZ) {
    for (int shiftY = -searchRadius; shiftY <= searchRadius; ++shiftY) {
      for (int shiftX = -searchRadius; shiftX <= searchRadius; ++shiftX) {
        // Patch terms of this shift for every position a patch of the processed square touches.
        for (int dz = -patchDepth; dz <= patchDepth; ++dz) {
          fillPatchTerms(&terms[static_cast<std::size_t>(dz + patchDepth) * planeSide * planeSide], planeSide,
                         at(planeFirst, planeFirst, z + dz),
                         at(planeFirst + shiftX, planeFirst + shiftY, z + shiftZ + dz), inverseK);
        }
        for (int outRow = 0; outRow < kSide; ++outRow) {
          accumulateShiftRow(shape, outRow, kSide, at(kFirst + shiftX, kFirst + outRow + shiftY, z + shiftZ), inverseH,
                             &sum[static_cast<std::size_t>(outRow) * kSide],
                             &total[static_cast<std::size_t>(outRow) * kSide]);
        }
      }
    }
  }
  for (int outRow = 0; outRow < kSide; ++outRow) {
    for (int column = 0; column < kSide; ++column) {
      const std::size_t index = static_cast<std::size_t>(outRow) * kSide + column;
      dstSlice[static_cast<std::ptrdiff_t>(kFirst + outRow) * kSliceSize + kFirst + column] =
          arithmetic::store16(arithmetic::roundAwayFromZero(sum[index] / total[index]));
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
