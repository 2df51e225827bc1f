#pragma once
// What callers state of their volumes between calls. A volume named by a generation stays unchanged until its
// caller states another, so the structures built from it (the empty-space map of a threshold) serve the calls
// that follow. A volume without a stated generation gets fresh structures in every call.

#include <cstdint>
#include <memory>

#include "brick_bounds.h"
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

// Whether the volume has a stated generation, so that structures built from it are kept.
bool volumeKept(const int16_t* volume, int32_t nx, int32_t ny, int32_t nz);

// The brick bounds of the volume: the kept ones, or built now and kept for its generation; null when the memory
// is not available.
std::shared_ptr<const BrickBounds> brickBoundsOf(const int16_t* volume, int32_t nx, int32_t ny, int32_t nz,
                                                 int workers);

}  // namespace lumra
