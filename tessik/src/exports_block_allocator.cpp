/*
 * Exposes getting and releasing a block of 16-bit integers; the release takes no pointer.
 */
#include "block_allocator.h"
#include "tessik.h"

extern "C" {

int16_t* shortmalloc(int32_t a, int32_t b, int32_t c) {
  return tessik::allocateShortBlock(a, b, c);
}
void shortfree(void) {
  tessik::releaseShortBlock();
}

}  // extern "C"
