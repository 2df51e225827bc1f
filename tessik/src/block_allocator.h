#pragma once
// The retained 16-bit block.

#include <cstdint>

namespace tessik {

// Allocates a*b*c uninitialised 16-bit elements and keeps the block; nullptr when the size is negative,
// does not fit the address space, or memory cannot be had.
int16_t* allocateShortBlock(int32_t a, int32_t b, int32_t c) noexcept;
void releaseShortBlock() noexcept;

}  // namespace tessik
