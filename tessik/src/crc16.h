#pragma once

#include <cstdint>

namespace tessik {

// CRC-16/ARC (reflected polynomial 0xA001, initial 0, no final xor); a length <= 0 gives 0.
uint16_t crc16Arc(const uint8_t* data, int length);

}  // namespace tessik
