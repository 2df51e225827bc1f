// C exports of the projection and streak tools.
#include "flat_panel_log.h"
#include "projection.h"
#include "streak_tools.h"
#include "tessik.h"
#include "z_smoothing.h"

extern "C" {

// Selects the view by number out of nviews, where fpjbig takes an angle.
void fpj(float* sino, const int16_t* slice, int32_t nviews, int32_t view) {
  tessik::forwardProjectSlice(sino, slice, nviews, view);
}

void fpjbig(float* proj, const int16_t* bigImage, float angle) {
  tessik::forwardProjectBigImage(proj, bigImage, angle);
}

// Handles one angle per call, so the caller loops over the projections.
void bpj(float* image, const float* proj, float angle, float weight) {
  tessik::backProject(image, proj, angle, weight);
}

// data is the only writable pointer, so the result replaces the input there; dark and gain stay
// unchanged.
void fpdlogms(int16_t* data, const int16_t* dark, const int16_t* gain, float air, int32_t width, int32_t height) {
  tessik::flatPanelLogarithm(data, dark, gain, air, width, height);
}

void ctzwait(int16_t* dstVolume, const int16_t* srcVolume, int32_t a, int32_t nz) {
  tessik::smoothAlongZ(dstVolume, srcVolume, a, nz);
}

// proj, half and max are writable here, while the slice is read-only.
void strkfpj(float* proj, const int16_t* slice, int16_t* half, float* max, float angle) {
  tessik::projectHalfResolution(proj, slice, half, max, angle);
}

// Takes proj as const, so the projection has to be filled beforehand. hi comes before lo, and
// swapping them would compile without complaint.
void strkrmap(int16_t* map, const float* proj, float hi, float lo, float* max, float angle) {
  tessik::accumulateStreakMap(map, proj, hi, lo, max, angle);
}

// Both map and proj are const here, so they must be ready before this call; a is the only buffer
// it can write.
void strkwaitsum(int16_t* a, const int16_t* b, const int16_t* map, const float* proj, float hi, float lo, float mhi,
                 float mfrac, float g, float angle) {
  tessik::blendAlongStreaks(a, b, map, proj, hi, lo, mhi, mfrac, g, angle);
}

}  // extern "C"
