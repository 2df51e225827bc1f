#pragma once
// What every picture of the phantom shares: the one 512^3 volume of a process and the default colour ramp.

#include <cmath>
#include <cstdint>
#include <vector>

#include "phantom.h"

namespace kestrave::phantom {

// Built on first use and shared by every caller in the process (it is 256 MiB).
inline const std::vector<int16_t>& sharedVolume512() {
  static const std::vector<int16_t> volume = makeVolume(512);
  return volume;
}

// The program's default ramp: (150, 70, 0) brightening to white along sqrt(i / 255); red, green, blue ramps.
inline std::vector<float> defaultColourRamp() {
  std::vector<float> colours(768);
  const float bases[3] = {150.0f, 70.0f, 0.0f};
  for (int i = 0; i < 256; ++i) {
    const float g = static_cast<float>(std::pow(i / 255.0, 0.5));
    for (int channel = 0; channel < 3; ++channel)
      colours[256 * channel + i] = std::nearbyint(bases[channel] + (255.0f - bases[channel]) * g);
  }
  return colours;
}

}  // namespace kestrave::phantom
