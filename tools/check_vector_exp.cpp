// Compares tessik's vector exp with the C library's expf over every float of the library's main path
// (about 2.2 billion; some seconds per core). Run it after a change of the C library or of the vector form:
//   build/bin/check_vector_exp
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kestrave/worker_fan_out.h"
#include "vector_exp.h"

#ifndef TESSIK_HAS_VECTOR_EXP
// Builds without the vector form (other compilers, the baseline-only sanitizer builds) have nothing to compare.
int main() {
  std::printf("this build has no vector exp: nothing to compare\n");
  return 0;
}
#else

namespace {

// Bit patterns with top 24 bits `high`, all 256 low bytes: the main-path ones compared, mismatches counted.
__attribute__((target("arch=x86-64-v4"))) void compareBlock(uint32_t high, const tessik::vector_exp::Constants& c,
                                                            uint64_t& compared, uint64_t& differing) {
  for (uint32_t low = 0; low < 256; low += 16) {
    float x[16], result[16];
    for (uint32_t lane = 0; lane < 16; ++lane) {
      const uint32_t bits = (high << 8) | (low + lane);
      std::memcpy(&x[lane], &bits, sizeof(float));
    }
    const __m512 values = _mm512_loadu_ps(x);
    const __mmask16 mainPath = tessik::vector_exp::mainPath(values);
    _mm512_storeu_ps(result, tessik::vector_exp::exponent(values, c));
    for (int lane = 0; lane < 16; ++lane) {
      if (!((mainPath >> lane) & 1)) continue;
      ++compared;
      const float expected = std::exp(x[lane]);
      if (std::memcmp(&expected, &result[lane], sizeof(float)) != 0) {
        if (differing < 10) std::printf("x = %a: library %a, vector %a\n", x[lane], expected, result[lane]);
        ++differing;
      }
    }
  }
}

__attribute__((target("arch=x86-64-v4"))) void loadConstants(tessik::vector_exp::Constants& c) {
  tessik::vector_exp::load(c);
}

}  // namespace

int main() {
  if (!__builtin_cpu_supports("avx512f") || !__builtin_cpu_supports("avx512dq")) {
    std::printf("no AVX-512 on this processor: the vector exp is not used here\n");
    return 0;
  }
  const int workers = kestrave::availableCores();
  std::vector<uint64_t> compared(workers, 0), differing(workers, 0);
  kestrave::fanOut(workers, [&](int part) {
    tessik::vector_exp::Constants c;
    loadConstants(c);
    for (uint32_t high = static_cast<uint32_t>(part); high < (1u << 24); high += static_cast<uint32_t>(workers)) {
      compareBlock(high, c, compared[part], differing[part]);
    }
  });
  uint64_t totalCompared = 0, totalDiffering = 0;
  for (int part = 0; part < workers; ++part) {
    totalCompared += compared[part];
    totalDiffering += differing[part];
  }
  std::printf("%llu floats compared, %llu differ\n", static_cast<unsigned long long>(totalCompared),
              static_cast<unsigned long long>(totalDiffering));
  return totalDiffering == 0 ? 0 : 1;
}
#endif
