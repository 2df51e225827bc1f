#pragma once
// Maps view coordinates (horizontal u, vertical v, depth i) into volume coordinates.

#include <cmath>
#include <cstdint>

namespace lumra {

struct Point3 {
  float x;
  float y;
  float z;
};

// Sines and cosines of the three view angles, taken once per call.
struct ViewRotation {
  float c1, s1, c2, s2, c3, s3;

  ViewRotation(float a1, float a2, float a3)
      : c1(std::cos(a1)), s1(std::sin(a1)), c2(std::cos(a2)), s2(std::sin(a2)), c3(std::cos(a3)), s3(std::sin(a3)) {}

  // Turn by a1 in the horizontal plane, by a2 in the vertical plane, then by a3; the volume centre
  // (halfX, halfY, halfZ) is added last.
  Point3 map(float u, float v, float i, float halfX, float halfY, float halfZ) const {
    const float p = u * c1 + i * s1;
    const float m = i * c1 - u * s1;
    const float y = m * c2 + v * s2 + halfY;
    const float w = v * c2 - m * s2;
    const float x = p * c3 + w * s3 + halfX;
    const float z = w * c3 - p * s3 + halfZ;
    return {x, y, z};
  }

  // The largest change of any volume coordinate of map() per unit of u (its derivative along u).
  double largestChangeAlongU() const {
    const double a = static_cast<double>(c1) * c3 + static_cast<double>(s1) * s2 * s3;
    const double b = static_cast<double>(s1) * c2;
    const double c = static_cast<double>(s1) * s2 * c3 - static_cast<double>(c1) * s3;
    return std::fmax(std::fabs(a), std::fmax(std::fabs(b), std::fabs(c)));
  }

  // map() for a rotation whose third turn is none (s3 == 0, c3 == 1), with exactly its results: the last step
  // then multiplies by 1 and adds only zeros (a sum that is zero gets the half added after).
  Point3 mapWithoutRoll(float u, float v, float i, float halfX, float halfY, float halfZ) const {
    const float p = u * c1 + i * s1;
    const float m = i * c1 - u * s1;
    const float y = m * c2 + v * s2 + halfY;
    const float w = v * c2 - m * s2;
    return {p + halfX, y, w + halfZ};
  }
};

// Views whose turns let ViewRotation::map be written shorter, with exactly its results: a turn with sine 0 and
// cosine 1 multiplies by 1 and adds only zeros (x * 1 + y * 0 == x; a sum that is zero gets the half added after).
enum class Turn {
  kAny,
  kNoRoll,  // the third turn is none (ViewRotation::mapWithoutRoll)
  kNone,    // no turn at all: a position is (u + halfX, depth + halfY, v + halfZ)
};

inline Turn turnOf(const ViewRotation& r) {
  const bool noRoll = r.s3 == 0.0f && r.c3 == 1.0f;
  if (noRoll && r.s1 == 0.0f && r.s2 == 0.0f && r.c1 == 1.0f && r.c2 == 1.0f) return Turn::kNone;
  return noRoll ? Turn::kNoRoll : Turn::kAny;
}

// ViewRotation::map written for the turns of kTurn.
template <Turn kTurn>
inline Point3 mapTurned(const ViewRotation& r, float u, float v, float i, float halfX, float halfY, float halfZ) {
  if (kTurn == Turn::kNone) return {u + halfX, i + halfY, v + halfZ};
  if (kTurn == Turn::kNoRoll) return r.mapWithoutRoll(u, v, i, halfX, halfY, halfZ);
  return r.map(u, v, i, halfX, halfY, halfZ);
}

// Whether every sine and cosine of the view is 0, 1 or -1 up to a few units of rounding (turns by whole quarters):
// only a guess at where samples fall, which decides speed, never a result.
inline bool quarterTurns(const ViewRotation& r) {
  const auto nearUnitOrZero = [](float value) {
    const float magnitude = std::fabs(value);
    return magnitude < 1e-6f || std::fabs(magnitude - 1.0f) < 1e-6f;
  };
  return nearUnitOrZero(r.c1) && nearUnitOrZero(r.s1) && nearUnitOrZero(r.c2) && nearUnitOrZero(r.s2) &&
         nearUnitOrZero(r.c3) && nearUnitOrZero(r.s3);
}

}  // namespace lumra
