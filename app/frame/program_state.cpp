#include "frame/program_state.h"

namespace kestrave::frame {

namespace {

void put32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void put16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

void DisplayPicture::fillHeaderAndPalette() {
  header.fill(0);
  uint8_t* at = header.data();
  put32(at + 0, 40);              // header size
  put32(at + 4, kSliceSide);      // width
  put32(at + 8, kSliceSide);      // height, positive: rows stored bottom-up
  put16(at + 12, 1);              // planes
  put16(at + 14, 8);              // bits per pixel
  put32(at + 16, 0);              // uncompressed
  put32(at + 20, kSliceSamples);  // image size; resolutions and colour counts stay 0
  for (int i = 0; i < 256; ++i) {
    palette[static_cast<size_t>(i) * 4 + 0] = static_cast<uint8_t>(i);
    palette[static_cast<size_t>(i) * 4 + 1] = static_cast<uint8_t>(i);
    palette[static_cast<size_t>(i) * 4 + 2] = static_cast<uint8_t>(i);
    palette[static_cast<size_t>(i) * 4 + 3] = 0;
  }
}

}  // namespace kestrave::frame
