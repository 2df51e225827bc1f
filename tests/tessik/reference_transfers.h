/*
 * Turns 16-bit or float images into 8-bit grey, one pixel at a time. A transfer derives a lower
 * and an upper limit from ww and wc, picks or interpolates a sample, and sends it through one
 * shared mapping. Output rows are stored bottom-up, so source row 0 lands in the last stored row.
 * The functions keep no state and check no bounds, so callers must pass images and origins that
 * fit. The order of the float operations is part of the definition, because a different rounding
 * can change a byte.
 */
#pragma once
// Straightforward forms of the window transfers, written directly from their definitions. The library's
// vectorised kernels must reproduce them byte for byte.

#include <cstdint>
#include <vector>

namespace tessik_test {

constexpr int kSide = 512;

// Keeps the low 16 bits and reads them as signed: 65536 becomes 0 and 0xFFFF becomes -1.
inline int32_t low16(int32_t value) {
  return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF));
}

// The two tests also cover an empty or reversed window: when hi <= lo one of them returns first,
// so the division sees only hi > lo. With limits 0 and 400 a value of 100 gives 64.25 and is
// stored as 64.
inline uint8_t referenceMap(float v, float lo, float hi) {
  if (v >= hi) return 255;
  if (v <= lo) return 0;
  return static_cast<uint8_t>(static_cast<int>((v - lo) / (hi - lo) * 255.0f + 0.5f));
}

struct IntegerWindow {
  float lo;
  float hi;
};

// The half width is an integer division, so an odd width loses its half: 401 around 40 gives -160
// to 240. The general transfers below use ww * 0.5f and keep it.
inline IntegerWindow integerWindow(int32_t ww, int32_t wc) {
  const int32_t half = low16(ww) / 2;
  return {static_cast<float>(low16(wc) - half), static_cast<float>(low16(wc) + half)};
}

inline std::vector<uint8_t> referenceCt2trn(const int16_t* src, int32_t ww, int32_t wc, int32_t offset) {
  std::vector<uint8_t> dst(kSide * kSide);
  const IntegerWindow window = integerWindow(ww, wc);
  for (int r = 0; r < kSide; ++r) {
    for (int c = 0; c < kSide; ++c) {
      const float v = static_cast<float>(src[r * kSide + c] + low16(offset));
      dst[(kSide - 1 - r) * kSide + c] = referenceMap(v, window.lo, window.hi);
    }
  }
  return dst;
}

inline std::vector<uint8_t> referenceCt4trn(const float* src, int32_t ww, int32_t wc, int32_t offset) {
  std::vector<uint8_t> dst(kSide * kSide);
  const IntegerWindow window = integerWindow(ww, wc);
  for (int r = 0; r < kSide; ++r) {
    for (int c = 0; c < kSide; ++c) {
      // The offset is added in float here, since the samples may have fractions; the 16-bit form
      // adds in int and converts afterwards.
      const float v = src[r * kSide + c] + static_cast<float>(low16(offset));
      dst[(kSide - 1 - r) * kSide + c] = referenceMap(v, window.lo, window.hi);
    }
  }
  return dst;
}

inline std::vector<uint8_t> referenceCt2trn2x(const int16_t* src, int32_t ww, int32_t wc, int32_t offset, int x0,
                                              int y0) {
  std::vector<uint8_t> dst(kSide * kSide);
  const IntegerWindow window = integerWindow(ww, wc);
  auto s = [&](int row, int col) { return static_cast<float>(src[row * kSide + col] + low16(offset)); };
  for (int i = 0; i < kSide; ++i) {
    // Half-pixel steps enlarge a quarter of the slice to full size. The last step reaches y0 +
    // 255.5 and reads row y0 + 256, so y0, and likewise x0, must lie in 0..255. Truncation equals
    // rounding down only because the position is not negative.
    const float fy = static_cast<float>(i) * 0.5f + static_cast<float>(y0);
    const int iy = static_cast<int>(fy);
    const float ty = fy - static_cast<float>(iy);
    for (int j = 0; j < kSide; ++j) {
      const float fx = static_cast<float>(j) * 0.5f + static_cast<float>(x0);
      const int ix = static_cast<int>(fx);
      const float tx = fx - static_cast<float>(ix);
      const float v = (s(iy + 1, ix) * (1 - tx) + s(iy + 1, ix + 1) * tx) * ty +
                      (s(iy, ix + 1) * tx + s(iy, ix) * (1 - tx)) * (1 - ty);
      dst[(kSide - 1 - i) * kSide + j] = referenceMap(v, window.lo, window.hi);
    }
  }
  return dst;
}

