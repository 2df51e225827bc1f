#pragma once
// Vectors of several rays' samples, one per lane, in the compiler's generic vector types so that
// each x86-64 level compiles them at its own width. Lane arithmetic is plain IEEE single precision, as scalar.

#include <cstddef>
#include <cstdint>

namespace lumra {
namespace lanes {

constexpr int kCount = 8;

typedef float Floats __attribute__((vector_size(kCount * sizeof(float))));
typedef int32_t Ints __attribute__((vector_size(kCount * sizeof(int32_t))));

// By reference: a vector return value would change the calling convention between the levels.
inline void load(Floats& v, const float* values) {
  __builtin_memcpy(&v, values, sizeof v);
}

// Four consecutive 16-bit samples for each lane, read at rows[lane] + offset, to the lanes of the first, second,
// third and fourth sample, as floats (exact). The rows go straight into registers: lanes l and l + 4 share one
// 128-bit pair, so that the unpacking needs only steps that stay within halves of a 256-bit register, which
// every level does in single instructions.
inline void loadRows(const int16_t* const* rows, ptrdiff_t offset, Floats& first, Floats& second, Floats& third,
                     Floats& fourth) {
  static_assert(kCount == 8, "the shuffles below interleave eight lanes");
  typedef int16_t TwoRows __attribute__((vector_size(16)));
  typedef uint64_t TwoWords __attribute__((vector_size(16)));
  // Each of a, b, c, d holds two rows as 32-bit integers, one row per 128-bit half.
  Ints pairs[4];
  for (int lane = 0; lane < 4; ++lane) {
    uint64_t low, high;
    __builtin_memcpy(&low, rows[lane] + offset, 8);
    __builtin_memcpy(&high, rows[lane + 4] + offset, 8);
    pairs[lane] = __builtin_convertvector(reinterpret_cast<TwoRows>(TwoWords{low, high}), Ints);
  }
  const Ints a = pairs[0], b = pairs[1], c = pairs[2], d = pairs[3];
  // Interleaved within the halves, first by 32 and then by 64 bits: a 4 x 4 transposition in each half.
  const Ints abLow = __builtin_shufflevector(a, b, 0, 8, 1, 9, 4, 12, 5, 13);
  const Ints abHigh = __builtin_shufflevector(a, b, 2, 10, 3, 11, 6, 14, 7, 15);
  const Ints cdLow = __builtin_shufflevector(c, d, 0, 8, 1, 9, 4, 12, 5, 13);
  const Ints cdHigh = __builtin_shufflevector(c, d, 2, 10, 3, 11, 6, 14, 7, 15);
  first = __builtin_convertvector(__builtin_shufflevector(abLow, cdLow, 0, 1, 8, 9, 4, 5, 12, 13), Floats);
  second = __builtin_convertvector(__builtin_shufflevector(abLow, cdLow, 2, 3, 10, 11, 6, 7, 14, 15), Floats);
  third = __builtin_convertvector(__builtin_shufflevector(abHigh, cdHigh, 0, 1, 8, 9, 4, 5, 12, 13), Floats);
  fourth = __builtin_convertvector(__builtin_shufflevector(abHigh, cdHigh, 2, 3, 10, 11, 6, 7, 14, 15), Floats);
}

}  // namespace lanes
}  // namespace lumra
