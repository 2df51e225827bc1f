/*
 * Light is carried through the volume layer by layer: each cell looks up where its ray crossed the
 * previous layer, then dims that value by the opacity of one sample. lightSweep does this for five
 * directions and stores their mean, and litRender takes that result, with the same S, and blends
 * between its layers while marching each picture ray. The two previews show a single light, one
 * through the same cell step and one by marching straight towards the light. All share the
 * rotation and the nearest-sample opacity, so a change there moves every result.
 */
#pragma once
// Straightforward single-threaded forms of the light sweep, the renderers lit through it and the
// single-light previews: the oracle for the library's versions, byte for byte.

#include <cmath>
#include <cstdint>
#include <vector>

#include "reference_renderer.h"

namespace reference {

// Runs from P1 at t = 0 to P2 at t = 1, with P0 and P3 shaping the slopes: 0, 0, 1, 1 at 0.5 gives
// 0.5. The result can pass beyond the four points, so callers limit it. Regrouping the terms can
// change the last bit, which matters for an exact comparison.
inline float catmullRom(float P0, float P1, float P2, float P3, float t) {
  return P1 + t * (P2 - P0) / 2.0f + t * t * (P0 - 2.5f * P1 + 2.0f * P2 - P3 / 2.0f) +
         t * t * t * (1.5f * P1 - P0 / 2.0f - 1.5f * P2 + P3 / 2.0f);
}

inline int limit(int i, int lo, int hi) {
  return i < lo ? lo : (i > hi ? hi : i);
}
inline float limit01(float value) {
  return value <= 0.0f ? 0.0f : (value >= 1.0f ? 1.0f : value);
}

inline float lightcubic(const float* map, int S, int xi, float fx, int yi, float fy) {
  // Cells on or beyond the map's border count as fully lit, so light entering from the side is not
  // dimmed.
  if (!(0 < xi && xi < S - 1) || !(0 < yi && yi < S - 1)) return 1.0f;
  float rowValue[4];
  for (int k = 0; k < 4; ++k) {
    // Only the upper limit acts here: yi is at least 1, but at yi = S - 2 the fourth tap would be
    // row S, and row S - 1 is repeated instead.
    const int row = limit(yi - 1 + k, 0, S - 1);
    float P[4];
    for (int m = 0; m < 4; ++m) P[m] = map[row * S + limit(xi - 1 + m, 0, S - 1)];
    // Each row is limited before the column pass, so an overshoot in one row cannot spread into
    // the final blend. Limiting only at the end would give other values near sharp shadows.
    rowValue[k] = limit01(catmullRom(P[0], P[1], P[2], P[3], fx));
  }
  return limit01(catmullRom(rowValue[0], rowValue[1], rowValue[2], rowValue[3], fy));
}

// The view rotation written out, centre added.
inline void rotate(float u, float v, float i, float a1, float a2, float a3, int nx, int ny, int nz, float& x, float& y,
                   float& z) {
  const float c1 = std::cos(a1), s1 = std::sin(a1), c2 = std::cos(a2), s2 = std::sin(a2), c3 = std::cos(a3),
              s3 = std::sin(a3);
  // The turns apply in the order a1, a2, a3, each working on the result of the one before. With
  // all angles zero, u goes to x, the depth i to y and v to z, each plus half the volume's size.
  const float P = u * c1 + i * s1;
  const float M = i * c1 - u * s1;
  y = M * c2 + v * s2 + static_cast<float>(ny) / 2.0f;
  const float Wp = v * c2 - M * s2;
  x = P * c3 + Wp * s3 + static_cast<float>(nx) / 2.0f;
  z = Wp * c3 - P * s3 + static_cast<float>(nz) / 2.0f;
}

// Opacity of the nearest sample, or -1 when it lies outside (strictly inside every face) or below low.
inline float nearestAlpha(const int16_t* volume, int nx, int ny, int nz, float low, float high, float x, float y,
                          float z) {
  const float bound = 2.0e9f;
  // The bound stays below the largest int, so the casts that follow are defined. Written as a
  // negated test, it also turns away NaN.
  if (!(std::fabs(x) < bound && std::fabs(y) < bound && std::fabs(z) < bound)) return -1.0f;
  const int xi = static_cast<int>(x + 0.5f), yi = static_cast<int>(y + 0.5f), zi = static_cast<int>(z + 0.5f);
  // Index 0 is excluded but nx - 1 is accepted: x = 0.4 rounds to 0 and is outside, x = 0.5 rounds
  // to 1 and counts. Negative positions that truncate to 0 are excluded as well.
  if (!(0 < xi && xi < nx && 0 < yi && yi < ny && 0 < zi && zi < nz)) return -1.0f;
  const float s = sampleAt(volume, nx, ny, xi, yi, zi);
  if (!(s >= low)) return -1.0f;
  // With low 100 and high 300, a sample of 200 gives 0.5. A sample equal to low gives 0, which is
  // why -1 and not 0 marks a miss.
  float alpha = (s - low) / (high - low);
  if (alpha > 1.0f) alpha = 1.0f;
  return alpha;
}

// One cell of one light's next map.
inline float sweepCell(const int16_t* volume, int nx, int ny, int nz, float low, float high, float a1, float a2,
                       float a3, const float* previous, int S, int c, int j, float u, float v, float d, float lx,
                       float ly, float F) {
  // Where this cell's light ray crossed the previous layer, in map cells. F turns the light's
  // sideways slope into a shift between neighbouring layers.
  const float px = static_cast<float>(c) + lx * F;
  const float py = static_cast<float>(j) + ly * F;
  float t = 1.0f;
  if (px + 10.0f >= 0.0f && px + 10.0f < 1.0e9f && py + 10.0f >= 0.0f && py + 10.0f < 1.0e9f) {
    // Adding 10 before the cast makes truncation act as floor down to -10: -0.25 becomes cell -1
    // with fraction 0.75, where a plain cast would give cell 0 and a negative fraction. Positions
    // further out keep t = 1.
    const int xi = static_cast<int>(px + 10.0f) - 10;
    const int yi = static_cast<int>(py + 10.0f) - 10;
    t = lightcubic(previous, S, xi, px - static_cast<float>(xi), yi, py - static_cast<float>(yi));
  }
  // Once nearly dark, a cell passes its value on without sampling, so light does not have to reach
  // exactly 0.
  if (t > 0.05f) {
    float x, y, z;
    // The depth d already lies 5 before the layer's own depth, and u and v shift by 5 slopes to
    // match. The sample thus sits on the ray towards the light, and matter closer than that does
    // not shade its own cell.
    rotate(u + 5.0f * lx, v + 5.0f * ly, d, a1, a2, a3, nx, ny, nz, x, y, z);
    const float alpha = nearestAlpha(volume, nx, ny, nz, low, high, x, y, z);
    if (alpha >= 0.0f) t = (1.0f - alpha) * t;
  }
  return t;
}

// The five-light sweep; rows outside the workers' bands keep full light. Returns S * S * 256 values.
inline std::vector<float> lightSweep(const int16_t* volume, int nx, int ny, int nz, int S, float low, float high,
                                     float a1, float a2, float a3, const float* view, int K) {
  const float zoom = view[100], panH = view[101], panV = view[102];
  // Layers lie 2 depth units apart and the map has about S / (zoom * nx) cells per unit. With S =
  // nx = 256 and zoom 1, F is 2, so a slope of 0.5 shifts by one cell.
  const float F = 2.0f * static_cast<float>(S) / (zoom * static_cast<float>(nx));
  std::vector<float> previous(5 * S * S, 1.0f), next(5 * S * S, 1.0f), result(size_t(S) * S * 256);
  // K = 3 with S = 256 covers 255 rows. Row 255 is not written in next, so it keeps the initial 1
  // in every layer.
  const int rows = (S / K) * K;
  for (int L = 0; L < 256; ++L) {
    const float d = static_cast<float>(2 * L - ny / 2 - 5);
    for (int j = 0; j < rows; ++j)
      for (int c = 0; c < S; ++c) {
        const float u =
            (static_cast<float>(c) * static_cast<float>(nx - 1) / static_cast<float>(S - 1) - nx / 2.0f) * zoom + panH;
        const float v =
            (static_cast<float>(j) * static_cast<float>(nz - 1) / static_cast<float>(S - 1) - nz / 2.0f) * zoom + panV;
        for (int l = 0; l < 5; ++l)
          next[l * S * S + j * S + c] = sweepCell(volume, nx, ny, nz, low, high, a1, a2, a3, &previous[l * S * S], S, c,
                                                  j, u, v, d, view[2 * l], view[2 * l + 1], F);
      }
    // Copied only when the whole layer is finished, because cells read their neighbours in
    // previous. The lights stay in separate maps, since each shifts in its own direction; only the
    // stored result is averaged.
    previous = next;
    for (int cell = 0; cell < S * S; ++cell)
      result[size_t(L) * S * S + cell] = 0.2f * (next[cell] + next[S * S + cell] + next[2 * S * S + cell] +
                                                 next[3 * S * S + cell] + next[4 * S * S + cell]);
  }
  return result;
}

inline float lightfetch(const std::vector<float>& light, int W, int H, int S, int c, int r, float q) {
  const float mc = static_cast<float>(c) * static_cast<float>(S - 1) / static_cast<float>(W - 1);
  const float mr = static_cast<float>(r) * static_cast<float>(S - 1) / static_cast<float>(H - 1);
  // Layers are two depth units apart, so q = 3 falls halfway between layers 1 and 2. The neighbour
  // beyond the last column, row or layer repeats the last one.
  const float ml = q * 0.5f;
  const int ic = static_cast<int>(mc), ir = static_cast<int>(mr), il = static_cast<int>(ml);
  const float fc = mc - ic, fr = mr - ir, fl = ml - il;
  auto at = [&](int cc, int rr, int ll) {
    return light[size_t(limit(ll, 0, 255)) * S * S + size_t(limit(rr, 0, S - 1)) * S + limit(cc, 0, S - 1)];
  };
  const float c00 = at(ic, ir, il) * (1.0f - fc) + at(ic + 1, ir, il) * fc;
  const float c10 = at(ic, ir + 1, il) * (1.0f - fc) + at(ic + 1, ir + 1, il) * fc;
  const float c01 = at(ic, ir, il + 1) * (1.0f - fc) + at(ic + 1, ir, il + 1) * fc;
  const float c11 = at(ic, ir + 1, il + 1) * (1.0f - fc) + at(ic + 1, ir + 1, il + 1) * fc;
  const float c0 = c00 * (1.0f - fr) + c10 * fr;
  const float c1 = c01 * (1.0f - fr) + c11 * fr;
  return c0 * (1.0f - fl) + c1 * fl;
}

// Diffuse as the mean over five lights (0.2 each, in light order), specular from light 0.
inline Shade gradshade5(const int16_t* volume, int nx, int ny, float x, float y, float z, float a1, float a2, float a3,
                        const float* view) {
  float diffuse = 0.0f;
  Shade first{};
  for (int l = 0; l < 5; ++l) {
    const Shade one = gradshade(volume, nx, ny, x, y, z, a1, a2, a3, view[2 * l], view[2 * l + 1], view[0], view[1]);
    // One light without a surface rejects the whole sample, and the diffuse sum gathered so far is
    // dropped.
    if (!one.surface) return {false, 0.0f, 0.0f};
    if (l == 0) first = one;
    diffuse += 0.2f * one.diffuse;
  }
  return {true, diffuse, first.specular};
}

inline uint8_t toRoundedByte(float value) {
  if (value <= 0.0f) value = 0.0f;
  if (value >= 254.9f) value = 254.9f;
  return static_cast<uint8_t>(static_cast<int>(value + 0.5f));
}

// HalfSteps marches by 0.5, averages only the diffuse part and scales the whole colour by the
// light. PerLight marches by 1, averages the complete shading of five lights and keeps a tenth of
// the colour in full shadow.
enum class LitVariant { HalfSteps, PerLight };

// light: the sweep's values, or empty for full light everywhere.
inline void litRender(LitVariant variant, uint8_t* picture, const int16_t* volume, const float* colours, int nx, int ny,
                      int nz, int W, int H, int S, float low, float high, float a1, float a2, float a3,
                      const float* view, float ambient, const float* material, int K, const std::vector<float>& light) {
  const bool half = variant == LitVariant::HalfSteps;
  const float stepLength = half ? 0.5f : 1.0f;
  // For ny = 41 this gives 82 half steps or 40 whole ones, both starting from depth -20.5.
  const int samples = half ? 2 * ny : 2 * (ny / 2);
  const int rows = (H / K) * K;
  const float c1 = std::cos(a1), s1 = std::sin(a1), c2 = std::cos(a2), s2 = std::sin(a2), c3 = std::cos(a3),
              s3 = std::sin(a3);
  // The rotated depth step.
  const float P = stepLength * s1, M = stepLength * c1;
  // The same turns as in rotate for u = v = 0, without the centre, so adding this step moves the
  // point along the ray.
  const float dy = M * c2, Wp = -(M * s2);
  const float dx = P * c3 + Wp * s3, dz = Wp * c3 - P * s3;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < W; ++c) {
      const float u =
          (static_cast<float>(c) * static_cast<float>(nx - 1) / static_cast<float>(W - 1) - nx / 2.0f) * view[100] +
          view[101];
      const float v =
          (static_cast<float>(r) * static_cast<float>(nz - 1) / static_cast<float>(H - 1) - nz / 2.0f) * view[100] +
          view[102];
      float x, y, z;
      rotate(u, v, -(ny / 2.0f), a1, a2, a3, nx, ny, nz, x, y, z);
      float T = 1.0f, red = 0.0f, green = 0.0f, blue = 0.0f;
      for (int k = 1; k <= samples; ++k) {
        x += dx;
        y += dy;
        z += dz;
        if (!(std::fabs(x) < 1e6f && std::fabs(y) < 1e6f && std::fabs(z) < 1e6f)) continue;
        const int ix = static_cast<int>(x), iy = static_cast<int>(y), iz = static_cast<int>(z);
        // Skips rather than stops, because a ray may start outside and enter later. The range
        // leaves at least two samples on either side of the base index for neighbour reads.
        if (!(1 < ix && ix < nx - 2 && 1 < iy && iy < ny - 2 && 1 < iz && iz < nz - 2)) continue;
        const float s = trilin16(volume, nx, ny, x, y, z);
        if (!(s >= low)) continue;
        float alpha = (s - low) / (high - low);
        if (alpha > 1.0f) alpha = 1.0f;
        const int index = static_cast<int>(alpha * 255.0f);
        float w;
        if (half) {
          const Shade shade = gradshade5(volume, nx, ny, x, y, z, a1, a2, a3, view);
          // A sample without a surface adds no colour and leaves T as it was, so it does not hide
          // what lies behind.
          if (!shade.surface) continue;
          const float lambda = light.empty() ? 1.0f : lightfetch(light, W, H, S, c, r, (k - 1) * 0.5f);
          w = (material[2] * std::pow(shade.specular, material[0]) +
               material[1] * ((1.0f - ambient) * shade.diffuse + ambient)) *
              alpha * T * lambda;
        } else {
          float sum = 0.0f;
          bool surface = true;
          for (int l = 0; l < 5 && surface; ++l) {
            const Shade shade =
                gradshade(volume, nx, ny, x, y, z, a1, a2, a3, view[2 * l], view[2 * l + 1], view[0], view[1]);
            surface = shade.surface;
            sum += material[2] * std::pow(shade.specular, material[0]) +
                   material[1] * ((1.0f - ambient) * shade.diffuse + ambient);
          }
          if (!surface) continue;
          // An even ny gives k - 1, an odd one k - 0.5: ny / 2.0f keeps the half that the integer
          // division drops.
          const float q = static_cast<float>(k - 1) + (ny / 2.0f - static_cast<float>(ny / 2));
          const float lambda = light.empty() ? 1.0f : lightfetch(light, W, H, S, c, r, q);
          w = 0.2f * sum * alpha * T * (0.9f * lambda + 0.1f);
        }
        red += colours[index] * w;
        green += colours[256 + index] * w;
        blue += colours[512 + index] * w;
        // Follows the colour sums, since w must use the light left before this sample. Two samples
        // of opacity 0.5 weigh 0.5 and 0.25.
        T = T * (1.0f - alpha);
        if (T < 0.005f) break;
      }
      uint8_t* pixel = picture + 4 * (r * W + c);
      // Pixels are stored blue, green, red, while colours holds red, green and blue tables of 256
      // entries each. The fourth byte is not written.
      pixel[0] = toRoundedByte(blue);
      pixel[1] = toRoundedByte(green);
      pixel[2] = toRoundedByte(red);
    }
}

