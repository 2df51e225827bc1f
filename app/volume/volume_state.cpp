#include "volume/volume_state.h"

#include <cstdlib>

namespace kestrave::volume {

std::unique_ptr<VolumeBuffer> VolumeBuffer::create() {
  // calloc of a block this large maps fresh zero pages: nothing is written until used.
  auto* samples = static_cast<int16_t*>(std::calloc(kVolumeSamples, sizeof(int16_t)));
  if (samples == nullptr) return nullptr;
  return std::unique_ptr<VolumeBuffer>(new VolumeBuffer(samples));
}

VolumeBuffer::~VolumeBuffer() { std::free(samples_); }

}  // namespace kestrave::volume
