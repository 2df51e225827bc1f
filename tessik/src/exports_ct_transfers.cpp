/*
 * Gives the window transfers, the image rotation and the slice blending their C names. Each call
 * goes straight to one tessik function, which does the parameter narrowing and size checks for the
 * transfers. Argument order differs between calls: the ct transfers take src first, the dr
 * transfers take dst first.
 */
#include "ct_transfers.h"
#include "slice_resampling.h"
#include "tessik.h"

extern "C" {

void ct2trn(const int16_t* src, uint8_t* dst, int32_t ww, int32_t wc, int32_t offset) {
  tessik::sliceToPicture(src, dst, ww, wc, offset);
}
void ct2trn2x(const int16_t* src, uint8_t* dst, int32_t ww, int32_t wc, int32_t offset, int32_t x0, int32_t y0) {
  tessik::sliceQuarterToPicture2x(src, dst, ww, wc, offset, x0, y0);
}
void ct4trn(const float* src, uint8_t* dst, int32_t ww, int32_t wc, int32_t offset) {
  tessik::floatSliceToPicture(src, dst, ww, wc, offset);
}
void dr2trn(uint8_t* dst, const int16_t* src, int32_t width, int32_t height, int32_t ww, int32_t wc) {
  tessik::imageToPicture(dst, src, width, height, ww, wc);
}
void dr4trn(uint8_t* dst, const float* src, int32_t width, int32_t height, int32_t ww, int32_t wc) {
  tessik::floatImageToPicture(dst, src, width, height, ww, wc);
}
void dr2strn(uint8_t* dst, const int16_t* src, int32_t width, int32_t height, int32_t ww, int32_t wc) {
  tessik::imageToHalfWidthPicture(dst, src, width, height, ww, wc);
}
// The fourth argument is accepted but not passed on; callers must still supply it so that srcW and
// those after it keep their positions.
void li2bmp(uint8_t* dst, const int16_t* src, int32_t stride, int32_t /*ignored*/, int32_t srcW, int32_t srcH,
            int32_t x0, int32_t y0, int32_t outW, int32_t outH, int32_t ww, int32_t wc) {
  tessik::regionToPaddedPicture(dst, src, stride, srcW, srcH, x0, y0, outW, outH, ww, wc);
}
void imgrota(const int16_t* src, int16_t* dst, int32_t width, int32_t height, float angle) {
  tessik::rotateImage(src, dst, width, height, angle);
}
void ctorgmul(int16_t* p, const int16_t* q, const int16_t* r, float k) {
  tessik::blendSlices(p, q, r, k);
}
// Like ctorgmul but without a factor k, so the weighting has to come from the slices.
void ctorgmix(int16_t* p, const int16_t* q, const int16_t* r) {
  tessik::blendSlicesByReference(p, q, r);
}

}  // extern "C"
