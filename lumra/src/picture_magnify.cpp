#include "picture_magnify.h"

#include <cstddef>
#include <memory>
#include <new>

#include "catmull_rom.h"
#include "ray_caster.h"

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

}  // namespace

void magnifyCubic(uint8_t* dst, const uint8_t* src, int32_t dstWidth, int32_t dstHeight, int32_t srcWidth,
                  int32_t srcHeight) {
  if (dstWidth < 2 || dstHeight < 2 || srcWidth < 1 || srcHeight < 1) return;
  const float ratioX = static_cast<float>(srcWidth - 1) / static_cast<float>(dstWidth - 1);
  const float ratioY = static_cast<float>(srcHeight - 1) / static_cast<float>(dstHeight - 1);
  // Column taps are the same for every row.
  std::unique_ptr<Tap[]> columns(new (std::nothrow) Tap[dstWidth]);
  if (!columns) return;
  for (int j = 0; j < dstWidth; ++j) columns[j] = tapAt(j, ratioX, srcWidth);
  for (int i = 0; i < dstHeight; ++i) {
    const Tap row = tapAt(i, ratioY, srcHeight);
    const uint8_t* sourceRows[4];
    for (int k = 0; k < 4; ++k) sourceRows[k] = src + static_cast<size_t>(row.index[k]) * srcWidth * 4;
    uint8_t* out = dst + static_cast<size_t>(i) * dstWidth * 4;
    for (int j = 0; j < dstWidth; ++j, out += 4) {
      const Tap& column = columns[j];
      for (int channel = 0; channel < 3; ++channel) {
        float across[4];
        for (int k = 0; k < 4; ++k) {
          const uint8_t* line = sourceRows[k] + channel;
          across[k] = catmullRom(line[4 * column.index[0]], line[4 * column.index[1]], line[4 * column.index[2]],
                                 line[4 * column.index[3]], column.fraction);
        }
        out[channel] = channelRounded(catmullRom(across[0], across[1], across[2], across[3], row.fraction));
      }
    }
  }
}

}  // namespace lumra
