#include "depth_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "empty_space.h"
#include "gradient_lanes.h"
#include "gradient_shading.h"
#include "kept_volumes.h"
#include "kestrave/worker_fan_out.h"
#include "lane_caster.h"
#include "ray_caster.h"
#include "surface_shading.h"
#include "vector_clones.h"

namespace lumra {
namespace {

// kWholeSamplesLikely: the view lies along the volume's axes (no turn, or quarter turns whose sines and cosines
// are 0 and ±1 up to rounding), so at a 1:1 scale most samples fall on whole positions and are read, not blended.
// kAlongX: quarter turns that send the rays along +x.
template <Turn kTurn, bool kWholeSamplesLikely, bool kAlongX = false>
struct DepthRule {
  static constexpr bool kAlongAxes = kTurn == Turn::kNone;
  // Turned views advance less than a sample per step on every axis: the map is told so (renderDepth).
  static constexpr bool kAdvanceGiven = !kWholeSamplesLikely;
  // Unturned rays run along +y one sample per step.
  static constexpr bool kStepsAlongY = kAlongAxes;
  static constexpr bool kStepsAlongX = kAlongX;
  static constexpr int kEdge = 2;
  static constexpr int kBytesPerPixel = 4;
  const float endThreshold = 0.001f;

  float zoom, panH, panV;
  LightSlopes light;
  LightSlopes halfway;
  PhongMaterial material;
  float quietSpecular;  // material.quietSpecularLimit()
  float loudSpecular;   // material.loudSpecularLimit()

  struct Ray {
    float u, v;
    float x = 0.0f, z = 0.0f;            // unturned: the ray's fixed position across the depth
    EmptySpaceMap::BrickRows brickRows;  // along x: the rows of bricks its steps lie in
  };

  Ray beginRay(const RenderFrame& f, int row, int column) const {
    Ray ray;
    pixelToView(f, row, column, zoom, panH, panV, ray.u, ray.v);
    if (kAlongAxes) {
      ray.x = ray.u + f.halfX;
      ray.z = ray.v + f.halfZ;
    }
    return ray;
  }
  // Integer depths -floor(ny/2) .. floor(ny/2) - 1.
  int sampleCount(const RenderFrame& f) const { return (f.ny / 2) * 2; }
  const StepClipper<kEdge>* clipper;  // for the rays of the picture (firstDepth, one unit per step)
  static double firstDepth(const RenderFrame& f) { return -static_cast<double>(f.ny / 2); }

