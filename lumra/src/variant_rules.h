#pragma once
// Building blocks of the ray renderers' rules: depth stepping, pixel formats and byte conversions.

#include <cstdint>

#include "ray_caster.h"

namespace lumra {

enum class DepthSteps { kWhole, kHalf };
enum class ByteConversion { kTruncate, kRound };

// Samples at whole depths -floor(ny/2) .. floor(ny/2) - 1, or at half depths F/2 for F = -ny .. ny - 1.
template <DepthSteps kSteps>
struct DepthStepping {
  static constexpr int kStepsPerSample = kSteps == DepthSteps::kWhole ? 1 : 2;
  int sampleCount(const RenderFrame& f) const { return kSteps == DepthSteps::kWhole ? (f.ny / 2) * 2 : 2 * f.ny; }
  float depthOf(const RenderFrame& f, int step) const {
    return kSteps == DepthSteps::kWhole ? static_cast<float>(step - f.ny / 2) : static_cast<float>(step - f.ny) * 0.5f;
  }
  // Narrows [first, end) to the steps of the ray through (u, v) that may lie inside the bounds of kClipEdge.
  template <int kClipEdge>
  void clipSteps(const RenderFrame& f, float u, float v, int& first, int& end) const {
    if (kSteps == DepthSteps::kWhole)
      clipRaySteps<kClipEdge>(f, u, v, -static_cast<double>(f.ny / 2), 1.0, first, end);
    else
      clipRaySteps<kClipEdge>(f, u, v, -static_cast<double>(f.ny) * 0.5, 0.5, first, end);
  }
};

// Blue, green, red into the first three bytes of a pixel of kBytes bytes (the fourth, if any, is left alone).
template <int kBytes, ByteConversion kConversion>
struct BgrStore {
  static constexpr int kBytesPerPixel = kBytes;
  static uint8_t convert(float value) {
    return kConversion == ByteConversion::kTruncate ? channelTruncated(value) : channelRounded(value);
  }
  void store(uint8_t* pixel, const RaySums& sums) const {
    pixel[0] = convert(sums.blue);
    pixel[1] = convert(sums.green);
    pixel[2] = convert(sums.red);
  }
};

// The interpolated volume at the sample position.
struct InterpolatedValue {
  template <typename Ray>
  float sampleValue(const RenderFrame& f, const Ray&, const Point3& p) const {
    return trilin16(f.volume, f.nx, f.ny, p.x, p.y, p.z);
  }
};

// Share of a sample's colour without further dimming.
struct PlainWeight {
  template <typename Ray>
  float weight(float factor, float alpha, float T, const Ray&, int) const {
    return factor * alpha * T;
  }
};

// A ray through a view-plane position (u, v).
struct PlaneRay {
  float u, v;
};

}  // namespace lumra
