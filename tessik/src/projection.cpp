#include "projection.h"

#include <cmath>
#include <cstddef>

#include "kernel_arithmetic.h"

namespace tessik {
namespace {

constexpr int kSliceSize = 512;
constexpr int kBigSize = 2048;

}  // namespace

void forwardProjectSlice(float* sinogram, const int16_t* slice, int viewCount, int view) {
  // A negative view would address memory before the sinogram.
  if (view < 0) return;
  const float theta = static_cast<float>(view) * (3.141592f / static_cast<float>(viewCount));
  const float s = std::sin(theta);
  const float c = std::cos(theta);
  float* row = sinogram + static_cast<std::ptrdiff_t>(view) * kSinogramRowFloats;
  for (int j = 0; j < kSinogramRowFloats; ++j) row[j] = 0.0f;
  // Rays are centred on the slice: with the offset 256 the slice centre projects onto bin 256, the
  // middle of the 512 bins written, and every ray crosses the slice. The detector centre 1024 of the
  // back projector would put every sample outside the slice and leave the row empty.
  constexpr float kCentre = 256.0f;
  for (int i = 0; i < kSliceSize; ++i) {
    const float y = static_cast<float>(i - 256);
    for (int j = 0; j < kSliceSize; ++j) {
      const float x = static_cast<float>(j - 256);
      const float u = x * c - y * s + kCentre;
      const float v = x * s + y * c + kCentre;
      const float column = std::floor(u);
      const float line = std::floor(v);
      if (!(column >= 0.0f && column <= 510.0f && line >= 0.0f && line <= 510.0f)) continue;
      const float fu = u - column;
      const float fv = v - line;
      const int16_t* top = slice + static_cast<std::ptrdiff_t>(line) * kSliceSize + static_cast<int>(column);
      const int16_t* bottom = top + kSliceSize;
      const float upper = static_cast<float>(top[0]) * (1.0f - fu) + static_cast<float>(top[1]) * fu;
      const float lower = static_cast<float>(bottom[0]) * (1.0f - fu) + static_cast<float>(bottom[1]) * fu;
      row[j] = row[j] + 0.1f * (upper * (1.0f - fv) + lower * fv);
    }
  }
}

void forwardProjectBigImage(float* proj, const int16_t* image, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  for (int i = 0; i < 512; ++i) {
    const float g = static_cast<float>((i - 256) * 4);
    for (int j = 0; j < 1024; ++j) {
      const float h = static_cast<float>((j - 512) * 2);
      const int column = arithmetic::truncate(h * c - g * s + 1024.0f + 0.5f);
      const int row = arithmetic::truncate(h * s + g * c + 1024.0f + 0.5f);
      if (column < 0 || column >= kBigSize || row < 0 || row >= kBigSize) continue;
      proj[512 + j] =
          proj[512 + j] + 0.1f * static_cast<float>(image[static_cast<std::ptrdiff_t>(row) * kBigSize + column]);
    }
  }
}

void backProject(float* image, const float* proj, float angle, float weight) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  for (int i = 0; i < kSliceSize; ++i) {
    const float y = static_cast<float>(i - 256);
    for (int j = 0; j < kSliceSize; ++j) {
      const float x = static_cast<float>(j - 256);
      const float t = (x * c + y * s) * 2.0f + 1024.0f;
      const float k = std::floor(t);
      // Only a non-finite angle can reach outside the detector; such samples add nothing.
      if (!(k >= 0.0f && k <= static_cast<float>(kSinogramRowFloats - 2))) continue;
      const float f = t - k;
      const int bin = static_cast<int>(k);
      float& pixel = image[static_cast<std::ptrdiff_t>(i) * kSliceSize + j];
      pixel = pixel + ((1.0f - f) * proj[bin] + f * proj[bin + 1]) * weight;
    }
  }
}

}  // namespace tessik
