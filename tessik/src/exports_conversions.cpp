/*
 * Gives the conversions between 16-bit integers, 32-bit integers and floats their C names. Each
 * call passes its arguments straight on, and the pointer types alone decide whether a 16-bit
 * source is read as signed or unsigned.
 */
#include "conversions.h"
#include "tessik.h"

extern "C" {

void var2ito4i(int32_t* dst, const uint16_t* src, int32_t count) {
  tessik::unsigned16ToInt32(dst, src, count);
}
void var2itofloat(float* dst, const uint16_t* src, int32_t count) {
  tessik::unsigned16ToFloat(dst, src, count);
}
// Not interchangeable with var2itofloat: the bits 0xFFFF are -1 in this int16_t source but 65535
// in a uint16_t one.
void var2tofloat(float* dst, const int16_t* src, int32_t count) {
  tessik::signed16ToFloat(dst, src, count);
}
void var2tofloat_sp(float* dst, const int16_t* src, float k, int32_t count) {
  tessik::accumulateScaled16(dst, src, k, count);
}
void varfloatto2(int16_t* dst, const float* src, int32_t count) {
  tessik::floatToSigned16Rounded(dst, src, count);
}
void vartwo2itofloat(float* dst, const uint16_t* a, const uint16_t* b, int32_t count) {
  tessik::averageUnsigned16ToFloat(dst, a, b, count);
}
void vartwo2istofloat(float* dst, const int16_t* a, const int16_t* b, int32_t count) {
  tessik::averageSigned16ToFloat(dst, a, b, count);
}
void vartwo2ito2imulconst(uint16_t* dst, const uint16_t* a, const uint16_t* b, float k, int32_t count) {
  tessik::scaledAverageUnsigned16(dst, a, b, k, count);
}
void vartwo2isto2imulconst(int16_t* dst, const int16_t* a, const int16_t* b, float k, int32_t count) {
  tessik::scaledAverageSigned16(dst, a, b, k, count);
}
void var2tosinglect(float* dst, const uint16_t* src, int32_t count) {
  tessik::unwrapCtToFloat(dst, src, count);
}
// Writes int16_t while var2tosinglect reads uint16_t, so a round trip needs a pointer cast.
void varsingleto2ct(int16_t* dst, const float* src, int32_t count) {
  tessik::floatToWrappedCt(dst, src, count);
}

}  // extern "C"
