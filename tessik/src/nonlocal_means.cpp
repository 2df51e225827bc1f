#include "nonlocal_means.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

#include "kernel_arithmetic.h"
#include "vector_clones.h"
#include "vector_exp.h"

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

// Patch terms min((difference / k)^2, 1) of one shift for `height` rows of `width` positions, rows of the
// reference and the candidate 512 values apart. Equal values contribute 0 whatever k is, so k = 0 means
// "any difference counts fully" instead of 0 * infinity.
TESSIK_VECTOR_CLONES
void fillPatchTerms(float* plane, int width, int height, const int16_t* reference, const int16_t* candidate,
                    float inverseK) {
  for (int row = 0; row < height; ++row) {
    const int16_t* referenceRow = reference + static_cast<std::ptrdiff_t>(row) * kSliceSize;
    const int16_t* candidateRow = candidate + static_cast<std::ptrdiff_t>(row) * kSliceSize;
    float* out = plane + static_cast<std::ptrdiff_t>(row) * width;
    for (int column = 0; column < width; ++column) {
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

// Replaces `count` patch distances by their weights.
TESSIK_LEVEL("default")
void weighDistances(float* values, int count, float inverseH) {
  for (int i = 0; i < count; ++i) values[i] = patchWeight(values[i], inverseH);
}

#ifdef TESSIK_HAS_LEVELS

// Sixteen weights at a time through the vector form of the library's exp.
TESSIK_LEVEL("arch=x86-64-v4")
void weighDistances(float* values, int count, float inverseH) {
  vector_exp::Constants constants;
  vector_exp::load(constants);
  const __m512 factor = _mm512_set1_ps(-inverseH);
  for (int i = 0; i < count; i += 16) {
    // The last pass covers the remaining lanes only.
    const __mmask16 present =
        count - i >= 16 ? static_cast<__mmask16>(0xFFFF) : static_cast<__mmask16>((1u << (count - i)) - 1u);
    const __m512 distance = _mm512_maskz_loadu_ps(present, values + i);
    const __m512 x = _mm512_mul_ps(factor, distance);
    const __mmask16 fast = vector_exp::mainPath(x);
    __m512 weight = vector_exp::exponent(x, constants);
    weight =
        _mm512_mask_mov_ps(weight, _mm512_cmp_ps_mask(distance, _mm512_setzero_ps(), _CMP_EQ_OQ), _mm512_set1_ps(1.0f));
    _mm512_mask_storeu_ps(values + i, present, weight);
    const __mmask16 slow = present & static_cast<__mmask16>(~fast);
    if (slow != 0) {
      float lanes[16];
      _mm512_storeu_ps(lanes, distance);
      for (int lane = 0; lane < 16; ++lane) {
        if ((slow >> lane) & 1) values[i + lane] = patchWeight(lanes[lane], inverseH);
      }
    }
  }
}

#endif

// Patch terms of one shift: patchSlices planes of width x height, a patch centre at plane position
// (column + patchRadius, row + patchRadius).
struct PatchTerms {
  const float* terms;
  int width;
  int height;
  int patchSlices;
  int patchRadius;
};

// Weights of `count` neighbouring patch centres of one row: every distance adds its patch terms in
// (slice, row, column) order from 0, as a pixel-by-pixel evaluation does. kLanes pixels share each pass,
// one lane each, and four blocks of lanes at a time keep four independent addition chains in flight.
TESSIK_VECTOR_CLONES
void computeWeightsRow(const PatchTerms& shape, int row, int count, float inverseH, float* weights) {
  const std::ptrdiff_t planeSize = static_cast<std::ptrdiff_t>(shape.width) * shape.height;
  const int radius = shape.patchRadius;
  auto termsAt = [&](int slice, int dy, int dx) {
    return shape.terms + slice * planeSize + static_cast<std::ptrdiff_t>(row + radius + dy) * shape.width + radius + dx;
  };
  auto storeWeights = [&](int first, const Lanes& distance) { *reinterpret_cast<Lanes*>(weights + first) = distance; };
  constexpr int kBlocks = 4;
  int column = 0;
  for (; column + kBlocks * kLanes <= count; column += kBlocks * kLanes) {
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
    for (int block = 0; block < kBlocks; ++block) storeWeights(column + block * kLanes, distance[block]);
  }
  for (; column + kLanes <= count; column += kLanes) {
    Lanes distance = {};
    for (int slice = 0; slice < shape.patchSlices; ++slice) {
      for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
          distance = distance + *reinterpret_cast<const Lanes*>(termsAt(slice, dy, dx) + column);
        }
      }
    }
    storeWeights(column, distance);
  }
  for (; column < count; ++column) {
    float distance = 0.0f;
    for (int slice = 0; slice < shape.patchSlices; ++slice) {
      for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) distance = distance + termsAt(slice, dy, dx)[column];
      }
    }
    weights[column] = distance;
  }
  weighDistances(weights, count, inverseH);
}

