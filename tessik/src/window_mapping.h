#pragma once
// Window mapping of a sample to a grey byte: v >= hi gives 255, else v <= lo gives 0, else the half-up
// truncation of (v - lo) / (hi - lo) * 255. The tests come in that order, so a window of zero or negative
// width maps by its upper bound alone and never divides.

#include <cstdint>

namespace tessik {

struct WindowBounds {
  float lo;
  float hi;

  // Whether some value lies strictly between the bounds; otherwise mapAbove alone decides.
  bool open() const noexcept { return lo < hi; }
};

// Bounds of the 512 x 512 slice transfers: 16-bit width and centre, width halved in integers.
inline WindowBounds integerWindow(int32_t width16, int32_t centre16) noexcept {
  const int32_t width = static_cast<int16_t>(static_cast<uint16_t>(width16 & 0xFFFF));
  const int32_t centre = static_cast<int16_t>(static_cast<uint16_t>(centre16 & 0xFFFF));
  const int32_t half = width / 2;
  return {static_cast<float>(centre - half), static_cast<float>(centre + half)};
}

// Bounds of the general-size transfers: 32-bit width and centre, width halved in float.
inline WindowBounds floatWindow(int32_t width, int32_t centre) noexcept {
  const float half = static_cast<float>(width) * 0.5f;
  return {static_cast<float>(centre) - half, static_cast<float>(centre) + half};
}

// The mapping for an open window (lo < hi). Branch-free so row loops vectorise: the scaled value is formed
// for every sample and limited to 0 .. 255.5 before conversion, which changes nothing for samples strictly
// inside the window (there it lies in 0.5 .. 255.5) and keeps the conversion defined elsewhere and for NaN.
inline uint8_t mapOpenWindow(float v, float lo, float hi, float range) noexcept {
  float scaled = (v - lo) / range * 255.0f + 0.5f;
  scaled = scaled > 0.0f ? scaled : 0.0f;  // NaN lands here too
  scaled = scaled < 255.5f ? scaled : 255.5f;
  const int32_t inside = static_cast<int32_t>(scaled);
  return static_cast<uint8_t>(v >= hi ? 255 : (v <= lo ? 0 : inside));
}

// The mapping for a window without interior (hi <= lo).
inline uint8_t mapClosedWindow(float v, float hi) noexcept {
  return static_cast<uint8_t>(v >= hi ? 255 : 0);
}

inline uint8_t mapSample(float v, const WindowBounds& window) noexcept {
  return window.open() ? mapOpenWindow(v, window.lo, window.hi, window.hi - window.lo) : mapClosedWindow(v, window.hi);
}

}  // namespace tessik
