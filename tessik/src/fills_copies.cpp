/*
 * Sets, moves, scales and byte-swaps runs of elements in buffers the caller owns, keeping no state
 * between calls. Each public function returns on a count of zero or less before the count becomes
 * a size_t. Untyped data goes through unsigned char pointers with memcpy or memmove, so it needs
 * no particular alignment or element type.
 */
#include "fills_copies.h"

#include <cstddef>
#include <cstring>

#include "numeric_rules.h"

namespace tessik {

namespace {
// Needs a count already known to be positive, since -1 would turn into the largest size_t.
// Widening before the multiplication keeps byte sizes from overflowing int32_t: 600000000
// four-byte elements make 2400000000 bytes.
size_t elements(int32_t count) {
  return static_cast<size_t>(count);
}
}  // namespace

void fillBytes(uint8_t* dst, int32_t value, int32_t count) noexcept {
  if (count <= 0) return;
  std::memset(dst, value & 0xFF, elements(count));
}

void fill16(int16_t* dst, int32_t value, int32_t count) noexcept {
  if (count <= 0) return;
  const int16_t element = store16(value);
  for (size_t i = 0; i < elements(count); ++i) dst[i] = element;
}

void fill32(void* dst, int32_t bitPattern, int32_t count) noexcept {
  if (count <= 0) return;
  // Through uint32_t with memcpy so float arrays are filled without aliasing an int over them.
  auto* bytes = static_cast<unsigned char*>(dst);
  // The bits are kept, not converted to a number: 0x3F800000 fills a float array with 1.0.
  const uint32_t pattern = static_cast<uint32_t>(bitPattern);
  for (size_t i = 0; i < elements(count); ++i) std::memcpy(bytes + 4 * i, &pattern, 4);
}

// The copies move whole blocks; memmove keeps even a (unsupported) overlap well-defined.
void copyBytes(uint8_t* dst, const uint8_t* src, int32_t count) noexcept {
  if (count <= 0) return;
  std::memmove(dst, src, elements(count));
}

void copy16(int16_t* dst, const int16_t* src, int32_t count) noexcept {
  if (count <= 0) return;
  std::memmove(dst, src, 2 * elements(count));
}

void copy32(void* dst, const void* src, int32_t count) noexcept {
  if (count <= 0) return;
  std::memmove(dst, src, 4 * elements(count));
}

void copy32Strided(void* dst, int32_t dstStep, const void* src, int32_t srcStep, int32_t count) noexcept {
  if (count <= 0) return;
  auto* to = static_cast<unsigned char*>(dst);
  const auto* from = static_cast<const unsigned char*>(src);
  // Signed strides let a negative step walk backwards from the pointer; srcStep 512 with dstStep 1
  // gathers a column of 512-wide rows into a contiguous run.
  const ptrdiff_t toStride = 4 * static_cast<ptrdiff_t>(dstStep);
  const ptrdiff_t fromStride = 4 * static_cast<ptrdiff_t>(srcStep);
  for (ptrdiff_t i = 0; i < count; ++i) std::memcpy(to + i * toStride, from + i * fromStride, 4);
}

void copyScaled(float* dst, const float* src, float k, int32_t count) noexcept {
  if (count <= 0) return;
  for (size_t i = 0; i < elements(count); ++i) dst[i] = src[i] * k;
}

void swapBytes16(void* data, int32_t count) noexcept {
  if (count <= 0) return;
  auto* bytes = static_cast<unsigned char*>(data);
  for (size_t i = 0; i < elements(count); ++i) {
    uint16_t value;
    std::memcpy(&value, bytes + 2 * i, 2);
    // The shift works on a promoted int, so the cast must drop the bits above 15: 0x1234 gives
    // 0x123412, then 0x3412.
    value = static_cast<uint16_t>((value >> 8) | (value << 8));
    std::memcpy(bytes + 2 * i, &value, 2);
  }
}

void swapBytes32(void* data, int32_t count) noexcept {
  if (count <= 0) return;
  auto* bytes = static_cast<unsigned char*>(data);
  for (size_t i = 0; i < elements(count); ++i) {
    uint32_t value;
    std::memcpy(&value, bytes + 4 * i, 4);
    value = __builtin_bswap32(value);
    std::memcpy(bytes + 4 * i, &value, 4);
  }
}

}  // namespace tessik
