/*
 * Draws a disc of 900 with radius 55 inside a disc of 40 with radius 215, on a background of
 * -1000, plus noise of up to 40 either way; equal seeds give equal slices within one standard
 * library.
 */
#pragma once
// Deterministic 512 x 512 CT-like slices for the tessik benchmarks.

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace tessik_bench {

inline std::vector<int16_t> makeSlice(uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> noise(-40, 40);
  std::vector<int16_t> slice(512 * 512);
  for (int y = 0; y < 512; ++y) {
    for (int x = 0; x < 512; ++x) {
      const float r = std::hypot(x - 256.0f, y - 256.0f);
      const int value = r < 215.0f ? (r < 55.0f ? 900 : 40) : -1000;
      slice[y * 512 + x] = static_cast<int16_t>(value + noise(random));
    }
  }
  return slice;
}

}  // namespace tessik_bench
