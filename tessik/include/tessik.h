#ifndef TESSIK_H
#define TESSIK_H
/* tessik: array primitives and CT image processing on caller-owned arrays.
   Plain C exports; counts are numbers of elements; a count <= 0 touches nothing. */

#include <stdint.h>

#if defined(TESSIK_BUILDING)
#define TESSIK_EXPORT __attribute__((visibility("default")))
#else
#define TESSIK_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Test calls. */
TESSIK_EXPORT void tessiktst(int32_t* dst, const int32_t* src);

#ifdef __cplusplus
}
#endif

#endif
