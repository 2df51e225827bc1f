#include "displacement_field.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "kestrave/worker_fan_out.h"

namespace lumra {

float DisplacementField::uniformDraw() {
  // Fifteen bits per draw, as the generator gives them on platforms where RAND_MAX is 32767.
  const long long draw = static_cast<long long>(std::rand());
  const int steps = static_cast<int>(draw * 32768 / (static_cast<long long>(RAND_MAX) + 1));
  return static_cast<float>(steps) * (1.0f / 32767.0f) - 0.5f;
}

void DisplacementField::axisWeights(float weights[2 * kRadius + 1]) {
  float sum = 0.0f;
  for (int d = -kRadius; d <= kRadius; ++d) {
    weights[d + kRadius] = std::exp(-0.8333333f * static_cast<float>(d * d));
    sum += weights[d + kRadius];
  }
  for (int d = 0; d <= 2 * kRadius; ++d) weights[d] /= sum;
}

namespace {

// Smooths along one axis: element e (three components) reads elements e + d * stride for d = -2 .. 2,
// with the position along the axis limited to 0 .. length - 1; the result is multiplied by scale.
void smoothLine(const float* source, float* target, int length, size_t stride, const float* weights, float scale) {
  for (int position = 0; position < length; ++position)
    for (int component = 0; component < 3; ++component) {
      float sum = 0.0f;
      for (int d = -DisplacementField::kRadius; d <= DisplacementField::kRadius; ++d) {
        const int neighbour = std::min(std::max(position + d, 0), length - 1);
        sum += weights[d + DisplacementField::kRadius] * source[3 * stride * neighbour + component];
      }
      target[3 * stride * position + component] = sum * scale;
    }
}

}  // namespace

bool DisplacementField::build(int32_t width, int32_t height, int workers) {
  values_.reset();
  if (width <= 0 || height <= 0) return false;
  const size_t elements = static_cast<size_t>(width) * static_cast<size_t>(height) * kLayers;
  LargeBuffer<float> drawn = allocateLarge<float>(3 * elements);
  LargeBuffer<float> smoothed = allocateLarge<float>(3 * elements);
  if (!drawn || !smoothed) return false;
  // Draws in the order layer, row, column, component, which is the storage order.
  for (size_t i = 0; i < 3 * elements; ++i) drawn[i] = uniformDraw();

  float weights[2 * kRadius + 1];
  axisWeights(weights);
  const size_t rowLength = static_cast<size_t>(width);
  const size_t layerSize = rowLength * static_cast<size_t>(height);
  const int lineWorkers = std::max(workers, 1);
  // Along columns (drawn -> smoothed), then rows (smoothed -> drawn), then layers (drawn -> smoothed, times 2).
  kestrave::fanOut(lineWorkers, [&](int worker) {
    for (size_t line = worker; line < static_cast<size_t>(height) * kLayers; line += lineWorkers)
      smoothLine(&drawn[3 * rowLength * line], &smoothed[3 * rowLength * line], width, 1, weights, 1.0f);
  });
  kestrave::fanOut(lineWorkers, [&](int worker) {
    for (int layer = worker; layer < kLayers; layer += lineWorkers)
      for (int column = 0; column < width; ++column) {
        const size_t start = 3 * (layerSize * layer + column);
        smoothLine(&smoothed[start], &drawn[start], height, rowLength, weights, 1.0f);
      }
  });
  kestrave::fanOut(lineWorkers, [&](int worker) {
    for (size_t line = worker; line < layerSize; line += lineWorkers)
      smoothLine(&drawn[3 * line], &smoothed[3 * line], kLayers, layerSize, weights, 2.0f);
  });
  width_ = width;
  height_ = height;
  values_ = std::move(smoothed);
  return true;
}

}  // namespace lumra
