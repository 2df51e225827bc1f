#ifndef LUMRA_H
#define LUMRA_H
/* lumra: CPU ray casting of 16-bit CT volumes, pictures and volume cutting.
   Plain C exports; every buffer is owned by the caller and never kept. */

#include <stdint.h>

#if defined(LUMRA_BUILDING)
#define LUMRA_EXPORT __attribute__((visibility("default")))
#else
#define LUMRA_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Presence test: *dst = *src. */
LUMRA_EXPORT void vr3dtst(int32_t* dst, const int32_t* src);

#ifdef __cplusplus
}
#endif

#endif
