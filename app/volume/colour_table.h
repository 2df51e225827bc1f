#pragma once
// The colour ramp handed to the renderers, built from the tint: from the base colour at
// entry 0 to white at 255 along (i / 255)^factor.

#include "frame/program_state.h"
#include "volume/volume_state.h"

namespace kestrave::volume {

ColourTable RGBPLTMK(const frame::RenderTint& tint);

// The tint "VR" always starts with, whatever the operator chose in "Color".
constexpr frame::RenderTint kDefaultTint{150.0f, 70.0f, 0.0f, 0.5f};

}  // namespace kestrave::volume