// One candidate joins the running sums of `count` neighbouring output pixels.
TESSIK_VECTOR_CLONES
void addCandidates(const float* weights, const int16_t* candidates, int count, float* sum, float* total) {
  for (int column = 0; column < count; ++column) {
    sum[column] = sum[column] + static_cast<float>(candidates[column]) * weights[column];
    total[column] = total[column] + weights[column];
  }
}

void storeResults(const std::vector<float>& sum, const std::vector<float>& total, int firstRow, int rows,
                  int16_t* dstSlice) {
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < kSide; ++column) {
      const std::size_t index = static_cast<std::size_t>(row) * kSide + column;
      dstSlice[static_cast<std::ptrdiff_t>(firstRow + row) * kSliceSize + kFirst + column] =
          arithmetic::store16(arithmetic::roundAwayFromZero(sum[index] / total[index]));
    }
  }
}

// Candidates are visited one shift at a time (slice, then row, then column) and every output pixel
// keeps its own running sums, so each pixel adds its candidates, and each distance its patch terms, in
// the same order as a pixel-by-pixel evaluation: the results are identical, but the patch differences of
// a shift are computed once for all the pixels whose patches share them.
void nonLocalMeansVolume(const int16_t* volume, int16_t* dstSlice, int z, int searchRadius, int patchRadius, float h,
                         float k) {
  const float inverseH = 1.0f / h;
  const float inverseK = 1.0f / k;
  const int planeFirst = kFirst - patchRadius;
  const int planeSide = kSide + 2 * patchRadius;
  const int patchSlices = 2 * patchRadius + 1;

  std::vector<float> sum(static_cast<std::size_t>(kSide) * kSide, 0.0f);
  std::vector<float> total(sum.size(), 0.0f);
  std::vector<float> terms(static_cast<std::size_t>(patchSlices) * planeSide * planeSide);
  std::vector<float> weights(kSide);
  const PatchTerms shape{terms.data(), planeSide, planeSide, patchSlices, patchRadius};

  auto at = [volume](int x, int y, int slice) {
    return volume + slice * kSliceVoxels + static_cast<std::ptrdiff_t>(y) * kSliceSize + x;
  };

  for (int shiftZ = -searchRadius; shiftZ <= searchRadius; ++shiftZ) {
    for (int shiftY = -searchRadius; shiftY <= searchRadius; ++shiftY) {
      for (int shiftX = -searchRadius; shiftX <= searchRadius; ++shiftX) {
        for (int dz = -patchRadius; dz <= patchRadius; ++dz) {
          fillPatchTerms(&terms[static_cast<std::size_t>(dz + patchRadius) * planeSide * planeSide], planeSide,
                         planeSide, at(planeFirst, planeFirst, z + dz),
                         at(planeFirst + shiftX, planeFirst + shiftY, z + shiftZ + dz), inverseK);
        }
        for (int outRow = 0; outRow < kSide; ++outRow) {
          computeWeightsRow(shape, outRow, kSide, inverseH, weights.data());
          addCandidates(weights.data(), at(kFirst + shiftX, kFirst + outRow + shiftY, z + shiftZ), kSide,
                        &sum[static_cast<std::size_t>(outRow) * kSide],
                        &total[static_cast<std::size_t>(outRow) * kSide]);
        }
      }
    }
  }
  storeResults(sum, total, kFirst, kSide, dstSlice);
}

// The 2-D filter also uses the symmetry of the patch distance: the terms of pixel p against candidate
// p + s are those of p + s against p with every difference negated, and a negated difference squares to
// the same float, so weight(p + s, -s) = weight(p, s) bit for bit. The weights of each shift of the first
// half (and of the centre) are kept for the band of rows being processed, widened to the pixels whose
// mirror shift needs them, and the second half only reads them. Each pixel still adds its candidates in
// shift order.
constexpr int kBandRows = 32;

