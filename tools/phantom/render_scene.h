#pragma once
// What every picture of the phantom shares: the one 512^3 volume of a process and the default colour ramp.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "phantom.h"

namespace kestrave::phantom {

// Built on first use and shared by every caller in the process (it is 256 MiB). Its memory is asked for in huge
// pages where the system grants them, as the program asks for its volume's, so that a render of the phantom costs
// what a render of the program's volume costs.
inline const std::vector<int16_t>& sharedVolume512() {
  static const std::vector<int16_t> volume = [] {
    const std::vector<int16_t> samples = makeVolume(512);
    std::vector<int16_t> held;
    held.reserve(samples.size());  // fresh pages from the system, not yet touched
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Advice only, on the whole huge pages inside the block: a refusal changes nothing.
    constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(held.data());
    const uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t last = (begin + samples.size() * sizeof(int16_t)) & ~(kHugePage - 1);
    if (first < last) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
    held.assign(samples.begin(), samples.end());
    return held;
  }();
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
