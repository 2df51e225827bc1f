/*
 * Exposes the centred average and the moving average of float arrays as C functions.
 */
#include "averages.h"
#include "tessik.h"

extern "C" {

float var4ave(const float* centre, int32_t n) {
  return tessik::centredAverage(centre, n);
}
void var4moveave(float* centre, int32_t span, int32_t win) {
  tessik::movingAverage(centre, span, win);
}

}  // extern "C"