void nonLocalMeansSliceBands(const int16_t* src, int16_t* dstSlice, int searchRadius, int patchRadius, float h,
                             float k) {
  const float inverseH = 1.0f / h;
  const float inverseK = 1.0f / k;
  const int searchSide = 2 * searchRadius + 1;
  const int centreShift = searchRadius * searchSide + searchRadius;  // shifts are numbered row by row
  const int keptWidth = kSide + 2 * searchRadius;                    // columns kFirst - S .. kLast + S
  const int keptRows = kBandRows + searchRadius;
  const std::size_t keptPlane = static_cast<std::size_t>(keptWidth) * keptRows;

  std::vector<float> kept(keptPlane * (centreShift + 1));
  std::vector<float> terms(static_cast<std::size_t>(keptWidth + 2 * patchRadius) * (keptRows + 2 * patchRadius));
  std::vector<float> sum(static_cast<std::size_t>(kBandRows) * kSide);
  std::vector<float> total(sum.size());

  auto at = [src](int x, int y) { return src + static_cast<std::ptrdiff_t>(y) * kSliceSize + x; };

  for (int bandFirst = kFirst; bandFirst <= kLast; bandFirst += kBandRows) {
    const int bandRows = std::min(kBandRows, kLast - bandFirst + 1);
    std::fill(sum.begin(), sum.end(), 0.0f);
    std::fill(total.begin(), total.end(), 0.0f);
    for (int shiftY = -searchRadius; shiftY <= searchRadius; ++shiftY) {
      for (int shiftX = -searchRadius; shiftX <= searchRadius; ++shiftX) {
        const int shift = (shiftY + searchRadius) * searchSide + shiftX + searchRadius;
        const float* keptWeights = nullptr;  // plane of the shift itself or of its mirror
        int keptRow = 0, keptColumn = 0;     // where output pixel (kFirst, bandFirst) finds its weight
        if (shift <= centreShift) {
          // Rows of the band and, below them, the -shiftY rows the mirror shift reads; columns of the
          // square widened by the -shiftX the mirror reads.
          const int rows = bandRows + (shift == centreShift ? 0 : -shiftY);
          const int firstColumn = kFirst + std::min(0, -shiftX);
          const int columns = kLast + std::max(0, -shiftX) - firstColumn + 1;
          const PatchTerms shape{terms.data(), columns + 2 * patchRadius, rows + 2 * patchRadius, 1, patchRadius};
          fillPatchTerms(terms.data(), shape.width, shape.height,
                         at(firstColumn - patchRadius, bandFirst - patchRadius),
                         at(firstColumn - patchRadius + shiftX, bandFirst - patchRadius + shiftY), inverseK);
          float* plane = &kept[keptPlane * shift];
          for (int row = 0; row < rows; ++row) {
            computeWeightsRow(
                shape, row, columns, inverseH,
                plane + static_cast<std::ptrdiff_t>(row) * keptWidth + (firstColumn - (kFirst - searchRadius)));
          }
          keptWeights = plane;
          keptRow = 0;
          keptColumn = searchRadius;
        } else {
          // weight(q, s) = weight(q + s, -s), kept with the mirror shift.
          keptWeights = &kept[keptPlane * (2 * centreShift - shift)];
          keptRow = shiftY;
          keptColumn = searchRadius + shiftX;
        }
        for (int row = 0; row < bandRows; ++row) {
          addCandidates(keptWeights + static_cast<std::ptrdiff_t>(keptRow + row) * keptWidth + keptColumn,
                        at(kFirst + shiftX, bandFirst + row + shiftY), kSide,
                        &sum[static_cast<std::size_t>(row) * kSide], &total[static_cast<std::size_t>(row) * kSide]);
        }
      }
    }
    storeResults(sum, total, bandFirst, bandRows, dstSlice);
  }
}

}  // namespace

void nonLocalMeansSlice(const int16_t* src, int16_t* dst, int searchRadius, int patchRadius, float h, float k) {
  // Windows reaching past the slice (search + patch radius over 10) or negative radii are refused.
  if (searchRadius < 0 || patchRadius < 0 || searchRadius + patchRadius > kLargestReach) return;
  try {
    nonLocalMeansSliceBands(src, dst, searchRadius, patchRadius, h, k);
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
    nonLocalMeansVolume(srcVolume, dstSlice, z, searchRadius, patchRadius, h, k);
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace tessik
