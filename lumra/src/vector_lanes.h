#pragma once
// Vectors of several rays' samples, one per lane, in the compiler's generic vector types so that
// each x86-64 level compiles them at its own width. Lane arithmetic is plain IEEE single precision, as scalar.

#include <cstdint>

namespace lumra {
namespace lanes {

constexpr int kCount = 8;

typedef float Floats __attribute__((vector_size(kCount * sizeof(float))));
typedef int32_t Ints __attribute__((vector_size(kCount * sizeof(int32_t))));

// By reference: a vector return value would change the calling convention between the levels.
inline void load(Floats& v, const float* values) { __builtin_memcpy(&v, values, sizeof v); }

typedef int16_t SampleRows __attribute__((vector_size(kCount * 4 * sizeof(int16_t))));

// Four consecutive 16-bit samples per lane (lane after lane, as loaded from the volume) to the lanes of the
// first, second, third and fourth sample, as floats (exact).
inline void unpackRows(const uint64_t* rows, Floats& first, Floats& second, Floats& third, Floats& fourth) {
  SampleRows all;
  __builtin_memcpy(&all, rows, sizeof all);
  static_assert(kCount == 8, "the shuffles below pick one sample of each of eight lanes");
  first = __builtin_convertvector(__builtin_shufflevector(all, all, 0, 4, 8, 12, 16, 20, 24, 28), Floats);
  second = __builtin_convertvector(__builtin_shufflevector(all, all, 1, 5, 9, 13, 17, 21, 25, 29), Floats);
  third = __builtin_convertvector(__builtin_shufflevector(all, all, 2, 6, 10, 14, 18, 22, 26, 30), Floats);
  fourth = __builtin_convertvector(__builtin_shufflevector(all, all, 3, 7, 11, 15, 19, 23, 27, 31), Floats);
}

}  // namespace lanes
}  // namespace lumra
