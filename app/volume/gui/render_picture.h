#pragma once
// RenderBuffer as a picture, row 0 at the bottom. Its bytes are blue, green, red and an
// unused byte, which is what a 32-bit RGB image holds, so no conversion is needed.

#include <QImage>

#include "volume/volume_state.h"

namespace kestrave::volume {

inline QImage renderBufferImage(const VolumeState& volumes) {
  const int width = volumes.renderWidth;
  const int height = volumes.renderHeight;
  if (width < 1 || height < 1 || volumes.renderBuffer.size() < size_t{4} * width * height) return QImage();
  const QImage bottomUp(volumes.renderBuffer.data(), width, height, 4 * width, QImage::Format_RGB32);
  return bottomUp.mirrored(false, true);
}

}  // namespace kestrave::volume
