#pragma once
// The exports of the two libraries that the program calls, with their argument lists.
// Every argument is 32 bits wide: an address, a 32-bit integer or a float; where a
// library reads a 16-bit value it uses the low 16 bits of the integer passed.

#include <cstdint>
#include <string>

#include "frame/file_places.h"
#include "frame/library_binding.h"

namespace kestrave::frame {

class TessikLibrary {
 public:
  // `folder` holds the library, or is "" to find the installed one by its versioned name.
  explicit TessikLibrary(const std::string& folder) : library_(folder, libraryFileName(folder, "tessik")) {}

  SharedLibrary& library() { return library_; }

 private:
  SharedLibrary library_;  // declared first: the exports below refer to it

 public:
  LazyExport<void(int16_t* dst, const int16_t* src, int32_t count)> var2trn{library_, "var2trn"};
  LazyExport<void(int16_t* dst, int32_t value, int32_t count)> var2clr{library_, "var2clr"};
  // 512 x 512 slice to a bottom-up 8-bit picture through the window (width, centre) after
  // adding the offset; the three numbers are 16-bit values.
  LazyExport<void(const int16_t* src, uint8_t* dst, int32_t ww, int32_t wc, int32_t offset)> ct2trn{library_, "ct2trn"};
};

class LumraLibrary {
 public:
  explicit LumraLibrary(const std::string& folder) : library_(folder, libraryFileName(folder, "lumra")) {}

  SharedLibrary& library() { return library_; }

 private:
  SharedLibrary library_;

 public:
  LazyExport<void(int32_t* dst, const int32_t* src)> vr3dtst{library_, "vr3dtst"};
  LazyExport<void(uint8_t* picture, const int16_t* volume, const float* colours, int32_t nx, int32_t ny, int32_t nz,
                  int32_t width, int32_t height, float low, float high, float a1, float a2, float a3, const float* view,
                  float ambient, const float* material, int32_t workers)>
      vr3dz1ms{library_, "vr3dz1ms"};
  LazyExport<void(uint8_t* picture, const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, int32_t width,
                  int32_t height, int32_t mapSide, float low, float high, float a1, float a2, float a3,
                  const float* view, int32_t workers)>
      vr3dsdms{library_, "vr3dsdms"};
  LazyExport<void(uint8_t* picture, const int16_t* volume, const float* colours, int32_t nx, int32_t ny, int32_t nz,
                  int32_t width, int32_t height, int32_t mapSide, float low, float high, float a1, float a2, float a3,
                  const float* view, float ambient, const float* material, int32_t workers)>
      vr3dzxms{library_, "vr3dzxms"};
  LazyExport<void(uint8_t* dst, const uint8_t* src, int32_t dstWidth, int32_t dstHeight, int32_t srcWidth,
                  int32_t srcHeight)>
      ucharcubicmag{library_, "ucharcubicmag"};
  LazyExport<void(int16_t* volume, int32_t nx, int32_t ny, int32_t nz, float a1, float a2, float a3, float uMin,
                  float vMin, float uMax, float vMax)>
      cutroi{library_, "cutroi"};
  LazyExport<void(int16_t* dst, const int16_t* src, int32_t nx, int32_t ny, int32_t nz, float a1, float a2, float a3,
                  int32_t depth)>
      cut3dexecfrom{library_, "cut3dexecfrom"};
  LazyExport<void(int16_t* dst, const int16_t* src, int32_t nx, int32_t ny, int32_t nz)> cut3drestore{library_,
                                                                                                      "cut3drestore"};
  LazyExport<void(int16_t* picture, const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, int32_t width,
                  int32_t height, int32_t mode, float centre, float thickness, float a1, float a2, float a3,
                  const float* view, int32_t workers)>
      vr3dprojms{library_, "vr3dprojms"};
  LazyExport<void(const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, uint64_t generation)> vr3dgeneration{
      library_, "vr3dgeneration"};
};

}  // namespace kestrave::frame
