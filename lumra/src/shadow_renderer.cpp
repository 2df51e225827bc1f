#include "shadow_renderer.h"

#include <algorithm>
#include <cmath>

#include "empty_space.h"
#include "gradient_lanes.h"
#include "kept_volumes.h"
#include "kestrave/worker_fan_out.h"
#include "lane_caster.h"
#include "ray_caster.h"
#include "shadow_grid.h"
#include "shadow_volume.h"
#include "surface_shading.h"
#include "variant_rules.h"
#include "vector_clones.h"

namespace lumra {
namespace {

// kWholeSamplesLikely: the view lies along the volume's axes, so at a 1:1 scale most samples fall on whole positions
// and are read, not blended.
template <Turn kTurn, bool kWholeSamplesLikely>
struct ShadowedRule : DepthStepping<DepthSteps::kWhole>, BgrStore<3, ByteConversion::kRound>, PhongShading {
  static constexpr int kEdge = 1;
  // Samples lie one unit of depth apart at exact positions: renderShadowed tells the map the advance of turned
  // rays; rays along the axes advance a whole sample on one axis, the map's own answer.
  static constexpr bool kAdvanceGiven = !kWholeSamplesLikely;
  // Unturned rays run along +y one sample per step.
  static constexpr bool kStepsAlongY = kTurn == Turn::kNone;
  const float endThreshold = 0.001f;
  float quietSpecular, loudSpecular;  // material.quietSpecularLimit(), material.loudSpecularLimit()
  const ShadowVolume* grid;           // null: full light everywhere
  int32_t width, height, gridSize;
  float lightX, lightY;

  struct Ray {
    float u, v;
    int row, column;
  };

  ShadowedRule(const VariantArguments& a, const ShadowVolume* grid, int32_t gridSize)
      : PhongShading(a.view[2], a.view[3], a.view[0], a.view[1], a.material, a.ambient),
        grid(grid),
        width(a.width),
        height(a.height),
        gridSize(gridSize),
        lightX(a.view[2]),
        lightY(a.view[3]) {
    quietSpecular = material.quietSpecularLimit();
    loudSpecular = material.loudSpecularLimit();
  }

