#include "block_allocator.h"

#include <cstddef>
#include <cstdlib>
#include <limits>

#include "retained_slots.h"

namespace tessik {

int16_t* allocateShortBlock(int32_t a, int32_t b, int32_t c) noexcept {
  // The product is formed in 128 bits: three 32-bit factors cannot overflow it.
  const __int128 elements = static_cast<__int128>(a) * b * c;
  void* block = nullptr;
  if (elements >= 0 && elements <= static_cast<__int128>(std::numeric_limits<size_t>::max() / 2)) {
    block = std::malloc(static_cast<size_t>(elements) * 2);
  }
  shortBlockSlot().hold(block);
  return static_cast<int16_t*>(block);
}

void releaseShortBlock() noexcept {
  shortBlockSlot().release();
}

}  // namespace tessik
