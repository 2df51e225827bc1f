#pragma once
// Hot row kernels are compiled for several x86-64 levels and the loader picks the widest one the processor
// has. Every level performs the same IEEE single-precision operations (no contraction), so results are
// identical whichever runs.

// TESSIK_BASELINE_ONLY builds the baseline code alone, so the exactness tests can check it on any processor.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(TESSIK_BASELINE_ONLY)
#define TESSIK_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define TESSIK_VECTOR_CLONES
#endif

// Functions written for one level each, chosen at run time: TESSIK_LEVEL("arch=...") marks them, and
// TESSIK_HAS_LEVELS says they exist in this build.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(TESSIK_BASELINE_ONLY)
#include <immintrin.h>
#define TESSIK_LEVEL(level) __attribute__((target(level)))
#define TESSIK_HAS_LEVELS 1
#else
#define TESSIK_LEVEL(level)
#endif