inline void greyPreview(uint8_t* picture, int stride, const float* values) {
  for (int j = 0; j < 256; ++j)
    for (int c = 0; c < 256; ++c) {
      // Values must lie in 0..1: 1 gives 255.4 and truncates to 255. stride counts pixels, so a
      // wider picture keeps what lies right of column 255.
      const uint8_t grey = static_cast<uint8_t>(static_cast<int>(values[j * 256 + c] * 254.9f + 0.5f));
      uint8_t* pixel = picture + 4 * (j * stride + c);
      pixel[0] = pixel[1] = pixel[2] = grey;
    }
}

// The single-light sweep over all 256 layers into its own scratch volume; shows layer 128.
inline void previewSweep(uint8_t* picture, const int16_t* volume, int nx, int ny, int nz, int stride, float low,
                         float high, float a1, float a2, float a3, float lx, float ly) {
  const int S = 256;
  // The sweep's F for S = 256 and zoom 1; the previews use neither zoom nor pan.
  const float F = 512.0f / static_cast<float>(nx);
  std::vector<float> scratch(size_t(S) * S * 256), previous(S * S, 1.0f);
  for (int L = 0; L < 256; ++L) {
    const float d = static_cast<float>(2 * L - ny / 2 - 5);
    float* layer = &scratch[size_t(L) * S * S];
    for (int j = 0; j < S; ++j)
      for (int c = 0; c < S; ++c) {
        const float u = static_cast<float>(c) * static_cast<float>(nx - 1) / 255.0f - nx / 2.0f;
        const float v = static_cast<float>(j) * static_cast<float>(nz - 1) / 255.0f - nz / 2.0f;
        layer[j * S + c] =
            sweepCell(volume, nx, ny, nz, low, high, a1, a2, a3, previous.data(), S, c, j, u, v, d, lx, ly, F);
      }
    previous.assign(layer, layer + S * S);
  }
  greyPreview(picture, stride, &scratch[size_t(128) * S * S]);
}

