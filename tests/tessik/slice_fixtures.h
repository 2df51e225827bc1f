#pragma once
// Deterministic test images for the tessik image-processing tests.

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace tessik_test {

constexpr int kSide = 512;
constexpr int kSlicePixels = kSide * kSide;

// A CT-like image: air around a body disc with a bright insert and a sharp-edged bar, plus noise.
inline std::vector<int16_t> makeImage(int width, int height, uint32_t seed, int noise = 40) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> jitter(-noise, noise);
  std::vector<int16_t> image(static_cast<size_t>(width) * height);
  const float cx = width * 0.5f, cy = height * 0.5f, radius = 0.42f * (width < height ? width : height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const float r = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
      int value = r < radius ? 40 : -1000;
      if (r < radius * 0.25f) value = 900;
      if (x > width / 5 && x < width / 3 && y > height / 2) value = 300;
      image[static_cast<size_t>(y) * width + x] = static_cast<int16_t>(value + jitter(random));
    }
  }
  return image;
}

inline std::vector<int16_t> makeSlice(uint32_t seed, int noise = 40) {
  return makeImage(kSide, kSide, seed, noise);
}

// nz slices one after another, each slightly different.
inline std::vector<int16_t> makeVolume(int nz, uint32_t seed) {
  std::vector<int16_t> volume;
  volume.reserve(static_cast<size_t>(nz) * kSlicePixels);
  for (int z = 0; z < nz; ++z) {
    const std::vector<int16_t> slice = makeSlice(seed + 17u * z);
    volume.insert(volume.end(), slice.begin(), slice.end());
  }
  return volume;
}

inline int16_t at(const std::vector<int16_t>& image, int x, int y, int width = kSide) {
  return image[static_cast<size_t>(y) * width + x];
}

}  // namespace tessik_test
