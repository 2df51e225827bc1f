#include "light_sweep.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "empty_space.h"
#include "kept_volumes.h"
#include "kestrave/worker_fan_out.h"
#include "light_cubic.h"
#include "light_volume.h"
#include "vector_clones.h"
#include "view_rotation.h"

namespace lumra {
namespace {

// Light that has fallen below this no longer looks at the volume.
constexpr float kDarkLimit = 0.05f;
constexpr int kPreviewSide = 256;

// Where a map cell's light comes from in the previous layer, along one axis: floor(cell + slope * shift)
// (as floor(p + 10) - 10) and the fraction beyond it. index -1 marks a source far off the map.
struct SourcePosition {
  int index;
  float fraction;
};

SourcePosition sourceOf(int cell, float slope, float shift) {
  const float p = static_cast<float>(cell) + slope * shift;
  if (!(p + 10.0f >= 0.0f && p + 10.0f < 1.0e9f)) return {-1, 0.0f};
  const int index = static_cast<int>(p + 10.0f) - 10;
  return {index, p - static_cast<float>(index)};
}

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
    return (static_cast<float>(row) * static_cast<float>(nz - 1) / static_cast<float>(side - 1) - halfZ) * zoom + panV;
  }
  // Depth of layer L: two volume steps per layer, starting a little in front of the volume.
  float layerDepth(int layerIndex) const { return static_cast<float>(2 * layerIndex - ny / 2 - 5); }

  // Opacity of the sample nearest to view position (u, v, depth), or 0 when it lies outside the volume
  // (strictly inside every face) or below low.
  float nearestOpacity(float u, float v, float depth) const {
    const ptrdiff_t index = nearestIndex(u, v, depth);
    return index < 0 ? 0.0f : opacityOf(volume[index]);
  }

  // Element of the sample nearest to view position (u, v, depth), or -1 when the nearest index (rounded
  // half up by truncation) does not lie strictly between 0 and n on every axis.
  ptrdiff_t nearestIndex(float u, float v, float depth) const {
    return nearestElement(rotation.map(u, v, depth, halfX, halfY, halfZ), nullptr);
  }
  // The same for a volume position p; also -1 when `below` shows that the sample lies below low (it would
  // absorb nothing either way).
  ptrdiff_t nearestElement(const Point3& p, const EmptySpaceMap* below) const {
    const float rx = p.x + 0.5f, ry = p.y + 0.5f, rz = p.z + 0.5f;
    if (!(rx >= 1.0f && rx < static_cast<float>(nx) && ry >= 1.0f && ry < static_cast<float>(ny) && rz >= 1.0f &&
          rz < static_cast<float>(nz)))
      return -1;
    const int x = static_cast<int>(rx), y = static_cast<int>(ry), z = static_cast<int>(rz);
    if (below && below->clearSteps(x, y, z) >= 0) return -1;
    return static_cast<ptrdiff_t>(x + static_cast<size_t>(nx) * (y + static_cast<size_t>(ny) * z));
  }

  // Opacity of a sample, 0 below low.
  float opacityOf(float s) const {
    if (!(s >= low)) return 0.0f;
    const float alpha = (s - low) / (high - low);
    return alpha > 1.0f ? 1.0f : alpha;
  }

