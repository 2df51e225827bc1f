#pragma once
// The C library's single-precision exp as it runs on processors with FMA (every AVX-512 one), sixteen
// lanes at a time: x = k ln2 / 32 + r, 2^(k/32) from a table of 32 doubles, a cubic in r, all in double,
// FMAs where the library has them, one rounding to float at the end. It gives the library's result bit for
// bit on the library's own main path: every float whose top bits (exponent and three mantissa bits) are at
// most 0x42a, |x| < 88. tools/check_vector_exp compares all 2.2 billion of them with the library, the tests
// a spread sample of 19 million on every run. Callers leave the other lanes to the library. The constants
// are the library's.

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(TESSIK_BASELINE_ONLY)
#define TESSIK_HAS_VECTOR_EXP 1

#include <immintrin.h>

#include <cstdint>

namespace tessik {
namespace vector_exp {

constexpr uint64_t kTable[32] = {
    0x3ff0000000000000, 0x3fefd9b0d3158574, 0x3fefb5586cf9890f, 0x3fef9301d0125b51, 0x3fef72b83c7d517b,
    0x3fef54873168b9aa, 0x3fef387a6e756238, 0x3fef1e9df51fdee1, 0x3fef06fe0a31b715, 0x3feef1a7373aa9cb,
    0x3feedea64c123422, 0x3feece086061892d, 0x3feebfdad5362a27, 0x3feeb42b569d4f82, 0x3feeab07dd485429,
    0x3feea47eb03a5585, 0x3feea09e667f3bcd, 0x3fee9f75e8ec5f74, 0x3feea11473eb0187, 0x3feea589994cce13,
    0x3feeace5422aa0db, 0x3feeb737b0cdc5e5, 0x3feec49182a3f090, 0x3feed503b23e255d, 0x3feee89f995ad3ad,
    0x3feeff76f2fb5e47, 0x3fef199bdd85529c, 0x3fef3720dcef9069, 0x3fef5818dcfba487, 0x3fef7c97337b9b5f,
    0x3fefa4afa2a490da, 0x3fefd0765b6e4540,
};
constexpr uint64_t kInverseLn2Scaled = 0x40471547652b82fe;  // 32 / ln 2
constexpr uint64_t kShift = 0x4338000000000000;             // 1.5 * 2^52
constexpr uint64_t kPoly[3] = {0x3ebc6af84b912394, 0x3f2ebfce50fac4f3, 0x3f962e42ff0c52d6};

constexpr __mmask8 kAllEight = 0xFF;
typedef uint32_t Bits16 __attribute__((vector_size(16 * sizeof(uint32_t))));

struct Constants {
  __m512i table[4];
  __m512d inverseLn2Scaled, shift, poly0, poly1, poly2, one;
};

__attribute__((target("arch=x86-64-v4"))) inline __m512d broadcastBits(uint64_t bits) {
  return _mm512_castsi512_pd(_mm512_set1_epi64(static_cast<long long>(bits)));
}

__attribute__((target("arch=x86-64-v4"))) inline void load(Constants& c) {
  for (int part = 0; part < 4; ++part) c.table[part] = _mm512_loadu_si512(kTable + 8 * part);
  c.inverseLn2Scaled = broadcastBits(kInverseLn2Scaled);
  c.shift = broadcastBits(kShift);
  c.poly0 = broadcastBits(kPoly[0]);
  c.poly1 = broadcastBits(kPoly[1]);
  c.poly2 = broadcastBits(kPoly[2]);
  c.one = _mm512_set1_pd(1.0);
}

// Lanes whose x takes the main path.
__attribute__((target("arch=x86-64-v4"))) inline __mmask16 mainPath(__m512 x) {
  const Bits16 top = (reinterpret_cast<Bits16>(x) >> 20) & 0x7ff;
  return _mm512_cmple_epu32_mask(reinterpret_cast<__m512i>(top), _mm512_set1_epi32(0x42a));
}

__attribute__((target("arch=x86-64-v4"))) inline __m256 exponentEight(__m256 x, const Constants& c) {
  const __m512d xd = _mm512_maskz_cvtps_pd(kAllEight, x);
  const __m512d shifted = _mm512_fmadd_pd(c.inverseLn2Scaled, xd, c.shift);
  const __m512i ki = _mm512_castpd_si512(shifted);
  const __m512d kd = _mm512_sub_pd(shifted, c.shift);
  const __m512d r = _mm512_fmsub_pd(c.inverseLn2Scaled, xd, kd);
  const __m512i low = _mm512_permutex2var_epi64(c.table[0], ki, c.table[1]);
  const __m512i high = _mm512_permutex2var_epi64(c.table[2], ki, c.table[3]);
  const __m512i entry = _mm512_mask_blend_epi64(_mm512_test_epi64_mask(ki, _mm512_set1_epi64(16)), low, high);
  const __m512d s = _mm512_castsi512_pd(_mm512_add_epi64(entry, _mm512_maskz_slli_epi64(kAllEight, ki, 47)));
  const __m512d z = _mm512_fmadd_pd(r, c.poly0, c.poly1);
  const __m512d r2 = _mm512_mul_pd(r, r);
  __m512d y = _mm512_fmadd_pd(r, c.poly2, c.one);
  y = _mm512_fmadd_pd(z, r2, y);
  y = _mm512_mul_pd(y, s);
  return _mm512_maskz_cvtpd_ps(kAllEight, y);
}

// exp of sixteen lanes; only the lanes of mainPath(x) hold the library's values.
__attribute__((target("arch=x86-64-v4"))) inline __m512 exponent(__m512 x, const Constants& c) {
  return _mm512_insertf32x8(_mm512_castps256_ps512(exponentEight(_mm512_maskz_extractf32x8_ps(kAllEight, x, 0), c)),
                            exponentEight(_mm512_maskz_extractf32x8_ps(kAllEight, x, 1), c), 1);
}

}  // namespace vector_exp
}  // namespace tessik

#endif
