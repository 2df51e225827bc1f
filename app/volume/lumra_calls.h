/*
 * Declares the rendering calls as pure virtual functions, together with an implementation that
 * hands them to a frame::LumraLibrary. Callers such as projectVolume take a LumraCalls reference
 * and do not depend on the library object. The buffers are raw pointers without lengths, so the
 * caller must size them to match the dimensions passed beside them. The calls return nothing, so a
 * caller learns of no failure through a result.
 */
#pragma once
// The rendering library's exports that the volume commands call, behind an interface so
// that the argument lists can be checked without rendering. Argument types and order are
// those of lumra.h.

#include <cstdint>

#include "frame/library_exports.h"

namespace kestrave::volume {

// A new library call needs a pure virtual here, an override in BoundLumraCalls and its forwarding
// body; leaving out the override makes BoundLumraCalls abstract, and creating one stops compiling.
class LumraCalls {
 public:
  // Lets an implementation be destroyed correctly through a LumraCalls pointer.
  virtual ~LumraCalls() = default;

  // The picture is the only writable buffer; volume, colours, view and material are read through
  // const pointers.
  virtual void vr3dz1ms(uint8_t* picture, const int16_t* volume, const float* colours, int32_t nx, int32_t ny,
                        int32_t nz, int32_t width, int32_t height, float low, float high, float a1, float a2, float a3,
                        const float* view, float ambient, const float* material, int32_t workers) = 0;
  // Source and destination have separate sizes, so the two buffers may differ in length.
  virtual void ucharcubicmag(uint8_t* dst, const uint8_t* src, int32_t dstWidth, int32_t dstHeight, int32_t srcWidth,
                             int32_t srcHeight) = 0;
  virtual void vr3dsdms(uint8_t* picture, const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, int32_t width,
                        int32_t height, int32_t mapSide, float low, float high, float a1, float a2, float a3,
                        const float* view, int32_t workers) = 0;
  virtual void vr3dzxms(uint8_t* picture, const int16_t* volume, const float* colours, int32_t nx, int32_t ny,
                        int32_t nz, int32_t width, int32_t height, int32_t mapSide, float low, float high, float a1,
                        float a2, float a3, const float* view, float ambient, const float* material,
                        int32_t workers) = 0;
  // There is a single, writable volume pointer, so the cut changes the caller's voxels in place; a
  // caller that needs the old ones must keep a copy.
  virtual void cutroi(int16_t* volume, int32_t nx, int32_t ny, int32_t nz, float a1, float a2, float a3, float uMin,
                      float vMin, float uMax, float vMax) = 0;
  // Reads one volume and writes another, with one set of dimensions for both, so the two buffers
  // must be equally large.
  virtual void cut3dexecfrom(int16_t* dst, const int16_t* src, int32_t nx, int32_t ny, int32_t nz, float a1, float a2,
                             float a3, int32_t depth) = 0;
  // Has the same two-buffer form as cut3dexecfrom, but without angles or depth.
  virtual void cut3drestore(int16_t* dst, const int16_t* src, int32_t nx, int32_t ny, int32_t nz) = 0;
  // The picture holds signed 16-bit values, not 8-bit pixels. In projectVolume it is side x side
  // values, mode comes from lumraProjectionMode (0 to 3), and the angles are spin, tilt and
  // rotation in radians.
  virtual void vr3dprojms(int16_t* picture, const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, int32_t width,
                          int32_t height, int32_t mode, float centre, float thickness, float a1, float a2, float a3,
                          const float* view, int32_t workers) = 0;
  // The generation is 64 bits wide, unlike the 32-bit sizes before it, and the volume is passed as
  // const.
  virtual void vr3dgeneration(const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, uint64_t generation) = 0;
};

// The calls bound by name in the program's copy of the library.
class BoundLumraCalls : public LumraCalls {
 public:
  // Keeps a reference only, so the library object must outlive this one.
  explicit BoundLumraCalls(frame::LumraLibrary& library) : library_(library) {}

  // With override, a signature that drifts from the interface fails to compile instead of adding
  // an unrelated overload.
  void vr3dz1ms(uint8_t* picture, const int16_t* volume, const float* colours, int32_t nx, int32_t ny, int32_t nz,
                int32_t width, int32_t height, float low, float high, float a1, float a2, float a3, const float* view,
                float ambient, const float* material, int32_t workers) override;
  void ucharcubicmag(uint8_t* dst, const uint8_t* src, int32_t dstWidth, int32_t dstHeight, int32_t srcWidth,
                     int32_t srcHeight) override;
  void vr3dsdms(uint8_t* picture, const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, int32_t width,
                int32_t height, int32_t mapSide, float low, float high, float a1, float a2, float a3, const float* view,
                int32_t workers) override;
  void vr3dzxms(uint8_t* picture, const int16_t* volume, const float* colours, int32_t nx, int32_t ny, int32_t nz,
                int32_t width, int32_t height, int32_t mapSide, float low, float high, float a1, float a2, float a3,
                const float* view, float ambient, const float* material, int32_t workers) override;
  void cutroi(int16_t* volume, int32_t nx, int32_t ny, int32_t nz, float a1, float a2, float a3, float uMin, float vMin,
              float uMax, float vMax) override;
  void cut3dexecfrom(int16_t* dst, const int16_t* src, int32_t nx, int32_t ny, int32_t nz, float a1, float a2, float a3,
                     int32_t depth) override;
  void cut3drestore(int16_t* dst, const int16_t* src, int32_t nx, int32_t ny, int32_t nz) override;
  void vr3dprojms(int16_t* picture, const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, int32_t width,
                  int32_t height, int32_t mode, float centre, float thickness, float a1, float a2, float a3,
                  const float* view, int32_t workers) override;
  void vr3dgeneration(const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, uint64_t generation) override;

 private:
  // Not owned: destroying this object leaves the library as it is.
  frame::LumraLibrary& library_;
};

}  // namespace kestrave::volume