  // Light of one light reaching map cell (row, column) of the layer at `depth`, from the light's
  // previous map. (u, v) is the cell's picture-plane position.
  float cell(const float* previous, int row, int column, float u, float v, float depth, float lightX,
             float lightY) const {
    const SourcePosition x = sourceOf(column, lightX, shift), y = sourceOf(row, lightY, shift);
    float t = lightcubic(previous, side, x.index, x.fraction, y.index, y.fraction);  // 1 off the map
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

inline uint8_t greyByte(float t) {
  return static_cast<uint8_t>(static_cast<int>(t * 254.9f + 0.5f));
}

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

namespace {

// What every worker of a five-light sweep shares; fixed for the whole call.
struct FiveLightSweep {
  const SweepGeometry& g;
  const EmptySpaceMap& below;  // where samples cannot reach low, the volume need not be read
  float lightX[5], lightY[5];
  // Per light, per map column: where its light comes from (index, fraction), in separate arrays so the
  // column loops run on several columns at once.
  std::vector<int> columnIndex[5];
  std::vector<float> columnFraction[5];
  std::vector<SourcePosition> rowSource[5];  // per light, per map row
  std::vector<float> columnPosition;         // u of each map column
  // Per light: the columns [nearBegin, nearEnd) whose source index lies at column + nearOffset or one
  // beyond (nearStep 0 or 1), far enough inside that the five map values from column + nearOffset - 1 on
  // exist; their row results come from plain consecutive reads.
  int nearBegin[5], nearEnd[5], nearOffset[5];
  std::vector<int> nearStep[5];
  // Map columns passed over after a sample that the empty-space map clears.
  LineLeaps leaps;

  FiveLightSweep(const SweepGeometry& geometry, const EmptySpaceMap& emptySpace, const float* view)
      : g(geometry), below(emptySpace), columnPosition(geometry.side) {
    for (int l = 0; l < 5; ++l) {
      lightX[l] = view[2 * l];
      lightY[l] = view[2 * l + 1];
      columnIndex[l].resize(g.side);
      columnFraction[l].resize(g.side);
      rowSource[l].resize(g.side);
      for (int cell = 0; cell < g.side; ++cell) {
        const SourcePosition column = sourceOf(cell, lightX[l], g.shift);
        columnIndex[l][cell] = column.index;
        columnFraction[l][cell] = column.fraction;
        rowSource[l][cell] = sourceOf(cell, lightY[l], g.shift);
      }
    }
    for (int column = 0; column < g.side; ++column) columnPosition[column] = g.columnPosition(column);
    for (int l = 0; l < 5; ++l) findNearColumns(l);
    findLeaps(view);
  }

  // Along a map row the sample position moves by the rotated column step; the positions are rounded far below a
  // hundredth of a sample for any size they are held at.
  void findLeaps(const float* view) {
    const double columnStep = std::fabs(static_cast<double>(g.nx - 1) / (g.side - 1) * g.zoom);
    double extent = std::fabs(g.panH) + std::fabs(g.panV) + columnStep * g.side +
                    std::fabs(static_cast<double>(g.nz - 1) * g.zoom) + 2.0 * kLightLayers + g.ny + 20.0 + g.halfX +
                    g.halfY + g.halfZ;
    for (int l = 0; l < 5; ++l) extent += 5.0 * (std::fabs(view[2 * l]) + std::fabs(view[2 * l + 1]));
    leaps = LineLeaps(columnStep * g.rotation.largestChangeAlongU(), 0.01 + extent * 1.0e-5, g.side);
  }

  void findNearColumns(int l) {
    const int last = g.side - 1;
    const std::vector<int>& index = columnIndex[l];
    // The source index never falls as the column grows, so the columns whose four values lie inside the
    // map form one run.
    int begin = 0;
    while (begin < g.side && !(1 <= index[begin] && index[begin] + 2 <= last)) ++begin;
    int end = begin;
    int lowest = begin < g.side ? index[begin] - begin : 0, highest = lowest;
    while (end < g.side && 1 <= index[end] && index[end] + 2 <= last) {
      lowest = std::min(lowest, index[end] - end);
      highest = std::max(highest, index[end] - end);
      ++end;
    }
    // The five values read lie at column + lowest - 1 .. column + lowest + 3.
    while (begin < end && begin + lowest - 1 < 0) ++begin;
    while (end > begin && end - 1 + lowest + 3 > last) --end;
    if (highest - lowest > 1) end = begin;  // not expected; every column then takes its own reads
    nearBegin[l] = begin;
    nearEnd[l] = end;
    nearOffset[l] = lowest;
    nearStep[l].assign(g.side, 0);
    for (int column = begin; column < end; ++column) nearStep[l][column] = index[column] - column - lowest;
  }

  // lightavg5 over the cells first .. end-1.
  void meanOfLights(const float* next, float* out, size_t first, size_t end) const {
    const size_t mapSize = static_cast<size_t>(g.side) * g.side;
    for (size_t cell = first; cell < end; ++cell) {
      float sum = next[cell];
      for (int l = 1; l < 5; ++l) sum += next[mapSize * l + cell];
      out[cell] = 0.2f * sum;
    }
  }
};

// A worker's scratch for one band: for each light, up to `rows` map rows of row results along x; for two
// map rows of five lights, the samples to read (volume element and map column); the nearest samples
// (x, y, z) of one row of one light.
struct BandScratch {
  float* rowResults;
  int rows;
  ptrdiff_t* elements;
  int* columns;
  int* samples;
};

// Fills rows rowBegin .. rowEnd-1 of the five next maps and their mean into `out` (the light volume layer).
// Compiled for each x86-64 level: the column loops take several columns at once, each column with the
// same operations as on its own.
LUMRA_VECTOR_CLONES LUMRA_INLINE_ALL void sweepBand(const FiveLightSweep& sweep, const float* previous, float* next,
                                                    float* out, int layerIndex, int rowBegin, int rowEnd,
                                                    const BandScratch& scratch) {
  const SweepGeometry& g = sweep.g;
  const int side = g.side, last = side - 1;
  const size_t mapSize = static_cast<size_t>(side) * side;
  const float depth = g.layerDepth(layerIndex);
  // The previous rows this band reads, per light; each row result along x serves every cell that reads it.
  int low[5], high[5];
  bool shared[5];
  for (int l = 0; l < 5; ++l) {
    low[l] = side;
    high[l] = -1;
    for (int row = rowBegin; row < rowEnd; ++row) {
      const int yi = sweep.rowSource[l][row].index;
      if (0 < yi && yi < last) {
        low[l] = std::min(low[l], yi - 1);
        high[l] = std::max(high[l], std::min(yi + 2, last));
      }
    }
    shared[l] = high[l] >= low[l] && high[l] - low[l] + 1 <= scratch.rows;
    if (!shared[l]) continue;
    const float* map = previous + mapSize * l;
    const int* columnIndex = sweep.columnIndex[l].data();
    const float* columnFraction = sweep.columnFraction[l].data();
    for (int r = low[l]; r <= high[l]; ++r) {
      const float* mapRow = map + static_cast<size_t>(side) * r;
      float* results = scratch.rowResults + static_cast<size_t>(side) * (scratch.rows * l + r - low[l]);
      // Only columns whose source lies inside are ever read back.
      const int nearBegin = sweep.nearBegin[l], nearEnd = sweep.nearEnd[l];
      for (int column = 0; column < nearBegin; ++column) {
        const int xi = columnIndex[column];
        if (0 < xi && xi < last) results[column] = lightRowCubic(mapRow, side, xi, columnFraction[column]);
      }
      const int nearFirst = sweep.nearOffset[l] - 1;
      const int* nearStep = sweep.nearStep[l].data();
      for (int column = nearBegin; column < nearEnd; ++column) {
        const float* values = mapRow + (column + nearFirst);
        const bool beyond = nearStep[column] != 0;
        const float v0 = values[0], v1 = values[1], v2 = values[2], v3 = values[3], v4 = values[4];
        results[column] = limitToUnit(
            catmullRom(beyond ? v1 : v0, beyond ? v2 : v1, beyond ? v3 : v2, beyond ? v4 : v3, columnFraction[column]));
      }
      for (int column = nearEnd; column < side; ++column) {
        const int xi = columnIndex[column];
        if (0 < xi && xi < last) results[column] = lightRowCubic(mapRow, side, xi, columnFraction[column]);
      }
    }
  }
  // The volume reads are scattered over a plane through the volume; the elements of the next row are
  // found (and fetched) while the current row is worked on.
  const size_t rowSamples = static_cast<size_t>(5) * side;
  const float nx = static_cast<float>(g.nx), ny = static_cast<float>(g.ny), nz = static_cast<float>(g.nz);
  const size_t strideY = static_cast<size_t>(g.nx), strideZ = strideY * static_cast<size_t>(g.ny);
  // Per row parity and light: how many samples of the row are read.
  int readCount[2][5];
  auto findSamples = [&](int row, int parity) {
    ptrdiff_t* elements = scratch.elements + rowSamples * parity;
    int* readColumns = scratch.columns + rowSamples * parity;
    const float v = g.rowPosition(row);
    int* sampleX = scratch.samples;
    int* sampleY = sampleX + side;
    int* sampleZ = sampleY + side;
    for (int l = 0; l < 5; ++l) {
      const float lightU = 5.0f * sweep.lightX[l];
      const float lightV = v + 5.0f * sweep.lightY[l];
      // The nearest sample (rounded half up by truncation) strictly inside every face, or -1. Positions
      // outside are rounded as if at sample (1, 1, 1) and then dropped, so the loop needs no branch.
      ptrdiff_t* lightElements = elements + side * l;
      int* lightColumns = readColumns + side * l;
      // A row whose light is dark everywhere reads nothing.
      const float* cells = next + mapSize * l + static_cast<size_t>(side) * row;
      // Tested as an integer or over the row, so the loop runs on many columns at once.
      int bright = 0;
      for (int column = 0; column < side; ++column) bright |= cells[column] > kDarkLimit;
      if (!bright) {
        readCount[parity][l] = 0;
        continue;
      }
      for (int column = 0; column < side; ++column) {
        const Point3 p =
            g.rotation.map(sweep.columnPosition[column] + lightU, lightV, depth, g.halfX, g.halfY, g.halfZ);
        const float rx = p.x + 0.5f, ry = p.y + 0.5f, rz = p.z + 0.5f;
        const bool inside = (rx >= 1.0f) & (rx < nx) & (ry >= 1.0f) & (ry < ny) & (rz >= 1.0f) & (rz < nz);
        const int x = static_cast<int>(inside ? rx : 1.0f);
        const int y = static_cast<int>(inside ? ry : 1.0f);
        const int z = static_cast<int>(inside ? rz : 1.0f);
        sampleX[column] = x;
        sampleY[column] = y;
        sampleZ[column] = z;
        lightElements[column] = inside ? static_cast<ptrdiff_t>(x + strideY * y + strideZ * z) : ptrdiff_t(-1);
      }
      // Cells whose light has fallen to the dark limit, and samples the empty-space map shows to lie below low,
      // absorb nothing and are not read; the others are listed in order of column (the list overwrites the
      // elements already passed).
      // Past a sample the map clears, the columns whose samples it clears too are passed over.
      int count = 0;
      for (int column = 0; column < side; ++column) {
        const ptrdiff_t element = lightElements[column];
        if (element < 0 || !(cells[column] > kDarkLimit)) continue;
        const int clear = sweep.below.clearSteps(sampleX[column], sampleY[column], sampleZ[column]);
        if (clear >= 0) {
          column += sweep.leaps.after(clear);
          continue;
        }
        __builtin_prefetch(g.volume + element);
        lightElements[count] = element;
        lightColumns[count] = column;
        ++count;
      }
      readCount[parity][l] = count;
    }
  };
  // The light a row's cells take from the previous layer.
  auto propagate = [&](int row) {
    for (int l = 0; l < 5; ++l) {
      const int* columnIndex = sweep.columnIndex[l].data();
      const SourcePosition source = sweep.rowSource[l][row];
      const bool rowInside = 0 < source.index && source.index < last;
      float* cells = next + mapSize * l + static_cast<size_t>(side) * row;
      // Light from the previous layer: 1 where the source lies off the inner cells.
      if (!rowInside) {
        for (int column = 0; column < side; ++column) cells[column] = 1.0f;
      } else if (shared[l]) {
        auto resultsOf = [&](int k) {
          return scratch.rowResults +
                 static_cast<size_t>(side) * (scratch.rows * l + std::min(source.index - 1 + k, last) - low[l]);
        };
        const float* r0 = resultsOf(0);
        const float* r1 = resultsOf(1);
        const float* r2 = resultsOf(2);
        const float* r3 = resultsOf(3);
        for (int column = 0; column < side; ++column) {
          const int xi = columnIndex[column];
          const float t = lightColumnCubic(r0[column], r1[column], r2[column], r3[column], source.fraction);
          cells[column] = 0 < xi && xi < last ? t : 1.0f;
        }
      } else {
        const float* map = previous + mapSize * l;
        const float* columnFraction = sweep.columnFraction[l].data();
        for (int column = 0; column < side; ++column)
          cells[column] =
              lightcubic(map, side, columnIndex[column], columnFraction[column], source.index, source.fraction);
      }
    }
  };
  // A row's light from the previous layer does not depend on the absorption in the rows before it: rows take
  // their light two rows ahead, and the next row finds (and fetches) the samples where light is left while the
  // light of the row after it is formed and this row absorbs.
  if (rowBegin < rowEnd) {
    propagate(rowBegin);
    findSamples(rowBegin, 0);
  }
  if (rowBegin + 1 < rowEnd) propagate(rowBegin + 1);
  for (int row = rowBegin; row < rowEnd; ++row) {
    const int parity = (row - rowBegin) & 1;
    if (row + 1 < rowEnd) findSamples(row + 1, parity ^ 1);
    if (row + 2 < rowEnd) propagate(row + 2);
    for (int l = 0; l < 5; ++l) {
      float* cells = next + mapSize * l + static_cast<size_t>(side) * row;
      // What the volume absorbs where light is left.
      const ptrdiff_t* lightElements = scratch.elements + rowSamples * parity + side * l;
      const int* lightColumns = scratch.columns + rowSamples * parity + side * l;
      for (int k = 0; k < readCount[parity][l]; ++k) {
        float& t = cells[lightColumns[k]];
        if (!(t > kDarkLimit)) continue;
        const float alpha = g.opacityOf(g.volume[lightElements[k]]);
        if (alpha > 0.0f) t = (1.0f - alpha) * t;
      }
    }
  }
  sweep.meanOfLights(next, out, static_cast<size_t>(side) * rowBegin, static_cast<size_t>(side) * rowEnd);
}

}  // namespace

void buildLightVolume(const LightSweepArguments& a) {
  // The old volume goes first: it belongs to a picture that was never rendered, and its memory is needed.
  releaseLightVolume();
  if (a.side < 2 || a.workers <= 0) return;
  std::unique_ptr<LightVolume> lightVolume = LightVolume::allocate(a.side);
  LayerMaps maps;
  if (!lightVolume || !maps.allocate(a.side, 5)) return;
  const int band = a.side / a.workers;
  // Row results along x for each worker's band and the few rows around it.
  const int scratchRows = std::min(a.side, band + 5);
  const size_t rowScratchSize = static_cast<size_t>(5) * scratchRows * a.side;
  const size_t sampleScratchSize = static_cast<size_t>(2) * 5 * a.side;
  std::unique_ptr<float[]> rowScratch;
  std::unique_ptr<ptrdiff_t[]> sampleScratch;
  std::unique_ptr<int[]> columnScratch;
  std::unique_ptr<int[]> nearestScratch;
  const size_t nearestScratchSize = static_cast<size_t>(3) * a.side;
  // The K bands are shared out among one thread per core: threads beyond the cores would only take turns on them,
  // and every round waits for the slowest. Which thread sweeps a band does not change its cells.
  const int threads = band > 0 ? std::min(a.workers, kestrave::availableCores()) : 0;
  if (band > 0) {
    // Zeroed: the column loops compute every column and keep only those whose source lies inside.
    rowScratch.reset(new (std::nothrow) float[threads * rowScratchSize]());
    sampleScratch.reset(new (std::nothrow) ptrdiff_t[threads * sampleScratchSize]);
    columnScratch.reset(new (std::nothrow) int[threads * sampleScratchSize]);
    nearestScratch.reset(new (std::nothrow) int[threads * nearestScratchSize]);
    if (!rowScratch || !sampleScratch || !columnScratch || !nearestScratch) return;
  }

  const SweepGeometry g(a.volume, a.nx, a.ny, a.nz, a.low, a.high, a.a1, a.a2, a.a3, a.side, a.view[100], a.view[101],
                        a.view[102]);
  const EmptySpaceMap emptySpace = emptySpaceMapOf(a.volume, a.nx, a.ny, a.nz, a.low, a.workers);
  const FiveLightSweep sweep(g, emptySpace, a.view);
  const size_t side = static_cast<size_t>(a.side);
  // Each layer reads the whole previous layer, so the workers of one layer all finish before the next; the
  // workers live for the whole sweep and wait between layers.
  // Each thread takes the next band of the layer as it finishes one, so a thread the system holds back delays
  // the layer less.
  std::atomic<int> nextBand{0};
  kestrave::fanOutRounds(
      threads, kLightLayers,
      [&](int thread, int layerIndex) {
        const BandScratch scratch{
            rowScratch.get() + thread * rowScratchSize, scratchRows, sampleScratch.get() + thread * sampleScratchSize,
            columnScratch.get() + thread * sampleScratchSize, nearestScratch.get() + thread * nearestScratchSize};
        for (int worker; (worker = nextBand.fetch_add(1, std::memory_order_relaxed)) < a.workers;)
          sweepBand(sweep, maps.previous.get(), maps.next.get(), lightVolume->layer(layerIndex), layerIndex,
                    worker * band, (worker + 1) * band, scratch);
      },
      [&](int layerIndex) {
        nextBand.store(0, std::memory_order_relaxed);  // every thread of the layer has finished
        // Rows no worker owns keep the full light they started with.
        sweep.meanOfLights(maps.next.get(), lightVolume->layer(layerIndex), side * band * a.workers, side * side);
        // Rows outside the bands are never written in either set, so exchanging the sets equals copying.
        std::swap(maps.previous, maps.next);
      });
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
