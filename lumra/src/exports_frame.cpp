// C entry point that proves the library can be bound.
#include "lumra.h"

extern "C" void vr3dtst(int32_t* dst, const int32_t* src) {
  *dst = *src;
}
