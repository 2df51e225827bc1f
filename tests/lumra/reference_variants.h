/*
 * Renders a volume with switchable ray set-up, sampling, lighting and byte conversion, and
 * computes the two inputs that can alter such a picture: a smoothed random displacement and the
 * light left after passing through the volume. variantRender adds the displacement to every sample
 * position of a pixel and asks the light callback for a factor per sample. ShadowGrid computes
 * that light in slanted columns of cells, and shadowFetch interpolates between cells, so a
 * callback can join the two. Layer counts, index layouts and depth offsets must agree between the
 * producers and their readers.
 */
#pragma once
// Straightforward forms of the renderer variants, the displacement field, the shadow grid and its
// lookup: the oracle the library must match byte for byte. One pixel at a time, no shortcuts.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "reference_renderer.h"

namespace reference {

struct VariantOptions {
  // The first three scale the picture to the volume's extent; kUnitSteps moves one voxel per pixel
  // whatever the picture size.
  enum class Pixels { kZoomAndPan, kZoomOnly, kPlain, kUnitSteps };
  Pixels pixels = Pixels::kZoomAndPan;
  // Samples every half unit of depth. Alpha is not adjusted for the shorter step, so the same
  // material builds up opacity faster.
  bool halfSteps = false;
  // gradshade reads up to ix + 2, so 1 is the smallest edge that keeps its reads inside the
  // volume; 2 gives the margin of depthRender.
  int edge = 1;                // samples need edge < floor(p) < n - 1 - edge
  bool constantValue = false;  // s = high - 10 instead of the volume
  int diffuseLightIndex = 2;   // view index of the diffuse light's slopes (specular light at 0, 1)
  bool diffuseOnly = false;    // (1 - ambient) * diffuse + ambient
  bool planeSweepEnd = false;  // no end at T < 0.001; a pixel stops once T <= 0.005
  bool rounded = false;        // clamp, + 0.5, truncate
  int bytesPerPixel = 3;
  // Must not be 0, since variantRender divides by it unchecked.
  int workers = 1;  // rows 0 .. workers * floor(H / workers) - 1
  // Displacement field (32 layers, H rows, W columns, 3 floats) or empty.
  const std::vector<float>* displacement = nullptr;
  // Light reaching the sample of pixel (row, column) at step h, or empty for 1.
  std::function<float(int row, int column, int h)> light;
};

// Adding 0.5 after the clamp lets 254.9 become 255, a value toByte cannot reach.
inline uint8_t toRoundedByte(float value) {
  if (value <= 0.0f) value = 0.0f;
  if (value >= 254.9f) value = 254.9f;
  return static_cast<uint8_t>(static_cast<int>(value + 0.5f));
}

inline void variantRender(const VariantOptions& o, uint8_t* picture, const int16_t* volume, const float* colours,
                          int nx, int ny, int nz, int W, int H, float low, float high, float a1, float a2, float a3,
                          const float* view, float ambient, const float* material) {
  // With fewer rows than workers, band and rows are both 0, so the loop body and its division by
  // band are not reached.
  const int band = H / o.workers;
  const int rows = band * o.workers;
  const float c1 = std::cos(a1), s1 = std::sin(a1), c2 = std::cos(a2), s2 = std::sin(a2), c3 = std::cos(a3),
              s3 = std::sin(a3);
  // Only the diffuse term uses these slopes; the specular term keeps view[0] and view[1].
  const float dh = view[o.diffuseLightIndex], dl = view[o.diffuseLightIndex + 1];
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < W; ++c) {
      float u, v;
      const float across = static_cast<float>(c) * static_cast<float>(nx - 1) / static_cast<float>(W - 1) -
                           static_cast<float>(nx) / 2.0f;
      const float down = static_cast<float>(r) * static_cast<float>(nz - 1) / static_cast<float>(H - 1) -
                         static_cast<float>(nz) / 2.0f;
      switch (o.pixels) {
        case VariantOptions::Pixels::kZoomAndPan:
          u = across * view[100] + view[101];
          v = down * view[100] + view[102];
          break;
        case VariantOptions::Pixels::kZoomOnly:
          u = across * view[100];
          v = down * view[100];
          break;
        case VariantOptions::Pixels::kPlain:
          u = across;
          v = down;
          break;
        default:
          // Integer halves put pixel (nx / 2, nz / 2) on the axis of rotation.
          u = static_cast<float>(c - nx / 2);
          v = static_cast<float>(r - nz / 2);
      }
      float shift[3] = {0.0f, 0.0f, 0.0f};
      if (o.displacement) {
        // The layer follows the row's place within its band: with bands of 40 rows, row 75 is the
        // 35th after its band's start and uses layer 3.
        const int layer = (r - (r / band) * band) % 32;
        for (int k = 0; k < 3; ++k) shift[k] = (*o.displacement)[3 * (c + W * (r + H * layer)) + k];
      }
      float T = 1.0f, red = 0.0f, green = 0.0f, blue = 0.0f;
      // For ny = 24, half steps run F from -24 to 23, that is depth -12 to 11.5.
      const int first = o.halfSteps ? -ny : -(ny / 2);
      const int last = o.halfSteps ? ny - 1 : ny / 2 - 1;
      for (int F = first; F <= last; ++F) {
        // Tested before the next sample, so the one that brought T down still counts. With alpha
        // 0.5 throughout, this ends after eight samples, the other rule after ten.
        if (o.planeSweepEnd && !(T > 0.005f)) break;
        const float depth = o.halfSteps ? static_cast<float>(F) / 2.0f : static_cast<float>(F);
        const float P = u * c1 + depth * s1;
        const float M = depth * c1 - u * s1;
        float y = M * c2 + v * s2 + static_cast<float>(ny) / 2.0f;
        const float Wp = v * c2 - M * s2;
        float x = P * c3 + Wp * s3 + static_cast<float>(nx) / 2.0f;
        float z = Wp * c3 - P * s3 + static_cast<float>(nz) / 2.0f;
        // The components go to x, z and y in that order, and must be added before the range tests
        // so that displaced positions are checked.
        x += shift[0];
        z += shift[1];
        y += shift[2];
        if (!(x >= 0.0f && y >= 0.0f && z >= 0.0f && x < 1e6f && y < 1e6f && z < 1e6f)) continue;
        const int ix = static_cast<int>(x), iy = static_cast<int>(y), iz = static_cast<int>(z);
        const int e = o.edge;
        if (!(e < ix && ix < nx - 1 - e && e < iy && iy < ny - 1 - e && e < iz && iz < nz - 1 - e)) continue;
        // The constant replaces only the value; the gradient still comes from the volume. With low
        // 150 and high 400 it is 390, giving alpha 0.96.
        const float s = o.constantValue ? high - 10.0f : trilin16(volume, nx, ny, x, y, z);
        if (!(s >= low)) continue;
        const Shade shade = gradshade(volume, nx, ny, x, y, z, a1, a2, a3, dh, dl, view[0], view[1]);
        if (!shade.surface) continue;
        float alpha = (s - low) / (high - low);
        if (alpha > 1.0f) alpha = 1.0f;
        const int k = static_cast<int>(alpha * 255.0f);
        const float factor = o.diffuseOnly ? (1.0f - ambient) * shade.diffuse + ambient
                                           : material[2] * std::pow(shade.specular, material[0]) +
                                                 material[1] * ((1.0f - ambient) * shade.diffuse + ambient);
        // The callback counts steps from 0 at the front, whichever step length is in use.
        const float lambda = o.light ? o.light(r, c, o.halfSteps ? F + ny : F + ny / 2) : 1.0f;
        // lambda dims this sample's colour but not T, so a shadowed sample hides what lies behind
        // it as much as a lit one.
        const float w = lambda * factor * alpha * T;
        red += colours[k] * w;
        green += colours[256 + k] * w;
        blue += colours[512 + k] * w;
        T = T * (1.0f - alpha);
        if (!o.planeSweepEnd && T < 0.001f) break;
      }
      uint8_t* pixel = picture + o.bytesPerPixel * (r * W + c);
      pixel[0] = o.rounded ? toRoundedByte(blue) : toByte(blue);
      pixel[1] = o.rounded ? toRoundedByte(green) : toByte(green);
      pixel[2] = o.rounded ? toRoundedByte(red) : toByte(red);
    }
}