// dr2trn / dr4trn (columnStep 1) and dr2strn (columnStep 2).
template <typename Sample>
std::vector<uint8_t> referenceGeneralTransfer(const Sample* src, int width, int height, int32_t ww, int32_t wc,
                                              int columnStep) {
  // An odd width loses its last column when columns are skipped: width 5 gives two output pixels,
  // from columns 0 and 2.
  const int outWidth = columnStep == 1 ? width : width / 2;
  std::vector<uint8_t> dst(static_cast<size_t>(outWidth) * height);
  const float half = static_cast<float>(ww) * 0.5f;
  const float hi = static_cast<float>(wc) + half;
  const float lo = static_cast<float>(wc) - half;
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < outWidth; ++c) {
      dst[(height - 1 - r) * outWidth + c] = referenceMap(static_cast<float>(src[r * width + c * columnStep]), lo, hi);
    }
  }
  return dst;
}

// Rounds the row up to a multiple of 4 bytes, as BMP rows require: 5 gives 8, and 8 stays 8.
inline int paddedRowLength(int outW) {
  return outW % 4 == 0 ? outW : (outW / 4) * 4 + 4;
}

// Writes only the outW pixels of each stored row; padding keeps what dst held.
inline void referenceLi2bmp(uint8_t* dst, const int16_t* src, int stride, int srcW, int srcH, int x0, int y0, int outW,
                            int outH, int32_t ww, int32_t wc) {
  const int rowLength = paddedRowLength(outW);
  const float hi = static_cast<float>(wc) + static_cast<float>(ww) * 0.5f;
  const float lo = static_cast<float>(wc) - static_cast<float>(ww) * 0.5f;
  // The scale maps the first and last output pixels to the first and last source pixels, so outH
  // and outW must be at least 2 to avoid dividing by 0.
  const float sy = static_cast<float>(srcH - 1) / static_cast<float>(outH - 1);
  const float sx = static_cast<float>(srcW - 1) / static_cast<float>(outW - 1);
  auto s = [&](int row, int col) { return static_cast<float>(src[row * stride + col]); };
  for (int i = 0; i < outH; ++i) {
    const float fy = static_cast<float>(i) * sy + static_cast<float>(y0);
    int ry = static_cast<int>(fy);
    float ty = fy - static_cast<float>(ry);
    // On the last source row, row ry + 1 would lie past the image. Stepping back one row and
    // weighting the lower one by 0.99 stays inside, at the cost of a slight blend: rows of 10 and
    // 20 give 19.9. Columns are treated the same way.
    if (ry == srcH - 1) {
      ry = srcH - 2;
      ty = 0.99f;
    }
    for (int j = 0; j < outW; ++j) {
      const float fx = static_cast<float>(j) * sx + static_cast<float>(x0);
      int rx = static_cast<int>(fx);
      float tx = fx - static_cast<float>(rx);
      if (rx == srcW - 1) {
        rx = srcW - 2;
        tx = 0.99f;
      }
      const float v = (s(ry, rx + 1) * tx + s(ry, rx) * (1 - tx)) * (1 - ty) +
                      (s(ry + 1, rx + 1) * tx + s(ry + 1, rx) * (1 - tx)) * ty;
      dst[(outH - 1 - i) * rowLength + j] = referenceMap(v, lo, hi);
    }
  }
}

}  // namespace tessik_test