// Layer 255 of the directly marched single-light transmittance.
inline void previewTransmittance(uint8_t* picture, const int16_t* volume, int nx, int ny, int nz, int stride, float low,
                                 float high, float a1, float a2, float a3, float lx, float ly) {
  const int L = 255;
  std::vector<float> shown(256 * 256);
  for (int j = 0; j < 256; ++j)
    for (int c = 0; c < 256; ++c) {
      const float u = static_cast<float>(c) * static_cast<float>(nx - 1) / 255.0f - nx / 2.0f;
      const float v = static_cast<float>(j) * static_cast<float>(nz - 1) / 255.0f - nz / 2.0f;
      float t = 1.0f;
      for (int l = 0; l < L; ++l) {
        // Distance from layer 255's depth back to this sample, including the offset of 5: l = 254
        // gives 7, l = 0 gives 515. Shifting u and v by N slopes keeps all samples on one straight
        // line to the light, with no map blending.
        const float N = static_cast<float>(2 * (L - l) + 5);
        float x, y, z;
        rotate(u + N * lx, v + N * ly, static_cast<float>(2 * l - ny / 2 - 5), a1, a2, a3, nx, ny, nz, x, y, z);
        const float alpha = nearestAlpha(volume, nx, ny, nz, low, high, x, y, z);
        if (alpha >= 0.0f) t = t * (1.0f - alpha);
        if (t < 0.05f) break;
      }
      shown[j * 256 + c] = t;
    }
  greyPreview(picture, stride, shown.data());
}

}  // namespace reference
