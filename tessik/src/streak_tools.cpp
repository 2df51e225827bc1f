/*
 * Projects a slice at half resolution, spreads the projection back into a 256 x 256 map, and mixes
 * b into a with a share taken per pixel from both. The caller's buffers carry the data between
 * these steps. The projection is cleared on each call but the map is added to, so the map must be
 * initialised before the first view.
 */
#include "streak_tools.h"

#include <cmath>
#include <cstddef>

#include "kernel_arithmetic.h"
#include "kestrave/worker_fan_out.h"

namespace tessik {
namespace {

constexpr int kHalfSize = 256;
constexpr int kProjectionFloats = 512;

// Projection index of a position, or -1 when it falls outside the 512 floats (only non-finite angles).
inline int projectionIndex(float position) {
  const int k = arithmetic::truncate(position);
  return k >= 0 && k < kProjectionFloats ? k : -1;
}

}  // namespace

void projectHalfResolution(float* proj, const int16_t* slice, int16_t* half, float* max, float angle) {
  const float s = std::sin(angle);
  const float c = std::cos(angle);
  for (int i = 0; i < kProjectionFloats; ++i) proj[i] = 0.0f;
  for (int n = 0; n < kHalfSize; ++n) {
    for (int i = 0; i < kHalfSize; ++i) half[n * kHalfSize + i] = slice[(2 * n) * 512 + 2 * i];
  }
  // The diagonal of the 256 x 256 image is about 362, so a 384 x 384 sampling grid covers it at
  // any angle.
  for (int n = 0; n < 384; ++n) {
    const float g = static_cast<float>(n - 192);
    for (int i = 0; i < 384; ++i) {
      const float f = static_cast<float>(i - 192);
      const int column = arithmetic::truncate(f * c - g * s + 128.0f + 0.5f);
      if (column < 0 || column >= kHalfSize) continue;
      const int row = arithmetic::truncate(f * s + g * c + 128.0f + 0.5f);
      if (row < 0 || row >= kHalfSize) continue;
      proj[64 + i] = proj[64 + i] + static_cast<float>(half[row * kHalfSize + column]) * 0.01f;
    }
  }
  float largest = 0.0f;
  for (int i = 60; i <= 449; ++i) {
    if (proj[i] > largest) largest = proj[i];
  }
  *max = largest;
}

void accumulateStreakMap(int16_t* map, const float* proj, float hi, float lo, float* max, float angle) {
  const float s = std::sin(angle);
  const float c = std::cos(angle);
  const float scale = 1.0f / (hi - lo);
  float largest = 0.0f;
  for (int i = 0; i < kHalfSize; ++i) {
    for (int j = 0; j < kHalfSize; ++j) {
      // Inverts the rotation of the forward projection; offset 0 was stored in bin 64 + 192 = 256.
      const int k = projectionIndex(static_cast<float>(j - 128) * c + static_cast<float>(i - 128) * s + 256.0f + 0.5f);
      const float level = k < 0 ? 0.0f : arithmetic::clampUnit((proj[k] - lo) * scale);
      int16_t& cell = map[i * kHalfSize + j];
      // A level of 1 adds 100, so a cell starting at 0 can take 327 such additions before passing
      // 32767.
      cell = arithmetic::store16(arithmetic::truncate(level * 100.0f + static_cast<float>(cell)));
      if (static_cast<float>(cell) > largest) largest = static_cast<float>(cell);
    }
  }
  *max = largest;
}

void blendAlongStreaks(int16_t* a, const int16_t* b, const int16_t* map, const float* proj, float hi, float lo,
                       float mhi, float mfrac, float g, float angle) {
  // With mhi = 2000 and mfrac = 0.25 the map ramp starts at 500, and a cell of 1250 gives m = 0.5.
  // mhi must differ from lo2, and hi from lo, or the scales divide by zero.
  const float lo2 = mhi * mfrac;
  const float mapScale = 1.0f / (mhi - lo2);
  const float projectionScale = 1.0f / (hi - lo);
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  // Part 1 covers rows 128 to 255, for example; parts write separate rows of a and only read the
  // other buffers. The lambda captures locals by reference, so the parts must finish before this
  // function returns.
  kestrave::fanOut(4, [&](int part) {
    for (int y = 128 * part; y < 128 * part + 128; ++y) {
      for (int x = 0; x <= 510; ++x) {
        const float m = arithmetic::clampUnit((static_cast<float>(map[(y / 2) * kHalfSize + x / 2]) - lo2) * mapScale);
        const int k =
            projectionIndex((static_cast<float>(x - 256) * c + static_cast<float>(y - 256) * s) * 0.5f + 256.0f + 0.5f);
        float o = k < 0 ? 0.0f : arithmetic::clampUnit((proj[k] - lo) * projectionScale);
        // The factor falls from 1 at m = 0 to g at m = 1: with g = 0.2 and m = 0.5 it is 0.6.
        o = o * ((1.0f - m) * (1.0f - g) + g);
        int16_t& pixel = a[static_cast<std::ptrdiff_t>(y) * 512 + x];
        const float mixed = (1.0f - o) * static_cast<float>(pixel) + o * static_cast<float>(b[y * 512 + x]);
        pixel = arithmetic::store16(arithmetic::truncate(mixed));
      }
    }
  });
}

}  // namespace tessik
