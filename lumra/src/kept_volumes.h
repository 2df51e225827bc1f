#pragma once
// What callers state of their volumes between calls. A volume named by a generation stays unchanged until its
// caller states another, so the structures built from it (the empty-space map of a threshold) serve the calls
// that follow. A volume without a stated generation gets fresh structures in every call.

#include <cstdint>

#include "empty_space.h"

namespace lumra {

// Records generation `generation` of the volume at `volume` with these sizes; 0 withdraws it. Either way the
// structures of its earlier generations are dropped.
void stateGeneration(const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, uint64_t generation);

// The library's own edits end the generation of the volume they write, whatever its sizes.
void forgetVolume(const int16_t* volume);

// The empty-space map of the volume for threshold `low`: the one kept for its present generation, or one built
// now (and kept when the volume has a generation).
EmptySpaceMap emptySpaceMapOf(const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, float low, int workers);

}  // namespace lumra
