#pragma once
// Advice that a large block of memory, not yet touched, be backed by huge pages where the system grants them:
// first touching hundreds of megabytes page by page costs more than the work done in them.

#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kestrave {

// The huge page size the advice aims at (x86-64's 2 MiB pages).
constexpr size_t kHugePageBytes = size_t{2} << 20;

// Advises the whole huge pages lying inside the block. Advice only: a refusal, or a system without it, changes
// nothing.
inline void adviseHugePages(void* block, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr uintptr_t kHugePage = kHugePageBytes;
  const uintptr_t begin = reinterpret_cast<uintptr_t>(block);
  const uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
  if (block && first < last) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)block;
  (void)bytes;
#endif
}

}  // namespace kestrave