// The smoothed displacement field drawn from the C generator in its current state: uniform draws in
// -0.5 .. 0.5 (fifteen bits each), smoothed along columns, rows and layers with the normalised
// Gaussian weights exp(-0.8333333 d^2), d = -2 .. 2, neighbours limited to the field, times 2.
inline std::vector<float> displacementField(int W, int H) {
  // Must equal the modulus variantRender uses to pick a layer.
  const int L = 32;
  std::vector<float> field(size_t(3) * W * H * L);
  // Takes 96 * W * H draws in storage order; any other order gives a different field from the same
  // seed.
  for (float& value : field) {
    // Widened because draw * 32768 can overflow an int when RAND_MAX is large.
    const long long draw = std::rand();
    const int steps = static_cast<int>(draw * 32768 / (static_cast<long long>(RAND_MAX) + 1));
    // Steps 0 and 32767 map to -0.5 and 0.5.
    value = static_cast<float>(steps) * (1.0f / 32767.0f) - 0.5f;
  }
  float weight[5], sum = 0.0f;
  // After normalising, the weights are about 0.018, 0.224, 0.515, 0.224, 0.018.
  for (int d = -2; d <= 2; ++d) sum += (weight[d + 2] = std::exp(-0.8333333f * static_cast<float>(d * d)));
  for (float& w : weight) w /= sum;
  auto at = [&](std::vector<float>& f, int layer, int row, int column, int k) -> float& {
    return f[3 * (column + W * (row + H * layer)) + k];
  };
  // Each pass reads one buffer and writes the other, so no cell sees a neighbour already smoothed
  // along the same axis.
  std::vector<float> next(field.size());
  for (int axis = 0; axis < 3; ++axis) {
    for (int layer = 0; layer < L; ++layer)
      for (int row = 0; row < H; ++row)
        for (int column = 0; column < W; ++column)
          for (int k = 0; k < 3; ++k) {
            float total = 0.0f;
            for (int d = -2; d <= 2; ++d) {
              // Clamping repeats the border value: column 0 counts itself for d = -2, -1 and 0,
              // about 0.758 of the total weight.
              const int cl = axis == 0 ? std::clamp(column + d, 0, W - 1) : column;
              const int rw = axis == 1 ? std::clamp(row + d, 0, H - 1) : row;
              const int ly = axis == 2 ? std::clamp(layer + d, 0, L - 1) : layer;
              total += weight[d + 2] * at(field, ly, rw, cl, k);
            }
            // Doubled in the last pass only; doubling in each would scale by 8.
            at(next, layer, row, column, k) = axis == 2 ? total * 2.0f : total;
          }
    field.swap(next);
  }
  return field;
}

