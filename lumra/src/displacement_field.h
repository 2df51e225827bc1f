#pragma once
// Smoothed random displacements: 32 layers of W x H elements of three floats (added to x, z and y),
// element (layer, row, column, component) at 3 * (column + W * (row + H * layer)) + component.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "large_buffer.h"

namespace lumra {

class DisplacementField {
 public:
  static constexpr int kLayers = 32;
  static constexpr int kRadius = 2;  // the smoothing kernel spans -2 .. 2 on each axis

  // Draws the field from the C library's generator (seeded by the caller) and smooths it with `workers`
  // workers. Returns false, with the generator's draws not taken, when the memory is not available.
  bool build(int32_t width, int32_t height, int workers);

  const float* element(int layer, int row, int column) const {
    return values_.get() +
           3 * (static_cast<size_t>(column) +
                static_cast<size_t>(width_) * (static_cast<size_t>(row) + static_cast<size_t>(height_) * layer));
  }

  // One uniform draw in -0.5 .. 0.5 from rand(), on a scale of 32768 steps whatever the generator's range.
  static float uniformDraw();
  // Weights of the kernel along one axis, normalised to sum 1; the kernel is their product over three axes.
  static void axisWeights(float weights[2 * kRadius + 1]);

 private:
  int32_t width_ = 0, height_ = 0;
  LargeBuffer<float> values_;
};

}  // namespace lumra
