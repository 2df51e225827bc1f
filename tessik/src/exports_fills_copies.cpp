/*
 * Gives the fills, copies and byte swaps their C names, each passing its arguments on unchanged.
 * The 32-bit variants mostly take void pointers, so C callers can hand over int or float buffers
 * without a cast.
 */
#include "fills_copies.h"
#include "tessik.h"

extern "C" {

void varclr(uint8_t* dst, int32_t value, int32_t count) {
  tessik::fillBytes(dst, value, count);
}
void var2clr(int16_t* dst, int32_t value, int32_t count) {
  tessik::fill16(dst, value, count);
}
void var4clr(void* dst, int32_t value, int32_t count) {
  tessik::fill32(dst, value, count);
}
void vartrn(uint8_t* dst, const uint8_t* src, int32_t count) {
  tessik::copyBytes(dst, src, count);
}
void var2trn(int16_t* dst, const int16_t* src, int32_t count) {
  tessik::copy16(dst, src, count);
}
void var4trn(void* dst, const void* src, int32_t count) {
  tessik::copy32(dst, src, count);
}
// Each side has its own step, and each step directly follows the pointer it belongs to.
void var4skiptrn(void* dst, int32_t dstStep, const void* src, int32_t srcStep, int32_t count) {
  tessik::copy32Strided(dst, dstStep, src, srcStep, count);
}
void var4trn_sp(float* dst, const float* src, float k, int32_t count) {
  tessik::copyScaled(dst, src, k, count);
}
void varswap(void* data, int32_t count) {
  tessik::swapBytes16(data, count);
}
void var4swap(void* data, int32_t count) {
  tessik::swapBytes32(data, count);
}

}  // extern "C"