// The shadow grid, one cell column at a time: values of cell (A, j) in layers 0 .. 255.
struct ShadowGrid {
  // Borrowed, not copied: the samples must outlive the grid object.
  const int16_t* volume;
  int nx, ny, nz, M;
  float low, high, a1, a2, a3, lx, ly;
  bool fixedInverse;  // the single-threaded builder's 1/199 for 1 / (M - 1)

  // Walks one cell column away from the light, carrying the remaining light in thousandths. Each
  // layer depends only on the one before it in the same column, so columns can be computed in any
  // order.
  std::vector<int16_t> column(int A, int j) const {
    // Three times M leaves a margin of M cells on each side for rays that slant out of the
    // picture.
    const int G = 3 * M;
    const float c1 = std::cos(a1), s1 = std::sin(a1), c2 = std::cos(a2), s2 = std::sin(a2), c3 = std::cos(a3),
                s3 = std::sin(a3);
    // Volume units per cell: nx = 24 and M = 8 give 23 / 7. The fixed form matches M = 200 only,
    // and as a product it may round differently from the division.
    const float scaleX = fixedInverse ? static_cast<float>(nx - 1) * (1.0f / 199.0f)
                                      : static_cast<float>(nx - 1) / static_cast<float>(M - 1);
    const float scaleZ = fixedInverse ? static_cast<float>(nz - 1) * (1.0f / 199.0f)
                                      : static_cast<float>(nz - 1) / static_cast<float>(M - 1);
    std::vector<int16_t> values(256);
    int previous = 1000;
    for (int D = 0; D < 256; ++D) {
      const int E = previous;
      int value = 0;
      // Below 6 the cell becomes 0, and so does every later one in the column.
      if (E >= 6) {
        // Layers lie two units apart, starting five before the front: with ny = 24, D = 0 is depth
        // -17 and D = 5 is -7.
        const int d = 2 * D - ny / 2 - 5;
        // Distance behind the front plane, by which the column is sheared along the light: ny =
        // 24, D = 10 gives d = 3 and sigma = 15, so lx = 0.3 shifts u by 4.5.
        const float sigma = static_cast<float>(ny) / 2.0f + static_cast<float>(d);
        const float u = scaleX * static_cast<float>(A - G / 2) - sigma * lx;
        const float v = scaleZ * static_cast<float>(j - G / 2) - sigma * ly;
        const float i = static_cast<float>(d);
        const float P = u * c1 + i * s1;
        const float Mm = i * c1 - u * s1;
        const float y = Mm * c2 + v * s2 + static_cast<float>(ny) / 2.0f;
        const float Wp = v * c2 - Mm * s2;
        const float x = P * c3 + Wp * s3 + static_cast<float>(nx) / 2.0f;
        const float z = Wp * c3 - P * s3 + static_cast<float>(nz) / 2.0f;
        // Outside the volume, or below low, light passes undiminished.
        float f = 1.0f;
        // Integer parts by truncation toward zero.
        const bool finite = std::fabs(x) < 1e6f && std::fabs(y) < 1e6f && std::fabs(z) < 1e6f;
        if (finite) {
          const int ix = static_cast<int>(x), iy = static_cast<int>(y), iz = static_cast<int>(z);
          // A coordinate between -1 and 0 truncates to 0 and is accepted with a negative fraction,
          // so trilin16 extrapolates: x = -0.5 between samples 100 and 200 gives 50.
          if (0 <= ix && ix < nx - 1 && 0 <= iy && iy < ny - 1 && 0 <= iz && iz < nz - 1) {
            const float s = trilin16(volume, nx, ny, x, y, z);
            if (s >= low) f = 1.0f - std::min((s - low) / (high - low), 1.0f);
          }
        }
        // Rounds to whole thousandths, so 1000 at f = 0.5 leaves 500. The factors 0.001 and 1000
        // need not cancel exactly in float, so dropping them could change a cell.
        value = static_cast<int>(static_cast<float>(E) * 0.001f * f * 1000.0f + 0.5f);
      }
      values[D] = static_cast<int16_t>(value);
      // The rounded value is carried on, so rounding accumulates down the column.
      previous = value;
    }
    return values;
  }

