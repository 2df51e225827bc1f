/*
 * Computes one weight per table element from its distance to zero frequency, by formula or by
 * looking it up in a curve. Both fillers fold each index to a magnitude, scale it by 1 / (512
 * pixel) and write row by row, so zero frequency sits at element 0 and not in the centre.
 */
#include "transfer_function.h"

#include <cmath>
#include <cstddef>

#include "kernel_arithmetic.h"

namespace tessik {
namespace {

// Index i stands for frequency i up to 256 and for 512 - i above.
inline float foldedFrequency(int index) {
  return static_cast<float>(index <= kTransferSide / 2 ? index : kTransferSide - index);
}

inline float radialFrequency(int x, int y, float step) {
  const float fx = foldedFrequency(x) * step;
  const float fy = foldedFrequency(y) * step;
  return std::sqrt(fx * fx + fy * fy);
}

}  // namespace

void fillAnalyticTransfer(float* tf, float pixel, float f0, float p, int type) {
  if (type != 0 && type != 1 && type != 3) {
    for (int i = 0; i < kTransferFloats; ++i) tf[i] = 1.0f;
    return;
  }
  // Chosen so that (r e)^p equals -ln 0.1 at r = f0, which makes exp(-exponent) exactly the 0.1
  // point there, whatever p is.
  const float e = std::pow(-std::log(0.1f), 1.0f / p) / f0;
  const float step = 1.0f / (pixel * 512.0f);
  for (int y = 0; y < kTransferSide; ++y) {
    for (int x = 0; x < kTransferSide; ++x) {
      const float r = radialFrequency(x, y, step);
      float weight;
      if (type == 1) {
        weight = 1.0f / (std::pow(r / f0, p) + 1.0f);
      } else {
        const float exponent = p == 2.0f ? r * r * e * e : std::pow(r * e, p);
        weight = type == 0 ? std::exp(-exponent) : 1.0f - std::exp(-exponent);
      }
      tf[static_cast<std::ptrdiff_t>(y) * kTransferSide + x] = weight;
    }
  }
}

void fillTransferFromCurve(float* tf, float pixel, const float* curve) {
  const float step = 1.0f / (pixel * 512.0f);
  if (!std::isfinite(step)) return;
  for (int y = 0; y < kTransferSide; ++y) {
    for (int x = 0; x < kTransferSide; ++x) {
      const float s = radialFrequency(x, y, step) * 100.0f;
      // The curve must reach the table's corner plus one sample: with pixel 0.5 the corner gives s
      // = 141.4, so curve[142] is read.
      const int i = arithmetic::truncate(s);
      const float t = s - static_cast<float>(i);
      tf[static_cast<std::ptrdiff_t>(y) * kTransferSide + x] = (1.0f - t) * curve[i] + t * curve[i + 1];
    }
  }
}

}  // namespace tessik
