#pragma once
// Hot loops are compiled for several x86-64 levels and the loader picks the widest one the processor has.
// Every level performs the same IEEE single-precision operations per lane (no contraction, the build forbids
// it), so results are identical whichever runs.

// LUMRA_BASELINE_ONLY builds the baseline code alone.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(LUMRA_BASELINE_ONLY)
#define LUMRA_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define LUMRA_VECTOR_CLONES
#endif

// With LUMRA_VECTOR_CLONES on a function that only calls shared code: each level compiles its own copy of it.
#if defined(__GNUC__) && !defined(__clang__)
#define LUMRA_INLINE_ALL __attribute__((flatten))
#else
#define LUMRA_INLINE_ALL
#endif
