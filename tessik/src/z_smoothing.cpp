/*
 * Replaces each voxel by a weighted mean of the voxels at the same place in neighbouring slices.
 * The weights are computed once, then each output slice is summed in a float buffer, scaled and
 * stored. Source slices are read again for later outputs, so with a > 0 the two volumes must not
 * overlap.
 */
#include "z_smoothing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

#include "kernel_arithmetic.h"

namespace tessik {

void smoothAlongZ(int16_t* dstVolume, const int16_t* srcVolume, int a, int nz) {
  constexpr std::ptrdiff_t kSliceVoxels = 512 * 512;
  // Windows past a million slices are refused: their index arithmetic would overflow.
  if (a < 0 || a > (1 << 20) || nz <= 0) return;
  // All three vectors are allocated before the first store, so running out of memory leaves
  // dstVolume untouched.
  try {
    const float sigmaSquared = std::pow(0.6f * static_cast<float>(a), 2.0f);
    std::vector<float> weight(2 * static_cast<std::size_t>(a) + 1);
    float sum = 0.0f;
    for (int k = 0; k <= 2 * a; ++k) {
      weight[k] = arithmetic::gaussianWeight(static_cast<float>(k - a) * static_cast<float>(k - a), sigmaSquared);
      sum = sum + weight[k];
    }
    // Dividing by the sum of the weights keeps the level of a uniform region.
    const float scale = 1.0f / sum;
    std::vector<const int16_t*> slices(weight.size());
    std::vector<float> accumulator(kSliceVoxels);
    for (int z = 0; z < nz; ++z) {
      for (int k = 0; k <= 2 * a; ++k) {
        int source = z - a + k;
        // With a = 2 and z = 0 the sources -2 .. 2 become 0, 0, 0, 1, 2.
        source = source < 0 ? 0 : (source > nz - 1 ? nz - 1 : source);
        slices[k] = srcVolume + source * kSliceVoxels;
      }
      // Sums run over k in order for every voxel; a whole slice at a time keeps the reads sequential.
      std::fill(accumulator.begin(), accumulator.end(), 0.0f);
      for (int k = 0; k <= 2 * a; ++k) {
        const int16_t* in = slices[k];
        const float w = weight[k];
        for (std::ptrdiff_t i = 0; i < kSliceVoxels; ++i)
          accumulator[i] = accumulator[i] + static_cast<float>(in[i]) * w;
      }
      int16_t* out = dstVolume + z * kSliceVoxels;
      for (std::ptrdiff_t i = 0; i < kSliceVoxels; ++i) {
        out[i] = arithmetic::store16(arithmetic::truncate(scale * accumulator[i]));
      }
    }
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace tessik
