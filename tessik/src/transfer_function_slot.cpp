#include "transfer_function_slot.h"

#include <new>

#include "transfer_function.h"

namespace tessik {
namespace {

// Process-wide slot, not locked: calls that use it must not run concurrently.
float* slot = nullptr;

}  // namespace

float* replaceTransferSlot() {
  // The old buffer is freed here rather than dropped: nothing outside the library holds it.
  releaseTransferSlot();
  slot = new (std::nothrow) float[kTransferFloats];
  return slot;
}

void releaseTransferSlot() {
  delete[] slot;
  slot = nullptr;
}

const float* transferSlot() {
  return slot;
}

}  // namespace tessik
