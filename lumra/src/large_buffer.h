#pragma once
// Scratch arrays of hundreds of megabytes. Backed by huge pages where the system offers them: first
// touching a buffer that size page by page costs more than the work done in it.

#include <cstddef>
#include <cstdlib>
#include <memory>

#include "kestrave/huge_pages.h"

namespace lumra {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

template <typename T>
using LargeBuffer = std::unique_ptr<T[], FreeDeleter>;

// count elements, uninitialised; null when the memory is not available (never throws).
template <typename T>
LargeBuffer<T> allocateLarge(size_t count) {
  constexpr size_t kHugePage = kestrave::kHugePageBytes;
  if (count == 0 || count > (~size_t(0) - kHugePage) / sizeof(T)) return LargeBuffer<T>();
  const size_t bytes = count * sizeof(T);
  if (bytes < kHugePage) return LargeBuffer<T>(static_cast<T*>(std::malloc(bytes)));
  const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* memory = std::aligned_alloc(kHugePage, rounded);
  kestrave::adviseHugePages(memory, rounded);
  return LargeBuffer<T>(static_cast<T*>(memory));
}

}  // namespace lumra
