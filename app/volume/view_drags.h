#pragma once
// The arithmetic of the rendered-view drags: panning, turning about the third axis,
// spinning and tilting, and the threshold drag that moves CT1 and CT2.

#include <array>
#include <cstdint>
#include <string>

#include "volume/volume_state.h"

namespace kestrave::volume {

// A pointer position rounded to whole pixels (halves to even).
struct PixelPoint {
  int16_t x = 0;
  int16_t y = 0;
};
PixelPoint roundedPoint(float x, float y);

enum class RotationKind {
  Pan,       // "Shift   Mag." on
  Roll,      // "rota." on: the third angle, from the press point
  SpinTilt,  // otherwise
};

// One move of a rotation drag to (x, y).
void rotationStep(RotationKind kind, float x, float y, PixelPoint lastPoint, PixelPoint pressPoint, ViewAngles& angles,
                  std::array<float, 2>& pan);

struct ThresholdDrag {
  float width = 0;   // CT2 - CT1
  float centre = 0;  // CT1 + (CT2 - CT1) / 2
};

// The drag's start from the texts of CT1 and CT2, each value the nearest integer.
ThresholdDrag startThresholdDrag(const std::string& ct1Text, const std::string& ct2Text);

struct Thresholds {
  int16_t ct1 = 0;
  int16_t ct2 = 0;
};

// One move of a threshold drag to (x, y): the width follows x, the centre y, each limited
// (width 100..5000, centre -1000..5000); the new CT1 and CT2.
Thresholds thresholdStep(ThresholdDrag& drag, float x, float y, PixelPoint lastPoint);

}  // namespace kestrave::volume