  Ray beginRay(const RenderFrame& f, int row, int column) const {
    Ray ray;
    pixelToView(f, row, column, 1.0f, 0.0f, 0.0f, ray.u, ray.v);
    ray.row = row;
    ray.column = column;
    return ray;
  }
  // One clipper for every ray of the picture, made for the largest |u| + |v| of the picture (renderShadowed).
  const StepClipper<kEdge>* clipper = nullptr;
  void stepRange(const RenderFrame&, const Ray& ray, int& first, int& end, int& innerFirst, int& innerEnd) const {
    clipper->clip(ray.u, ray.v, first, end, &innerFirst, &innerEnd);
  }
  // shade() for `count` positions at once, one vector lane each.
  void shadeLanes(const RenderFrame& f, const float* xs, const float* ys, const float* zs, int count, bool* surface,
                  float* factor) const {
    SurfaceLights lit;
    gradshadeLanes<kWholeSamplesLikely>(f.volume, f.nx, f.ny, xs, ys, zs, count, f.rotation, diffuseLight, halfway,
                                        lit);
    for (int lane = 0; lane < count; ++lane) {
      surface[lane] = lit.surface[lane];
      if (lit.surface[lane])
        factor[lane] =
            material.factor(SurfaceLight{true, lit.diffuse[lane], lit.specular[lane]}, quietSpecular, loudSpecular);
    }
  }
  Point3 samplePosition(const RenderFrame& f, const Ray& ray, int step) const {
    return mapTurned<kTurn>(f.rotation, ray.u, ray.v, depthOf(f, step), f.halfX, f.halfY, f.halfZ);
  }
  float sampleValue(const RenderFrame& f, const Ray&, const Point3& p) const {
    return sampleAt<kWholeSamplesLikely>(f.volume, f.nx, f.ny, p.x, p.y, p.z);
  }
  // Step s is depth index s - floor(ny/2), so it is the grid's depth index h itself.
  float weight(float factor, float alpha, float T, const Ray& ray, int step) const {
    const float light = grid ? shadowfetch([this](size_t c, size_t r, size_t l) { return grid->cell(c, r, l); }, width,
                                           height, gridSize, ray.column, ray.row, step, lightX, lightY)
                             : 1.0f;
    return light * factor * alpha * T;
  }
};

// The rays of a band, compiled for each x86-64 level (the same operations on each, no contraction).
LUMRA_VECTOR_CLONES LUMRA_INLINE_ALL void castShadowedRows(const RenderFrame& f,
                                                           const ShadowedRule<Turn::kAny, false>& rule, int rowBegin,
                                                           int rowEnd) {
  castRowsShadingInLanes(f, rule, rowBegin, rowEnd);
}
LUMRA_VECTOR_CLONES LUMRA_INLINE_ALL void castShadowedRows(const RenderFrame& f,
                                                           const ShadowedRule<Turn::kNoRoll, false>& rule, int rowBegin,
                                                           int rowEnd) {
  castRowsShadingInLanes(f, rule, rowBegin, rowEnd);
}
LUMRA_VECTOR_CLONES LUMRA_INLINE_ALL void castShadowedRows(const RenderFrame& f,
                                                           const ShadowedRule<Turn::kNone, true>& rule, int rowBegin,
                                                           int rowEnd) {
  castRowsShadingInLanes(f, rule, rowBegin, rowEnd);
}

template <Turn kTurn, bool kWholeSamplesLikely>
void castAllShadowedRows(const VariantArguments& a, const RenderFrame& frame, const ShadowVolume* grid,
                         int32_t gridSize, int workers) {
  ShadowedRule<kTurn, kWholeSamplesLikely> rule(a, grid, gridSize);
  const double extent = largestViewExtent(frame, a.width, a.height, 1.0f, 0.0f, 0.0f);
  const StepClipper<ShadowedRule<kTurn, kWholeSamplesLikely>::kEdge> clipper(frame, -static_cast<double>(a.ny / 2), 1.0,
                                                                             rule.sampleCount(frame), extent);
  rule.clipper = &clipper;
  formRunsRead<ShadowedRule<kTurn, kWholeSamplesLikely>>(frame);
  // The workers' bands (rows past them stay as they are), shared out in chunks among one thread per core.
  const int rows = a.height / workers * workers;
  constexpr int kRowsPerChunk = 8;
  kestrave::fanOutChunks(std::min(workers, kestrave::availableCores()), rows, kRowsPerChunk,
                         [&](int rowBegin, int rowEnd) { castShadowedRows(frame, rule, rowBegin, rowEnd); });
}

}  // namespace

void renderShadowed(const VariantArguments& a, int32_t gridSize) {
  constexpr int kWorkers = 8;
  // Taken over here, released when the call ends, whatever happens.
  const ShadowVolume shadow = takeShadowVolume();
  const ShadowVolume* grid = shadow.gridSize() != 0 && shadow.gridSize() == gridSize ? &shadow : nullptr;
  RenderFrame frame(a.picture, a.volume, a.colours, a.nx, a.ny, a.nz, a.width, a.height, a.low, a.high, a.a1, a.a2,
                    a.a3);
  EmptySpaceMap emptySpace = emptySpaceMapOf(a.volume, a.nx, a.ny, a.nz, a.low, kWorkers);
  // Each kind of turn has a build of its own, so that no other view pays for its tests.
  allowForUnitDepthSteps(emptySpace, frame);
  const Turn turn = turnOf(frame.rotation);
  frame.emptySpace = emptySpace.ifUsable();
  if (turn == Turn::kNone)
    castAllShadowedRows<Turn::kNone, true>(a, frame, grid, gridSize, kWorkers);
  else if (turn == Turn::kNoRoll)
    castAllShadowedRows<Turn::kNoRoll, false>(a, frame, grid, gridSize, kWorkers);
  else
    castAllShadowedRows<Turn::kAny, false>(a, frame, grid, gridSize, kWorkers);
}

}  // namespace lumra
