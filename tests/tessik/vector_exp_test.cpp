// The vector exp used for non-local means weights against the C library's expf, bit for bit.
#include "vector_exp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

#ifdef TESSIK_HAS_VECTOR_EXP

// Bit patterns first, first + step, ... (wrapping over all 2^32), sixteen at a time: the number of main-path
// lanes compared and of those that differ from std::exp.
__attribute__((target("arch=x86-64-v4"))) void compareWithLibrary(uint32_t first, uint32_t step, uint32_t count,
                                                                  uint64_t& compared, uint64_t& differing) {
  tessik::vector_exp::Constants constants;
  tessik::vector_exp::load(constants);
  uint32_t bits = first;
  for (uint32_t done = 0; done < count; done += 16) {
    float x[16], result[16];
    for (int lane = 0; lane < 16; ++lane, bits += step) std::memcpy(&x[lane], &bits, sizeof(float));
    const __m512 values = _mm512_loadu_ps(x);
    const __mmask16 mainPath = tessik::vector_exp::mainPath(values);
    _mm512_storeu_ps(result, tessik::vector_exp::exponent(values, constants));
    for (int lane = 0; lane < 16; ++lane) {
      if (!((mainPath >> lane) & 1)) continue;
      const float expected = std::exp(x[lane]);
      ++compared;
      if (std::memcmp(&expected, &result[lane], sizeof(float)) != 0) ++differing;
    }
  }
}

__attribute__((target("arch=x86-64-v4"))) __mmask16 mainPathOf(const float* x) {
  return tessik::vector_exp::mainPath(_mm512_loadu_ps(x));
}

bool hasAvx512() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
         __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
}

TEST(VectorExpTest, MatchesTheLibraryOnASpreadOfItsMainPath) {
  if (!hasAvx512()) GTEST_SKIP() << "no AVX-512 here: the library's exp is called directly";
  uint64_t compared = 0, differing = 0;
  // An odd step visits every sign, exponent and low-bit pattern alike; the main path is about half of all floats.
  compareWithLibrary(0x1234567u, 2047u, 1u << 22, compared, differing);
  // Every float of [-1, -0.5) and [-32, -16), where most patch weights fall, and the smallest of both signs.
  compareWithLibrary(0xbf000000u, 1u, 1u << 23, compared, differing);
  compareWithLibrary(0xc1800000u, 1u, 1u << 23, compared, differing);
  compareWithLibrary(0x80000000u, 1u, 1u << 12, compared, differing);
  compareWithLibrary(0x00000000u, 1u, 1u << 12, compared, differing);
  EXPECT_GT(compared, 18000000u);
  EXPECT_EQ(differing, 0u);
}

TEST(VectorExpTest, MainPathEndsWhereTheLibraryLeavesIt) {
  if (!hasAvx512()) GTEST_SKIP() << "no AVX-512 here";
  // 0x42afffff (87.999992) is the last positive float of the main path; NaN and infinities are outside.
  const uint32_t patterns[16] = {0x42afffffu, 0x42b00000u, 0xc2afffffu, 0xc2b00000u, 0x7f800000u, 0xff800000u,
                                 0x7fc00000u, 0x00000000u, 0x80000000u, 0x00000001u, 0x3f800000u, 0x4f000000u,
                                 0x42a00000u, 0xc2c00000u, 0x3c000000u, 0xbc000000u};
  const bool expected[16] = {true, false, true, false, false, false, false, true,
                             true, true,  true, false, true,  false, true,  true};
  float x[16];
  std::memcpy(x, patterns, sizeof x);
  const __mmask16 mainPath = mainPathOf(x);
  for (int lane = 0; lane < 16; ++lane)
    EXPECT_EQ(((mainPath >> lane) & 1) != 0, expected[lane]) << std::hex << patterns[lane];
}

#endif

}  // namespace
