/*
 * Computes a 16-bit checksum one byte at a time through a 256-entry table that is built and
 * spot-checked at compile time.
 */
#include "crc16.h"

#include <array>

namespace tessik {
namespace {

constexpr std::array<uint16_t, 256> makeTable() {
  std::array<uint16_t, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    uint16_t crc = static_cast<uint16_t>(byte);
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1u) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001u) : crc >> 1;
    table[byte] = crc;
  }
  return table;
}

constexpr std::array<uint16_t, 256> kTable = makeTable();
static_assert(kTable[1] == 0xC0C1 && kTable[255] == 0x4040, "CRC-16/ARC table");

}  // namespace

uint16_t crc16Arc(const uint8_t* data, int length) {
  uint16_t crc = 0;
  // The data byte XORed with the low crc byte picks the entry: from 0, a single byte 0x01 gives
  // kTable[1] = 0xC0C1.
  for (int i = 0; i < length; ++i) crc = static_cast<uint16_t>((crc >> 8) ^ kTable[(data[i] ^ crc) & 0xFFu]);
  return crc;
}

}  // namespace tessik
