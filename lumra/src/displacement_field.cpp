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

// Smooths along a row: value k of each element (three floats) reads the elements position + d, d = -2 .. 2,
// limited to 0 .. length - 1.
void smoothRow(const float* source, float* target, int length, const float* weights) {
  for (int position = 0; position < length; ++position)
    for (int component = 0; component < 3; ++component) {
      float sum = 0.0f;
      for (int d = -DisplacementField::kRadius; d <= DisplacementField::kRadius; ++d) {
        const int neighbour = std::min(std::max(position + d, 0), length - 1);
        sum += weights[d + DisplacementField::kRadius] * source[3 * neighbour + component];
      }
      target[3 * position + component] = sum;
    }
}

// Smooths across whole lines of `count` floats: target line `index` of `lines` blends source lines
// index + d, d = -2 .. 2 (limited to the lines), in that order, then scales. Runs along memory.
void smoothAcross(const float* source, float* target, int index, int lines, size_t count, const float* weights,
                  float scale) {
  const float* neighbours[2 * DisplacementField::kRadius + 1];
  for (int d = -DisplacementField::kRadius; d <= DisplacementField::kRadius; ++d)
    neighbours[d + DisplacementField::kRadius] = source + count * std::min(std::max(index + d, 0), lines - 1);
  float* out = target + count * index;
  for (size_t k = 0; k < count; ++k) {
    float sum = 0.0f;
    for (int d = 0; d <= 2 * DisplacementField::kRadius; ++d) sum += weights[d] * neighbours[d][k];
    out[k] = sum * scale;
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
      smoothRow(&drawn[3 * rowLength * line], &smoothed[3 * rowLength * line], width, weights);
  });
  kestrave::fanOut(lineWorkers, [&](int worker) {
    for (int layer = worker; layer < kLayers; layer += lineWorkers)
      for (int row = 0; row < height; ++row)
        smoothAcross(&smoothed[3 * layerSize * layer], &drawn[3 * layerSize * layer], row, height, 3 * rowLength,
                     weights, 1.0f);
  });
  kestrave::fanOut(lineWorkers, [&](int worker) {
    for (int layer = worker; layer < kLayers; layer += lineWorkers)
      smoothAcross(drawn.get(), smoothed.get(), layer, kLayers, 3 * layerSize, weights, 2.0f);
  });
  width_ = width;
  height_ = height;
  values_ = std::move(smoothed);
  return true;
}

}  // namespace lumra
