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
// third and fourth sample, as floats (exact). The rows go straight into two registers, lanes 0, 1, 4, 5 and
// 2, 3, 6, 7, so that every later step stays within halves of a 256-bit register, which every level does in single
// instructions.
inline void loadRows(const int16_t* const* rows, ptrdiff_t offset, Floats& first, Floats& second, Floats& third,
                     Floats& fourth) {
  static_assert(kCount == 8, "the shuffles below interleave eight lanes");
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a row's first sample is the low half of its word");
  typedef int16_t Row __attribute__((vector_size(8)));
  typedef int16_t TwoRows __attribute__((vector_size(16)));
  typedef int16_t FourRows __attribute__((vector_size(32)));
  const auto read = [&](int lane) {
    Row row;
    __builtin_memcpy(&row, rows[lane] + offset, sizeof row);
    return row;
  };
  const auto gather = [&](int a, int b, int c, int d, Ints& four) {
    const TwoRows low = __builtin_shufflevector(read(a), read(b), 0, 1, 2, 3, 4, 5, 6, 7);
    const TwoRows high = __builtin_shufflevector(read(c), read(d), 0, 1, 2, 3, 4, 5, 6, 7);
    const FourRows both = __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    four = reinterpret_cast<Ints>(both);
  };
  // As 32-bit words, each lane's row is (second << 16 | first), (fourth << 16 | third): shifts split them (the
  // left one unsigned, the right one arithmetic).
  Ints r0, r1;
  gather(0, 1, 4, 5, r0);
  gather(2, 3, 6, 7, r1);
  typedef uint32_t Words __attribute__((vector_size(kCount * sizeof(uint32_t))));
  const Ints even0 = reinterpret_cast<Ints>(reinterpret_cast<Words>(r0) << 16) >> 16;
  const Ints even1 = reinterpret_cast<Ints>(reinterpret_cast<Words>(r1) << 16) >> 16;
  const Ints odd0 = r0 >> 16, odd1 = r1 >> 16;
  first = __builtin_convertvector(__builtin_shufflevector(even0, even1, 0, 2, 8, 10, 4, 6, 12, 14), Floats);
  second = __builtin_convertvector(__builtin_shufflevector(odd0, odd1, 0, 2, 8, 10, 4, 6, 12, 14), Floats);
  third = __builtin_convertvector(__builtin_shufflevector(even0, even1, 1, 3, 9, 11, 5, 7, 13, 15), Floats);
  fourth = __builtin_convertvector(__builtin_shufflevector(odd0, odd1, 1, 3, 9, 11, 5, 7, 13, 15), Floats);
}

}  // namespace lanes
}  // namespace lumra
