#include "volume/volume_state.h"

#include <sys/mman.h>

#include <atomic>
#include <cstring>

#include "kestrave/huge_pages.h"

namespace kestrave::volume {

std::unique_ptr<VolumeBuffer> VolumeBuffer::create() {
  // Fresh anonymous pages read as zero without being written, so nothing is touched until
  // used. Huge pages, where the system grants them, cut the page faults of reading a whole
  // volume in by a factor of 512 (advice only: a refusal changes nothing).
  void* memory = ::mmap(nullptr, kVolumeBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return nullptr;
  adviseHugePages(memory, kVolumeBytes);
  return std::unique_ptr<VolumeBuffer>(new VolumeBuffer(static_cast<int16_t*>(memory)));
}

VolumeBuffer::~VolumeBuffer() {
  ::munmap(samples_, kVolumeBytes);
}

void VolumeBuffer::clear() {
  // Private anonymous pages given up this way read as zero when next touched.
  if (::madvise(samples_, kVolumeBytes, MADV_DONTNEED) != 0) std::memset(samples_, 0, kVolumeBytes);
  markChanged();
}

void VolumeBuffer::markChanged() {
  static std::atomic<uint64_t> lastGeneration{0};
  generation_ = ++lastGeneration;
}

}  // namespace kestrave::volume
