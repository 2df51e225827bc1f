/*
 * Runs count-taking array routines on small known buffers and checks how far they write. Each
 * table entry pairs a routine with the size of its written elements and a wrapper that leaves the
 * count free, so one loop can drive them all. A test builds fresh buffers, makes the call and
 * compares the bytes with a second fresh set. Counts and picture sizes of zero or less must change
 * nothing; a count of 5 must change something inside five elements and nothing beyond.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tessik.h"

namespace {

constexpr size_t kBufferBytes = 256;

// Three arrays of distinct, valid-everywhere byte cycles (no value is a fixed point of any primitive below):
// the first is written, the others read.
struct Buffers {
  // The alignment lets the same bytes be viewed as 2-byte and 4-byte elements through d, s1 and
  // s2.
  alignas(16) uint8_t dst[kBufferBytes];
  alignas(16) uint8_t a[kBufferBytes];
  alignas(16) uint8_t b[kBufferBytes];
  // Cycles of 7, 5 and 3 bytes do not line up with 2-byte or 4-byte elements, so neighbouring
  // elements differ and a swap or copy shows. Copying five bytes from a to dst, for instance,
  // turns hexadecimal 40 41 42 43 44 into 45 46 47 48 49.
  Buffers() {
    for (size_t i = 0; i < kBufferBytes; ++i) {
      dst[i] = static_cast<uint8_t>(0x40 + i % 7);
      a[i] = static_cast<uint8_t>(0x45 + i % 5);
      b[i] = static_cast<uint8_t>(0x50 + i % 3);
    }
  }
  // The sources are checked from the same offset as dst, so a change to a or b below firstByte
  // goes unseen unless firstByte is 0.
  bool untouchedFrom(size_t firstByte) const {
    const Buffers fresh;
    for (size_t i = firstByte; i < kBufferBytes; ++i) {
      if (dst[i] != fresh.dst[i] || a[i] != fresh.a[i] || b[i] != fresh.b[i]) return false;
    }
    return true;
  }
  // The index counts elements of T: the 256 bytes give 128 int16_t or 64 float.
  template <typename T>
  T* d() {
    return reinterpret_cast<T*>(dst);
  }
  template <typename T>
  T* s1() {
    return reinterpret_cast<T*>(a);
  }
  template <typename T>
  T* s2() {
    return reinterpret_cast<T*>(b);
  }
};

struct CountedPrimitive {
  std::string name;
  // Multiplied by the count, this gives the first byte that must stay as it was: 5 * 4 = 20 for a
  // float routine.
  size_t elementBytes;  // of the array written
  std::function<void(Buffers&, int32_t)> call;
};

const std::vector<CountedPrimitive>& countedPrimitives() {
  using B = Buffers;
  // Built on the first call and then shared; the wrappers capture nothing, so no state passes
  // between runs. dr2strn stores every second column, so a positive count is doubled into a width:
  // 5 becomes 10 columns and 5 stored bytes. Other counts pass unchanged, since doubling the
  // lowest int32_t would overflow.
  static const std::vector<CountedPrimitive> table = {
      {"varclr", 1, [](B& x, int32_t n) { varclr(x.d<uint8_t>(), 7, n); }},
      {"var2clr", 2, [](B& x, int32_t n) { var2clr(x.d<int16_t>(), 7, n); }},
      {"var4clr", 4, [](B& x, int32_t n) { var4clr(x.d<int32_t>(), 7, n); }},
      {"vartrn", 1, [](B& x, int32_t n) { vartrn(x.d<uint8_t>(), x.s1<uint8_t>(), n); }},
      {"var2trn", 2, [](B& x, int32_t n) { var2trn(x.d<int16_t>(), x.s1<int16_t>(), n); }},
      {"var4trn", 4, [](B& x, int32_t n) { var4trn(x.d<int32_t>(), x.s1<int32_t>(), n); }},
      {"var4skiptrn", 4, [](B& x, int32_t n) { var4skiptrn(x.d<int32_t>(), 1, x.s1<int32_t>(), 2, n); }},
      {"var4trn_sp", 4, [](B& x, int32_t n) { var4trn_sp(x.d<float>(), x.s1<float>(), 2.0f, n); }},
      {"varswap", 2, [](B& x, int32_t n) { varswap(x.d<int16_t>(), n); }},
      {"var4swap", 4, [](B& x, int32_t n) { var4swap(x.d<int32_t>(), n); }},
      {"var4add", 4, [](B& x, int32_t n) { var4add(x.d<float>(), x.s1<float>(), n); }},
      {"var4addnz", 4, [](B& x, int32_t n) { var4addnz(x.d<float>(), x.s1<float>(), n); }},
      {"var4mul", 4, [](B& x, int32_t n) { var4mul(x.d<float>(), x.s1<float>(), n); }},
      {"var4addconst", 4, [](B& x, int32_t n) { var4addconst(x.d<float>(), 1.0f, n); }},
      {"var4mulconst", 4, [](B& x, int32_t n) { var4mulconst(x.d<float>(), 3.0f, n); }},
      {"vartwosingleave", 4, [](B& x, int32_t n) { vartwosingleave(x.d<float>(), x.s1<float>(), x.s2<float>(), n); }},
      {"var2addconst", 2, [](B& x, int32_t n) { var2addconst(x.d<int16_t>(), 5, n); }},
      {"var2addconstnz", 2, [](B& x, int32_t n) { var2addconstnz(x.d<int16_t>(), 5, n); }},
      {"var2mulconst", 2, [](B& x, int32_t n) { var2mulconst(x.d<int16_t>(), 0.5f, n); }},
      {"var2idiv", 2, [](B& x, int32_t n) { var2idiv(x.d<uint16_t>(), 3, n); }},
      {"var2log", 2, [](B& x, int32_t n) { var2log(x.d<int16_t>(), n); }},
      {"var2lin", 2, [](B& x, int32_t n) { var2lin(x.d<int16_t>(), 1000.0f, 1.0f, n); }},
      {"var2ito4i", 4, [](B& x, int32_t n) { var2ito4i(x.d<int32_t>(), x.s1<uint16_t>(), n); }},
      {"var2itofloat", 4, [](B& x, int32_t n) { var2itofloat(x.d<float>(), x.s1<uint16_t>(), n); }},
      {"var2tofloat", 4, [](B& x, int32_t n) { var2tofloat(x.d<float>(), x.s1<int16_t>(), n); }},
      {"var2tofloat_sp", 4, [](B& x, int32_t n) { var2tofloat_sp(x.d<float>(), x.s1<int16_t>(), 2.0f, n); }},
      {"varfloatto2", 2, [](B& x, int32_t n) { varfloatto2(x.d<int16_t>(), x.s1<float>(), n); }},
      {"vartwo2itofloat", 4,
       [](B& x, int32_t n) { vartwo2itofloat(x.d<float>(), x.s1<uint16_t>(), x.s2<uint16_t>(), n); }},
      {"vartwo2istofloat", 4,
       [](B& x, int32_t n) { vartwo2istofloat(x.d<float>(), x.s1<int16_t>(), x.s2<int16_t>(), n); }},
      {"vartwo2ito2imulconst", 2,
       [](B& x, int32_t n) { vartwo2ito2imulconst(x.d<uint16_t>(), x.s1<uint16_t>(), x.s2<uint16_t>(), 0.25f, n); }},
      {"vartwo2isto2imulconst", 2,
       [](B& x, int32_t n) { vartwo2isto2imulconst(x.d<int16_t>(), x.s1<int16_t>(), x.s2<int16_t>(), 0.25f, n); }},
      {"var2tosinglect", 4, [](B& x, int32_t n) { var2tosinglect(x.d<float>(), x.s1<uint16_t>(), n); }},
      {"varsingleto2ct", 2, [](B& x, int32_t n) { varsingleto2ct(x.d<int16_t>(), x.s1<float>(), n); }},
      // Pictures: the count is the width; one row.
      {"dr2trn", 1, [](B& x, int32_t n) { dr2trn(x.d<uint8_t>(), x.s1<int16_t>(), n, 1, 400, 40); }},
      {"dr4trn", 1, [](B& x, int32_t n) { dr4trn(x.d<uint8_t>(), x.s1<float>(), n, 1, 400, 40); }},
      {"dr2strn", 1, [](B& x, int32_t n) { dr2strn(x.d<uint8_t>(), x.s1<int16_t>(), n > 0 ? 2 * n : n, 1, 400, 40); }},
  };
  return table;
}

TEST(CountGuard, CountOfZeroOrLessTouchesNothing) {
  for (const CountedPrimitive& primitive : countedPrimitives()) {
    // The lowest int32_t has no positive counterpart, so negating or scaling the count before
    // testing it would overflow here.
    for (int32_t count : {0, -1, -7, std::numeric_limits<int32_t>::min()}) {
      Buffers buffers;
      primitive.call(buffers, count);
      EXPECT_TRUE(buffers.untouchedFrom(0)) << primitive.name << " with count " << count;
    }
  }
}

TEST(CountGuard, PositiveCountWritesNoFurtherThanItsElements) {
  // Five is no multiple of 2 or 4, so a routine that rounds up to whole groups would cross the
  // limit, which is byte 5, 10 or 20 for elements of 1, 2 or 4 bytes.
  constexpr int32_t kCount = 5;
  for (const CountedPrimitive& primitive : countedPrimitives()) {
    Buffers buffers;
    primitive.call(buffers, kCount);
    EXPECT_TRUE(buffers.untouchedFrom(kCount * primitive.elementBytes)) << primitive.name;
    // Something was written within the count.
    EXPECT_NE(std::memcmp(buffers.dst, Buffers().dst, kCount * primitive.elementBytes), 0) << primitive.name;
  }
}

TEST(CountGuard, PictureSizesOfZeroOrLessTouchNothing) {
  // In the last pair both sizes are negative, so checking the sign of their product would not be
  // enough, and that product does not fit in int32_t.
  const int32_t sizes[][2] = {{0, 4}, {4, 0}, {-1, 4}, {4, -1}, {std::numeric_limits<int32_t>::min(), -1}};
  for (const auto& size : sizes) {
    Buffers buffers;
    dr2trn(buffers.d<uint8_t>(), buffers.s1<int16_t>(), size[0], size[1], 400, 40);
    dr4trn(buffers.d<uint8_t>(), buffers.s1<float>(), size[0], size[1], 400, 40);
    dr2strn(buffers.d<uint8_t>(), buffers.s1<int16_t>(), size[0], size[1], 400, 40);
    // The 4 x 4 source region is usable, which leaves the output size as the reason to write
    // nothing.
    li2bmp(buffers.d<uint8_t>(), buffers.s1<int16_t>(), 4, 0, 4, 4, 0, 0, size[0], size[1], 400, 40);
    EXPECT_TRUE(buffers.untouchedFrom(0)) << size[0] << " x " << size[1];
  }
}

}  // namespace
