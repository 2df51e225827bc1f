#include "retained_slots.h"

#include <cstdlib>

namespace tessik {

namespace {
RetainedSlot shortBlock;  // constant-initialised: usable before any static constructor runs
}  // namespace

void RetainedSlot::release() noexcept {
  std::free(block_);
  block_ = nullptr;
}

RetainedSlot& shortBlockSlot() noexcept {
  return shortBlock;
}

}  // namespace tessik