  void stepRange(const RenderFrame& f, Ray& ray, int& first, int& end, int& innerFirst, int& innerEnd) const {
    clipper->clip(ray.u, ray.v, first, end, &innerFirst, &innerEnd);
    if (kAlongX && f.emptySpace && first < end) {
      // Quarter turns: y and z drift by far less than the margin over the ray, whose positions are affine in the
      // step up to rounding, so its first and last step bound them.
      const Point3 a = samplePosition(f, ray, first), b = samplePosition(f, ray, end - 1);
      constexpr double kMargin = 0.01;
      ray.brickRows = f.emptySpace->rowsAlong(std::min(a.y, b.y) - kMargin, std::max(a.y, b.y) + kMargin,
                                              std::min(a.z, b.z) - kMargin, std::max(a.z, b.z) + kMargin);
    }
  }
  Point3 samplePosition(const RenderFrame& f, const Ray& ray, int step) const {
    const float depth = static_cast<float>(step - f.ny / 2);
    if (kAlongAxes) return {ray.x, depth + f.halfY, ray.z};
    return mapTurned<kTurn>(f.rotation, ray.u, ray.v, depth, f.halfX, f.halfY, f.halfZ);
  }
  float sampleValue(const RenderFrame& f, const Ray&, const Point3& p) const {
    return sampleAt<kWholeSamplesLikely>(f.volume, f.nx, f.ny, p.x, p.y, p.z);
  }
  bool shade(const RenderFrame& f, const Point3& p, float& factor) const {
    const SurfaceLight lit = gradshade(f.volume, f.nx, f.ny, p.x, p.y, p.z, f.rotation, light, halfway);
    if (!lit.surface) return false;
    factor = material.factor(lit);
    return true;
  }
  void shadeLanes(const RenderFrame& f, const float* xs, const float* ys, const float* zs, int count, bool* surface,
                  float* factor) const {
    SurfaceLights lit;
    gradshadeLanes<kWholeSamplesLikely>(f.volume, f.nx, f.ny, xs, ys, zs, count, f.rotation, light, halfway, lit);
    for (int lane = 0; lane < count; ++lane) {
      surface[lane] = lit.surface[lane];
      if (lit.surface[lane])
        factor[lane] =
            material.factor(SurfaceLight{true, lit.diffuse[lane], lit.specular[lane]}, quietSpecular, loudSpecular);
    }
  }
  float weight(float factor, float alpha, float T, const Ray&, int) const { return factor * alpha * T; }
  void store(uint8_t* pixel, const RaySums& sums) const {
    pixel[0] = channelTruncated(sums.blue);
    pixel[1] = channelTruncated(sums.green);
    pixel[2] = channelTruncated(sums.red);
  }
};

// The rays of a run of rows, compiled for each x86-64 level (the same operations on each, no contraction).
LUMRA_VECTOR_CLONES LUMRA_INLINE_ALL void castDepthRows(const RenderFrame& f, const DepthRule<Turn::kAny, false>& rule,
                                                        int rowBegin, int rowEnd) {
  castRowsShadingInLanes(f, rule, rowBegin, rowEnd);
}
LUMRA_VECTOR_CLONES LUMRA_INLINE_ALL void castDepthRows(const RenderFrame& f, const DepthRule<Turn::kAny, true>& rule,
                                                        int rowBegin, int rowEnd) {
  castRowsShadingInLanes(f, rule, rowBegin, rowEnd);
}
LUMRA_VECTOR_CLONES LUMRA_INLINE_ALL void castDepthRows(const RenderFrame& f,
                                                        const DepthRule<Turn::kNoRoll, false>& rule, int rowBegin,
                                                        int rowEnd) {
  castRowsShadingInLanes(f, rule, rowBegin, rowEnd);
}
LUMRA_VECTOR_CLONES LUMRA_INLINE_ALL void castDepthRows(const RenderFrame& f,
                                                        const DepthRule<Turn::kNoRoll, true>& rule, int rowBegin,
                                                        int rowEnd) {
  castRowsShadingInLanes(f, rule, rowBegin, rowEnd);
}
LUMRA_VECTOR_CLONES LUMRA_INLINE_ALL void castDepthRows(const RenderFrame& f,
                                                        const DepthRule<Turn::kNoRoll, true, true>& rule, int rowBegin,
                                                        int rowEnd) {
  castRowsShadingInLanes(f, rule, rowBegin, rowEnd);
}
LUMRA_VECTOR_CLONES LUMRA_INLINE_ALL void castDepthRows(const RenderFrame& f, const DepthRule<Turn::kNone, true>& rule,
                                                        int rowBegin, int rowEnd) {
  castRowsShadingInLanes(f, rule, rowBegin, rowEnd);
}

// Rows 0 .. rows - 1 of the picture.
template <Turn kTurn, bool kWholeSamplesLikely, bool kAlongX = false>
void castAllRows(const DepthRenderArguments& a, const RenderFrame& frame, int rows) {
  using Rule = DepthRule<kTurn, kWholeSamplesLikely, kAlongX>;
  Rule rule;
  rule.zoom = a.view[100];
  rule.panH = a.view[101];
  rule.panV = a.view[102];
  rule.light = LightSlopes::of(a.view[0], a.view[1]);
  rule.halfway = LightSlopes::halfwayOf(a.view[0], a.view[1]);
  rule.material = {a.material[0], a.material[1], a.material[2], a.ambient};
  rule.quietSpecular = rule.material.quietSpecularLimit();
  rule.loudSpecular = rule.material.loudSpecularLimit();
  const StepClipper<Rule::kEdge> clipper(frame, rule.firstDepth(frame), 1.0, rule.sampleCount(frame),
                                         largestViewExtent(frame, a.width, a.height, rule.zoom, rule.panH, rule.panV));
  rule.clipper = &clipper;
  formRunsRead<Rule>(frame);
  // Rays are independent, so the rows are shared out in small chunks among one thread per core: the picture is
  // the same, but threads beyond the cores would only take turns on them, and the chunks even out bands of
  // unequal cost.
  constexpr int kRowsPerChunk = 8;
  kestrave::fanOutChunks(std::min(a.workers, kestrave::availableCores()), rows, kRowsPerChunk,
                         [&](int rowBegin, int rowEnd) { castDepthRows(frame, rule, rowBegin, rowEnd); });
}

}  // namespace

void renderDepth(const DepthRenderArguments& a) {
  if (a.workers <= 0) return;
  const int band = a.height / a.workers;
  if (band <= 0) return;  // no worker owns a row
  RenderFrame frame(a.picture, a.volume, a.colours, a.nx, a.ny, a.nz, a.width, a.height, a.low, a.high, a.a1, a.a2,
                    a.a3);
  EmptySpaceMap emptySpace = emptySpaceMapOf(a.volume, a.nx, a.ny, a.nz, a.low, a.workers);
  allowForUnitDepthSteps(emptySpace, frame);
  frame.emptySpace = emptySpace.ifUsable();
  // Each kind of turn has a build of its own, so that no other view pays for its tests.
  const ViewRotation& r = frame.rotation;
  const Turn turn = turnOf(r);
  const bool noRoll = turn != Turn::kAny;
  const bool alongAxes = quarterTurns(r);
  const int rows = band * a.workers;  // the workers' bands; rows past them stay as they are
  double dx, dy, dz;
  depthAxis(r, dx, dy, dz);
  if (turn == Turn::kNone)
    castAllRows<Turn::kNone, true>(a, frame, rows);
  else if (noRoll && alongAxes && dx > 0.999)
    castAllRows<Turn::kNoRoll, true, true>(a, frame, rows);
  else if (noRoll && alongAxes)
    castAllRows<Turn::kNoRoll, true>(a, frame, rows);
  else if (noRoll)
    castAllRows<Turn::kNoRoll, false>(a, frame, rows);
  else if (alongAxes)
    castAllRows<Turn::kAny, true>(a, frame, rows);
  else
    castAllRows<Turn::kAny, false>(a, frame, rows);
}

}  // namespace lumra
