#pragma once
// Vectors of neighbouring rays' or steps' values, one per lane, in the compiler's generic vector types so that
// each x86-64 level compiles them at its own width. Lane arithmetic is plain IEEE single precision, as scalar.

#include <cstdint>

namespace lumra {
namespace lanes {

constexpr int kCount = 8;

typedef float Floats __attribute__((vector_size(kCount * sizeof(float))));
typedef int32_t Ints __attribute__((vector_size(kCount * sizeof(int32_t))));

// By reference: a vector return value would change the calling convention between the levels.
inline void load(Floats& v, const float* values) { __builtin_memcpy(&v, values, sizeof v); }

}  // namespace lanes
}  // namespace lumra
