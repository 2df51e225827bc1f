#include "light_sweep.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "kestrave/worker_fan_out.h"
#include "light_cubic.h"
#include "light_volume.h"
#include "view_rotation.h"

namespace lumra {
namespace {

// Light that has fallen below this no longer looks at the volume.
constexpr float kDarkLimit = 0.05f;
constexpr int kPreviewSide = 256;

// Geometry shared by every cell of a sweep.
struct SweepGeometry {
  const int16_t* volume;
  int32_t nx, ny, nz;
  float low, high;
  ViewRotation rotation;
  float halfX, halfY, halfZ;
  int32_t side;
  float zoom, panH, panV;
  float shift;  // map cells a light of unit slope moves per layer

  SweepGeometry(const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, float low, float high, float a1, float a2,
                float a3, int32_t side, float zoom, float panH, float panV)
      : volume(volume),
        nx(nx),
        ny(ny),
        nz(nz),
        low(low),
        high(high),
        rotation(a1, a2, a3),
        halfX(static_cast<float>(nx) * 0.5f),
        halfY(static_cast<float>(ny) * 0.5f),
        halfZ(static_cast<float>(nz) * 0.5f),
        side(side),
        zoom(zoom),
        panH(panH),
        panV(panV),
        shift(2.0f * static_cast<float>(side) / (zoom * static_cast<float>(nx))) {}

  // Picture-plane position of map cell (row, column).
  float columnPosition(int column) const {
    return (static_cast<float>(column) * static_cast<float>(nx - 1) / static_cast<float>(side - 1) - halfX) * zoom +
           panH;
  }
  float rowPosition(int row) const {
    return (static_cast<float>(row) * static_cast<float>(nz - 1) / static_cast<float>(side - 1) - halfZ) * zoom +
           panV;
  }
  // Depth of layer L: two volume steps per layer, starting a little in front of the volume.
  float layerDepth(int layerIndex) const { return static_cast<float>(2 * layerIndex - ny / 2 - 5); }

  // Opacity of the sample nearest to view position (u, v, depth), or 0 when it lies outside the volume
  // (strictly inside every face) or below low.
  float nearestOpacity(float u, float v, float depth) const {
    const Point3 p = rotation.map(u, v, depth, halfX, halfY, halfZ);
    const float rx = p.x + 0.5f, ry = p.y + 0.5f, rz = p.z + 0.5f;
    // The nearest index (rounded half up by truncation) must lie strictly between 0 and n.
    if (!(rx >= 1.0f && rx < static_cast<float>(nx) && ry >= 1.0f && ry < static_cast<float>(ny) && rz >= 1.0f &&
          rz < static_cast<float>(nz)))
      return 0.0f;
    const int x = static_cast<int>(rx), y = static_cast<int>(ry), z = static_cast<int>(rz);
    const float s = volume[x + static_cast<size_t>(nx) * (y + static_cast<size_t>(ny) * z)];
    if (!(s >= low)) return 0.0f;
    const float alpha = (s - low) / (high - low);
    return alpha > 1.0f ? 1.0f : alpha;
  }

  // Light of one light reaching map cell (row, column) of the layer at `depth`, from the light's
  // previous map. (u, v) is the cell's picture-plane position.
  float cell(const float* previous, int row, int column, float u, float v, float depth, float lightX,
             float lightY) const {
    const float px = static_cast<float>(column) + lightX * shift;
    const float py = static_cast<float>(row) + lightY * shift;
    float t = 1.0f;  // a source position off the map gives full light
    // floor(p + 10) - 10 is the floor for p > -10; positions further out (or not numbers) are off the map.
    if (px + 10.0f >= 0.0f && px + 10.0f < 1.0e9f && py + 10.0f >= 0.0f && py + 10.0f < 1.0e9f) {
      const int xi = static_cast<int>(px + 10.0f) - 10;
      const int yi = static_cast<int>(py + 10.0f) - 10;
      t = lightcubic(previous, side, xi, px - static_cast<float>(xi), yi, py - static_cast<float>(yi));
    }
    if (t > kDarkLimit) {
      const float alpha = nearestOpacity(u + 5.0f * lightX, v + 5.0f * lightY, depth);
      if (alpha > 0.0f) t = (1.0f - alpha) * t;
    }
    return t;
  }
};

// Two sets of per-light maps whose rows outside the workers' bands keep full light.
struct LayerMaps {
  std::unique_ptr<float[]> previous, next;
  size_t mapSize;

