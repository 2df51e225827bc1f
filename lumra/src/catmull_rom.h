#pragma once
// The Catmull-Rom cubic through four equally spaced values, evaluated between p1 (t = 0) and p2 (t = 1).

namespace lumra {

// Evaluated term by term in this order so every caller rounds the same way.
inline float catmullRom(float p0, float p1, float p2, float p3, float t) {
  const float t2 = t * t;
  const float t3 = t2 * t;
  return p1 + t * (p2 - p0) / 2.0f + t2 * (p0 - 2.5f * p1 + 2.0f * p2 - p3 / 2.0f) +
         t3 * (1.5f * p1 - p0 / 2.0f - 1.5f * p2 + p3 / 2.0f);
}

}  // namespace lumra
