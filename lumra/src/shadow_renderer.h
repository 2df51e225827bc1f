#pragma once
// Depth renderer dimmed by the library's shadow volume.

#include <cstdint>

#include "variant_renderers.h"

namespace lumra {

// 8 workers, 24-bit, no zoom or pan, rounded bytes; each sample's share is scaled by the light that reaches
// it through the shadow volume (1 without one, or with one built for another grid size). Releases the
// shadow volume.
void renderShadowed(const VariantArguments& arguments, int32_t gridSize);

}  // namespace lumra
