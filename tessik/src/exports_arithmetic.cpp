/*
 * Gives the array arithmetic on floats and 16-bit integers its C names. Each function hands its
 * arguments unchanged to one tessik function and checks nothing itself, so the handling of counts
 * and pointers is settled there.
 */
#include "arithmetic.h"
#include "tessik.h"

extern "C" {

void var4add(float* a, const float* b, int32_t count) {
  tessik::addArrays(a, b, count);
}
void var4addnz(float* a, const float* b, int32_t count) {
  tessik::addArraysNonNegative(a, b, count);
}
void var4mul(float* a, const float* b, int32_t count) {
  tessik::multiplyArrays(a, b, count);
}
void var4addconst(float* a, float k, int32_t count) {
  tessik::addConstant(a, k, count);
}
void var4mulconst(float* a, float k, int32_t count) {
  tessik::multiplyConstant(a, k, count);
}
// Takes a separate dst and leaves both inputs const, unlike the float calls above, which get their
// target as the first operand.
void vartwosingleave(float* dst, const float* a, const float* b, int32_t count) {
  tessik::averageArrays(dst, a, b, count);
}

void var2addconst(int16_t* a, int32_t k, int32_t count) {
  tessik::addConstant16(a, k, count);
}
void var2addconstnz(int16_t* a, int32_t k, int32_t count) {
  tessik::addConstant16NonNegative(a, k, count);
}
void var2mulconst(int16_t* a, float k, int32_t count) {
  tessik::multiplyConstant16(a, k, count);
}
void var2idiv(uint16_t* a, int32_t d, int32_t count) {
  tessik::divideUnsigned16(a, d, count);
}
// Has no count, unlike its neighbours, so a caller with several values must loop.
void var2imul(int16_t* out, const uint16_t* in, float k) {
  tessik::multiplyOneUnsigned16(out, in, k);
}
void var2log(int16_t* a, int32_t count) {
  tessik::logarithm16(a, count);
}
void var2lin(int16_t* a, float s, float m, int32_t count) {
  tessik::exponential16(a, s, m, count);
}

}  // extern "C"