  // The whole grid, layer-major (cell (A, j) of layer D at A + G * (j + G * D)).
  std::vector<int16_t> all() const {
    const int G = 3 * M;
    // The size_t factor keeps the product out of int arithmetic; M = 200 already needs 92,160,000
    // cells.
    std::vector<int16_t> grid(size_t(G) * G * 256);
    for (int j = 0; j < G; ++j)
      for (int A = 0; A < G; ++A) {
        const std::vector<int16_t> values = column(A, j);
        for (int D = 0; D < 256; ++D) grid[A + size_t(G) * (j + size_t(G) * D)] = values[D];
      }
    return grid;
  }
};

// Light reaching pixel (column c, row r) of a W x H picture at depth index h, read from cell values
// given by `cell(A, j, D)`.
inline float shadowFetch(const std::function<int16_t(int, int, int)>& cell, int W, int H, int M, int c, int r, int h,
                         float lx, float ly) {
  const int G = 3 * M;
  // Two depth steps per layer. For whole steps, sample h lies at depth h - ny / 2, while layer h /
  // 2 was computed for h - ny / 2 - 5, so the light is read five units in front of the sample.
  const float l = static_cast<float>(h) * 0.5f;
  // Sideways travel per unit of slope, in cells: h = 200 and M = 12 give m = 4.6875, so lx = 0.3
  // moves the lookup about 1.4 columns.
  const float m = l * static_cast<float>(M) / 256.0f;
  // Before the slope is added, the picture covers the middle third: column 0 maps to cell M and
  // column W - 1 to 2M - 1.
  const float mc =
      static_cast<float>(c) * static_cast<float>(M - 1) / static_cast<float>(W - 1) + static_cast<float>(M) + m * lx;
  const float mr =
      static_cast<float>(r) * static_cast<float>(M - 1) / static_cast<float>(H - 1) + static_cast<float>(M) + m * ly;
  const int ic = static_cast<int>(mc), ir = static_cast<int>(mr), il = static_cast<int>(l);
  const float fc = mc - static_cast<float>(ic), fr = mr - static_cast<float>(ir), fl = l - static_cast<float>(il);
  // Clamping each index lets lookups beyond the grid reuse its border cells, and layers past 255
  // the last one. The factor turns thousandths into a share of full light.
  auto value = [&](int a, int b, int d) {
    return static_cast<float>(cell(std::clamp(a, 0, G - 1), std::clamp(b, 0, G - 1), std::clamp(d, 0, 255))) * 0.001f;
  };
  const float c00 = value(ic, ir, il) * (1.0f - fc) + value(ic + 1, ir, il) * fc;
  const float c10 = value(ic, ir + 1, il) * (1.0f - fc) + value(ic + 1, ir + 1, il) * fc;
  const float c01 = value(ic, ir, il + 1) * (1.0f - fc) + value(ic + 1, ir, il + 1) * fc;
  const float c11 = value(ic, ir + 1, il + 1) * (1.0f - fc) + value(ic + 1, ir + 1, il + 1) * fc;
  // Blended across columns first, then rows, then layers; an even h has fl = 0 and takes its
  // result from layer il alone.
  const float c0 = c00 * (1.0f - fr) + c10 * fr;
  const float c1 = c01 * (1.0f - fr) + c11 * fr;
  return c0 * (1.0f - fl) + c1 * fl;
}

}  // namespace reference
