#include "tessik.h"

extern "C" void tessiktst(int32_t* dst, const int32_t* src) { dst[0] = src[0]; }
