#pragma once
// The exports of the two libraries that the program calls, with their argument lists.
// Every argument is 32 bits wide: an address, a 32-bit integer or a float; where a
// library reads a 16-bit value it uses the low 16 bits of the integer passed.

#include <cstdint>
#include <string>

#include "frame/library_binding.h"

namespace kestrave::frame {

class TessikLibrary {
 public:
  explicit TessikLibrary(const std::string& folder) : library_(folder, "libtessik.so") {}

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
  explicit LumraLibrary(const std::string& folder) : library_(folder, "liblumra.so") {}

  SharedLibrary& library() { return library_; }

 private:
  SharedLibrary library_;

 public:
  LazyExport<void(int32_t* dst, const int32_t* src)> vr3dtst{library_, "vr3dtst"};
};

}  // namespace kestrave::frame
