// C entry point through which a caller states that its volume stays unchanged between calls.
#include "kept_volumes.h"
#include "lumra.h"

extern "C" void vr3dgeneration(const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, uint64_t generation) {
  try {
    lumra::stateGeneration(volume, nx, ny, nz, generation);
  } catch (...) {
    // Nothing is kept then: every renderer builds its structures afresh, as without a generation.
    lumra::forgetVolume(volume);
  }
}
