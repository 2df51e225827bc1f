#pragma once
// The library's retained 512 x 512 transfer function.

namespace tessik {

// Installs a new buffer (freeing the previous one); returns it for filling, or nullptr when memory is
// short (the slot is then empty).
float* replaceTransferSlot();
void releaseTransferSlot();
// The retained transfer function, or nullptr.
const float* transferSlot();

}  // namespace tessik
