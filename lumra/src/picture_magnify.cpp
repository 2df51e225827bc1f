#include "picture_magnify.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>

#include "catmull_rom.h"
#include "kestrave/worker_fan_out.h"
#include "ray_caster.h"
#include "vector_clones.h"

namespace lumra {
namespace {

// Source position of a destination index: the integer part (truncation) and the fraction beyond it.
struct Tap {
  int index[4];  // index - 1 .. index + 2, limited to the source
  float fraction;
};

Tap tapAt(int destination, float ratio, int sourceCount) {
  const float position = static_cast<float>(destination) * ratio;
  const int whole = static_cast<int>(position);
  Tap tap;
  tap.fraction = position - static_cast<float>(whole);
  for (int k = 0; k < 4; ++k) {
    const int index = whole - 1 + k;
    tap.index[k] = index < 0 ? 0 : (index >= sourceCount ? sourceCount - 1 : index);
  }
  return tap;
}

// The horizontal cubics of one source row for every destination column, one plane per channel. A source row
// serves several destination rows; its cubics are the same each time, so they are formed once.
LUMRA_VECTOR_CLONES
void crossRow(const uint8_t* line, const int* __restrict taps, const float* __restrict fractions, int width,
              float* __restrict blue, float* __restrict green, float* __restrict red) {
  for (int j = 0; j < width; ++j) {
    const int* tap = taps + 4 * j;
    const float t = fractions[j];
    const uint8_t* p0 = line + 4 * tap[0];
    const uint8_t* p1 = line + 4 * tap[1];
    const uint8_t* p2 = line + 4 * tap[2];
    const uint8_t* p3 = line + 4 * tap[3];
    blue[j] = catmullRom(p0[0], p1[0], p2[0], p3[0], t);
    green[j] = catmullRom(p0[1], p1[1], p2[1], p3[1], t);
    red[j] = catmullRom(p0[2], p1[2], p2[2], p3[2], t);
  }
}

// The vertical cubic through four row planes, limited to 0 .. 254.9 and rounded (channelRounded, lane-wise).
LUMRA_VECTOR_CLONES
void downColumns(const float* __restrict r0, const float* __restrict r1, const float* __restrict r2,
                 const float* __restrict r3, float t, int width, int* __restrict out) {
  for (int j = 0; j < width; ++j) {
    float value = catmullRom(r0[j], r1[j], r2[j], r3[j], t);
    value = value > 0.0f ? value : 0.0f;
    value = value >= 254.9f ? 254.9f : value;
    out[j] = static_cast<int>(value + 0.5f);
  }
}

// Destination rows rowBegin .. rowEnd - 1, with their own scratch: four slots of horizontal cubics (3 planes
// each) and 3 result rows. Leaves the rows as they are when the scratch is not available.
void magnifyRows(uint8_t* dst, const uint8_t* src, int32_t dstWidth, int32_t srcWidth, int32_t srcHeight, float ratioY,
                 const int* taps, const float* fractions, int rowBegin, int rowEnd) {
  const size_t width = static_cast<size_t>(dstWidth);
  std::unique_ptr<float[]> planes(new (std::nothrow) float[4 * 3 * width]);
  std::unique_ptr<int[]> results(new (std::nothrow) int[3 * width]);
  if (!planes || !results) return;
  // Source row held by each slot; a row lives in slot (row mod 4), so the four rows of one destination row,
  // consecutive before limiting, never compete for a slot.
  int slotRow[4] = {-1, -1, -1, -1};
  for (int i = rowBegin; i < rowEnd; ++i) {
    const Tap row = tapAt(i, ratioY, srcHeight);
    const float* across[4][3];
    for (int k = 0; k < 4; ++k) {
      const int sourceRow = row.index[k];
      const int slot = sourceRow & 3;
      float* blue = planes.get() + 3 * width * slot;
      if (slotRow[slot] != sourceRow) {
        crossRow(src + static_cast<size_t>(sourceRow) * srcWidth * 4, taps, fractions, dstWidth, blue, blue + width,
                 blue + 2 * width);
        slotRow[slot] = sourceRow;
      }
      for (int channel = 0; channel < 3; ++channel) across[k][channel] = blue + channel * width;
    }
    uint8_t* out = dst + static_cast<size_t>(i) * width * 4;
    for (int channel = 0; channel < 3; ++channel) {
      downColumns(across[0][channel], across[1][channel], across[2][channel], across[3][channel], row.fraction,
                  dstWidth, results.get() + channel * width);
    }
    for (size_t j = 0; j < width; ++j) {
      out[4 * j] = static_cast<uint8_t>(results[j]);
      out[4 * j + 1] = static_cast<uint8_t>(results[width + j]);
      out[4 * j + 2] = static_cast<uint8_t>(results[2 * width + j]);
    }
  }
}

}  // namespace

void magnifyCubic(uint8_t* dst, const uint8_t* src, int32_t dstWidth, int32_t dstHeight, int32_t srcWidth,
                  int32_t srcHeight) {
  if (dstWidth < 2 || dstHeight < 2 || srcWidth < 1 || srcHeight < 1) return;
  const float ratioX = static_cast<float>(srcWidth - 1) / static_cast<float>(dstWidth - 1);
  const float ratioY = static_cast<float>(srcHeight - 1) / static_cast<float>(dstHeight - 1);
  const size_t width = static_cast<size_t>(dstWidth);
  // Column taps and fractions, the same for every row.
  std::unique_ptr<int[]> taps(new (std::nothrow) int[4 * width]);
  std::unique_ptr<float[]> fractions(new (std::nothrow) float[width]);
  if (!taps || !fractions) return;
  for (size_t j = 0; j < width; ++j) {
    const Tap column = tapAt(static_cast<int>(j), ratioX, srcWidth);
    for (int k = 0; k < 4; ++k) taps[4 * j + k] = column.index[k];
    fractions[j] = column.fraction;
  }
  // Rows are independent; a large picture is shared among the cores in blocks of rows (each block forms the
  // horizontal cubics of the source rows it needs itself).
  constexpr size_t kPixelsPerBlock = size_t(1) << 15;
  const int rowsPerBlock = static_cast<int>(std::max<size_t>(4, kPixelsPerBlock / width));
  kestrave::fanOutChunks(kestrave::availableCores(), dstHeight, rowsPerBlock, [&](int rowBegin, int rowEnd) {
    magnifyRows(dst, src, dstWidth, srcWidth, srcHeight, ratioY, taps.get(), fractions.get(), rowBegin, rowEnd);
  });
}

}  // namespace lumra
