/*
 * Two one-element calls: an int32_t copy and a float stored as int16_t.
 */
#include "numeric_rules.h"
#include "tessik.h"

extern "C" {

void tessiktst(int32_t* dst, const int32_t* src) {
  dst[0] = src[0];
}
void tessiktst2(int16_t* dst, const float* src) {
  dst[0] = tessik::store16(tessik::truncateToInt32(src[0]));
}

}  // extern "C"
