#pragma once

#include <cstdint>

namespace tessik {

// Fades a 512 x 512 slice to 0 outside the centred field-of-view circle over a rim of `edge` pixels.
void fadeOutsideCircle(int16_t* dst, const int16_t* src, int offsetCode, float edge);

}  // namespace tessik
