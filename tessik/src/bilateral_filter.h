#pragma once
// Joint (cross) bilateral filters of 16-bit slices and volumes.

#include <cstdint>

namespace tessik {

void bilateralSlice(const int16_t* src, const int16_t* guide, int16_t* dst, float sigmaRange, float sigmaX,
                    float sigmaY);
void bilateralSliceFixedRadius(const int16_t* src, const int16_t* guide, int16_t* dst, float sigmaRange, int radius,
                               float sigmaSpatial);
void bilateralImageThreaded(const int16_t* src, const int16_t* guide, int16_t* dst, int width, int height,
                            float sigmaRange, int radius, float sigmaSpatial);
void bilateralVolumeRectangle(const int16_t* srcVolume, const int16_t* guideVolume, int16_t* dstSlice, float sigmaRange,
                              float sigmaSpatial, int x0, int x1, int y0, int y1, int z, int radiusXY, int radiusZ);
// workerCount 0 computes the slice on the calling thread; otherwise it is split into that many row bands.
void bilateralVolumeSlice(const int16_t* srcVolume, const int16_t* guideVolume, int16_t* dstSlice, int nz,
                          float sigmaRange, int radiusXY, float sigmaSpatial, int radiusZ, float sigmaZ, int z,
                          int workerCount);

}  // namespace tessik
