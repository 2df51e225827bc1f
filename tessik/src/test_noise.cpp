#include "test_noise.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <ctime>

#include "kernel_arithmetic.h"

namespace tessik {
namespace {

// Next uniform value 0 .. 32767 of the C library's generator (the top 15 of its 31 bits on glibc,
// whose RAND_MAX is 2^31 - 1).
inline int nextUniform() {
  static_assert(RAND_MAX >= 32767, "the random source needs at least 15 bits");
  if constexpr (RAND_MAX == 32767) {
    return std::rand();
  } else {
    return static_cast<int>(static_cast<long long>(std::rand()) * 32768 / (static_cast<long long>(RAND_MAX) + 1));
  }
}

// Sum of twelve uniforms minus 6: mean 0, variance 1, limited to -6 .. 6.
inline float noiseValue(float sd, float mean) {
  float g = -6.0f;
  for (int i = 0; i < 12; ++i) g = g + static_cast<float>(nextUniform()) * 3.0518509e-05f;
  return std::roundf(g * sd + mean);
}

inline std::ptrdiff_t elementCount(int width, int rows) {
  if (width <= 0 || rows <= 0) return 0;
  return static_cast<std::ptrdiff_t>(width) * rows;
}

}  // namespace

void seedNoiseFromClock() {
  std::srand(static_cast<unsigned>(static_cast<uint32_t>(std::time(nullptr))));
}

void fillWithNoise(int16_t* image, int width, int rows, float sd, float mean) {
  const std::ptrdiff_t count = elementCount(width, rows);
  for (std::ptrdiff_t i = 0; i < count; ++i) image[i] = arithmetic::store16(arithmetic::truncate(noiseValue(sd, mean)));
}

void addNoise(float* image, int width, int rows, float sd, float mean) {
  const std::ptrdiff_t count = elementCount(width, rows);
  for (std::ptrdiff_t i = 0; i < count; ++i) image[i] = image[i] + noiseValue(sd, mean);
}

}  // namespace tessik