  bool allocate(int32_t side, int lights) {
    mapSize = static_cast<size_t>(side) * side;
    previous.reset(new (std::nothrow) float[mapSize * lights]);
    next.reset(new (std::nothrow) float[mapSize * lights]);
    if (!previous || !next) return false;
    std::fill_n(previous.get(), mapSize * lights, 1.0f);
    std::fill_n(next.get(), mapSize * lights, 1.0f);
    return true;
  }
};

inline uint8_t greyByte(float t) { return static_cast<uint8_t>(static_cast<int>(t * 254.9f + 0.5f)); }

void writePreview(uint8_t* picture, int32_t stride, const float* values) {
  for (int row = 0; row < kPreviewSide; ++row)
    for (int column = 0; column < kPreviewSide; ++column) {
      uint8_t* pixel = picture + 4 * (static_cast<ptrdiff_t>(row) * stride + column);
      const uint8_t grey = greyByte(values[row * kPreviewSide + column]);
      pixel[0] = grey;
      pixel[1] = grey;
      pixel[2] = grey;
    }
}

}  // namespace

void buildLightVolume(const LightSweepArguments& a) {
  // The old volume goes first: it belongs to a picture that was never rendered, and its memory is needed.
  releaseLightVolume();
  if (a.side < 2 || a.workers <= 0) return;
  std::unique_ptr<LightVolume> lightVolume = LightVolume::allocate(a.side);
  LayerMaps maps;
  if (!lightVolume || !maps.allocate(a.side, 5)) return;

  const SweepGeometry g(a.volume, a.nx, a.ny, a.nz, a.low, a.high, a.a1, a.a2, a.a3, a.side, a.view[100],
                        a.view[101], a.view[102]);
  float lightX[5], lightY[5];
  for (int l = 0; l < 5; ++l) {
    lightX[l] = a.view[2 * l];
    lightY[l] = a.view[2 * l + 1];
  }
  const int band = a.side / a.workers;
  const size_t mapSize = maps.mapSize;
  for (int layerIndex = 0; layerIndex < kLightLayers; ++layerIndex) {
    const float depth = g.layerDepth(layerIndex);
    const float* previous = maps.previous.get();
    float* next = maps.next.get();
    // Each layer reads the whole previous layer, so the workers of one layer all finish before the next.
    kestrave::fanOut(a.workers, [&](int worker) {
      for (int row = worker * band; row < (worker + 1) * band; ++row) {
        const float v = g.rowPosition(row);
        for (int column = 0; column < a.side; ++column) {
          const float u = g.columnPosition(column);
          for (int l = 0; l < 5; ++l)
            next[mapSize * l + static_cast<size_t>(row) * a.side + column] =
                g.cell(previous + mapSize * l, row, column, u, v, depth, lightX[l], lightY[l]);
        }
      }
    });
    // Rows outside the bands are never written in either set, so exchanging the sets equals copying.
    std::swap(maps.previous, maps.next);
    const float* current = maps.previous.get();
    float* out = lightVolume->layer(layerIndex);
    for (size_t cell = 0; cell < mapSize; ++cell) {
      float sum = current[cell];
      for (int l = 1; l < 5; ++l) sum += current[mapSize * l + cell];
      out[cell] = 0.2f * sum;
    }
  }
  keepLightVolume(std::move(lightVolume));
}

void previewLightSweep(const LightPreviewArguments& a) {
  constexpr int kShownLayer = 128;
  LayerMaps maps;
  if (!maps.allocate(kPreviewSide, 1)) return;
  const SweepGeometry g(a.volume, a.nx, a.ny, a.nz, a.low, a.high, a.a1, a.a2, a.a3, kPreviewSide, 1.0f, 0.0f, 0.0f);
  // Layers after the shown one cannot change it.
  for (int layerIndex = 0; layerIndex <= kShownLayer; ++layerIndex) {
    const float depth = g.layerDepth(layerIndex);
    const float* previous = maps.previous.get();
    float* next = maps.next.get();
    for (int row = 0; row < kPreviewSide; ++row) {
      const float v = g.rowPosition(row);
      for (int column = 0; column < kPreviewSide; ++column)
        next[row * kPreviewSide + column] =
            g.cell(previous, row, column, g.columnPosition(column), v, depth, a.lightX, a.lightY);
    }
    std::swap(maps.previous, maps.next);
  }
  writePreview(a.picture, a.stride, maps.previous.get());
}

void previewLightTransmittance(const LightPreviewArguments& a) {
  constexpr int kShownLayer = 255;
  std::unique_ptr<float[]> shown(new (std::nothrow) float[kPreviewSide * kPreviewSide]);
  if (!shown) return;
  const SweepGeometry g(a.volume, a.nx, a.ny, a.nz, a.low, a.high, a.a1, a.a2, a.a3, kPreviewSide, 1.0f, 0.0f, 0.0f);
  // Only the shown layer is marched; the others do not reach the picture.
  for (int row = 0; row < kPreviewSide; ++row) {
    const float v = g.rowPosition(row);
    for (int column = 0; column < kPreviewSide; ++column) {
      const float u = g.columnPosition(column);
      float t = 1.0f;
      for (int step = 0; step < kShownLayer; ++step) {
        const float reach = static_cast<float>(2 * (kShownLayer - step) + 5);
        const float alpha = g.nearestOpacity(u + reach * a.lightX, v + reach * a.lightY, g.layerDepth(step));
        if (alpha > 0.0f) t = t * (1.0f - alpha);
        if (t < kDarkLimit) break;
      }
      shown[row * kPreviewSide + column] = t;
    }
  }
  writePreview(a.picture, a.stride, shown.get());
}

}  // namespace lumra
