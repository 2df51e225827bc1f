#include "light_renderer.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "empty_space.h"
#include "five_light_shading.h"
#include "gradient_lanes.h"
#include "kept_volumes.h"
#include "kestrave/worker_fan_out.h"
#include "lane_caster.h"
#include "light_volume.h"
#include "ray_caster.h"
#include "step_accumulation.h"
#include "surface_shading.h"
#include "vector_clones.h"

namespace lumra {
namespace {

// What the two lit renderers share: rays that start in front of the volume and advance by a fixed
// rotated depth step, samples at least one step inside every face, rounded bytes, the light lookup.
struct LitRuleBase {
  static constexpr int kEdge = 1;
  static constexpr int kBytesPerPixel = 4;
  const float endThreshold = 0.005f;

  float zoom, panH, panV;
  float depthStep;
  Point3 step;                                   // the rotated depth step, added before each sample
  StepAccumulator advanceX, advanceY, advanceZ;  // its additions on each axis
  int sampleTotal;
  const LightVolume* light;              // null: every sample fully lit
  float mapLast, widthLast, heightLast;  // S - 1, W - 1, H - 1
  FiveLights lights;
  PhongMaterial material;

  struct Ray {
    float u, v;  // picture-plane position
    Point3 position;
    int stepsTaken;                  // depth steps added to position so far
    LightVolume::MapPoint mapPoint;  // where the ray meets the light map (with a light volume)
  };

  Ray beginRay(const RenderFrame& f, int row, int column) const {
    Ray ray;
    pixelToView(f, row, column, zoom, panH, panV, ray.u, ray.v);
    ray.position = f.rotation.map(ray.u, ray.v, -f.halfY, f.halfX, f.halfY, f.halfZ);
    ray.stepsTaken = 0;
    if (light)
      ray.mapPoint = light->pointAt(static_cast<float>(column) * mapLast / widthLast,
                                    static_cast<float>(row) * mapLast / heightLast);
    return ray;
  }
  int sampleCount(const RenderFrame&) const { return sampleTotal; }
  // Sample index + 1 lies at depth -ny/2 + (index + 1) * depthStep. The steps of the picture's rays are clipped by one
  // clipper, made for the largest |u| + |v| of the picture and the drift of the ray that reaches furthest: a wider
  // bound than a ray's own keeps every step that passes the exact test, and what it names certainly inside still is.
  std::unique_ptr<StepClipper<kEdge>> clipper;
  void stepRange(const RenderFrame&, const Ray& ray, int& first, int& end) const {
    clipper->clip(ray.u, ray.v, first, end);
  }
  // The same, also naming the steps [innerFirst, innerEnd) certainly inside the sample bounds.
  void stepRange(const RenderFrame&, const Ray& ray, int& first, int& end, int& innerFirst, int& innerEnd) const {
    clipper->clip(ray.u, ray.v, first, end, &innerFirst, &innerEnd);
  }
  void makeClipper(const RenderFrame& f, int width, int height) {
    const double extent = largestViewExtent(f, width, height, zoom, panH, panV);
    // Each accumulated step may round by half a unit in the last place of the largest coordinate; the bound
    // allows for all of them twice over.
    const double reach = extent + std::fabs(depthStep) * (sampleTotal + 1) + f.halfX + f.halfY + f.halfZ;
    const double drift = (sampleTotal + 8.0) * reach * std::ldexp(1.0, -23);
    clipper = std::make_unique<StepClipper<kEdge>>(f, -static_cast<double>(f.halfY) + depthStep, depthStep, sampleTotal,
                                                   extent, drift);
  }
  // Sample k = index + 1 lies k steps along the ray. The steps are accumulated as one by one (accumulateSteps takes
  // long runs at once with the same result), also across samples the caster passes over, so every position is the
  // same however the ray is walked.
  Point3 samplePosition(const RenderFrame&, Ray& ray, int index) const {
    const int steps = index + 1 - ray.stepsTaken;
    if (steps > 0) {
      ray.position.x = advanceX.advance(ray.position.x, steps);
      ray.position.y = advanceY.advance(ray.position.y, steps);
      ray.position.z = advanceZ.advance(ray.position.z, steps);
      ray.stepsTaken = index + 1;
    }
    return ray.position;
  }
  float sampleValue(const RenderFrame& f, const Ray&, const Point3& p) const {
    return trilin16(f.volume, f.nx, f.ny, p.x, p.y, p.z);
  }
  // Light reaching the ray at layer coordinate q (two depth steps per layer).
  float lightAt(const Ray& ray, float q) const { return light ? light->fetch(ray.mapPoint, q * 0.5f) : 1.0f; }
  void store(uint8_t* pixel, const RaySums& sums) const {
    pixel[0] = channelRounded(sums.blue);
    pixel[1] = channelRounded(sums.green);
    pixel[2] = channelRounded(sums.red);
  }

  void setUp(const RenderFrame& f, const LitRenderArguments& a, float depthStep, int samples) {
    zoom = a.view[100];
    panH = a.view[101];
    panV = a.view[102];
    this->depthStep = depthStep;
    step = f.rotation.map(0.0f, 0.0f, depthStep, 0.0f, 0.0f, 0.0f);
    advanceX = StepAccumulator(step.x);
    advanceY = StepAccumulator(step.y);
    advanceZ = StepAccumulator(step.z);
    sampleTotal = samples;
    lights = FiveLights::of(a.view);
    material = {a.material[0], a.material[1], a.material[2], a.ambient};
    // The map is laid over the whole picture; lookups use the side the volume was built with.
    mapLast = light ? static_cast<float>(light->side() - 1) : 0.0f;
    widthLast = static_cast<float>(a.width - 1);
    heightLast = static_cast<float>(a.height - 1);
  }
};

// kUnturned: the view is unturned, so the rays start on whole samples of y and accumulate exact half steps along +y
// with x and z fixed.
template <bool kUnturned>
struct HalfStepRule : LitRuleBase {
  // Half a sample per step on every axis: the map's clear samples cover twice as many steps. The accumulated
  // positions stray from the exact ones by far less than the sample the map keeps in reserve (see makeClipper).
  static constexpr int kStepsPerSample = 2;
  static constexpr bool kStepsAlongY = kUnturned;
  float quietSpecular;  // material.quietSpecularLimit()
  float loudSpecular;   // material.loudSpecularLimit()

  bool shade(const RenderFrame& f, const Point3& p, float& factor) const {
    const SurfaceLight lit = gradshade5(f.volume, f.nx, f.ny, p.x, p.y, p.z, f.rotation, lights);
    if (!lit.surface) return false;
    factor = material.factor(lit);
    return true;
  }
  // shade() for `count` positions at once, one vector lane each, with the operations of gradshade5 per lane.
  void shadeLanes(const RenderFrame& f, const float* xs, const float* ys, const float* zs, int count, bool* surface,
                  float* factor) const {
    NormalLanes normal;
    viewNormalLanes(f.volume, f.nx, f.ny, xs, ys, zs, count, f.rotation, normal);
    lanes::Floats length, cosine, mean{}, specular;
    normalLengths(normal, length);
    for (int l = 0; l < kLightCount; ++l) {
      lightCosines(normal, lights.light[l], length, cosine);
      mean += 0.2f * cosine;
    }
    lightCosines(normal, lights.halfway, length, specular);
    for (int lane = 0; lane < count; ++lane) {
      surface[lane] = !(normal.q[lane] <= kNoSurfaceLimit);
      if (surface[lane])
        factor[lane] = material.factor(SurfaceLight{true, mean[lane], specular[lane]}, quietSpecular, loudSpecular);
    }
  }
  float weight(float factor, float alpha, float T, const Ray& ray, int index) const {
    return factor * alpha * T * lightAt(ray, static_cast<float>(index) * 0.5f);
  }
};

struct PerLightRule : LitRuleBase {
  float layerOffset;  // ny/2 - floor(ny/2)

  bool shade(const RenderFrame& f, const Point3& p, float& factor) const {
    float diffuse[kLightCount];
    float specular;
    if (!fiveLightCosines(f.volume, f.nx, f.ny, p.x, p.y, p.z, f.rotation, lights, diffuse, specular)) return false;
    float sum = 0.0f;
    for (int l = 0; l < kLightCount; ++l) sum += material.factor(SurfaceLight{true, diffuse[l], specular});
    factor = 0.2f * sum;
    return true;
  }
  float weight(float factor, float alpha, float T, const Ray& ray, int index) const {
    const float lambda = 0.9f * lightAt(ray, static_cast<float>(index) + layerOffset) + 0.1f;
    return factor * alpha * T * lambda;
  }
};

// The rays of a band, compiled for each x86-64 level (the same operations on each, no contraction).
LUMRA_VECTOR_CLONES LUMRA_INLINE_ALL void castLitRows(const RenderFrame& f, const HalfStepRule<false>& rule,
                                                      int rowBegin, int rowEnd) {
  castRowsShadingInLanes(f, rule, rowBegin, rowEnd);
}
LUMRA_VECTOR_CLONES LUMRA_INLINE_ALL void castLitRows(const RenderFrame& f, const HalfStepRule<true>& rule,
                                                      int rowBegin, int rowEnd) {
  castRowsShadingInLanes(f, rule, rowBegin, rowEnd);
}
LUMRA_VECTOR_CLONES LUMRA_INLINE_ALL void castLitRows(const RenderFrame& f, const PerLightRule& rule, int rowBegin,
                                                      int rowEnd) {
  castRows(f, rule, rowBegin, rowEnd);
}

template <typename Rule>
void renderLit(const LitRenderArguments& a, Rule& rule, float depthStep, int samples, int workers) {
  // The consumer owns the light volume from here on; it is freed when this call ends, whatever happens.
  const std::unique_ptr<LightVolume> light = takeLightVolume();
  if (workers <= 0) return;
  RenderFrame frame(a.picture, a.volume, a.colours, a.nx, a.ny, a.nz, a.width, a.height, a.low, a.high, a.a1, a.a2,
                    a.a3);
  const EmptySpaceMap emptySpace = emptySpaceMapOf(a.volume, a.nx, a.ny, a.nz, a.low, workers);
  frame.emptySpace = emptySpace.ifUsable();
  formRunsRead<Rule>(frame);
  rule.light = light.get();
  rule.setUp(frame, a, depthStep, samples);
  rule.makeClipper(frame, a.width, a.height);
  // The workers' bands (rows past them stay as they are), shared out in small chunks among one thread per core:
  // rays are independent, so the picture is the same, and the chunks even out rows of unequal cost.
  const int rows = a.height / workers * workers;
  constexpr int kRowsPerChunk = 8;
  kestrave::fanOutChunks(std::min(workers, kestrave::availableCores()), rows, kRowsPerChunk,
                         [&](int rowBegin, int rowEnd) { castLitRows(frame, rule, rowBegin, rowEnd); });
}

template <bool kUnturned>
void renderHalfSteps(const LitRenderArguments& a) {
  HalfStepRule<kUnturned> rule;
  rule.material = {a.material[0], a.material[1], a.material[2], a.ambient};
  rule.quietSpecular = rule.material.quietSpecularLimit();
  rule.loudSpecular = rule.material.loudSpecularLimit();
  renderLit(a, rule, 0.5f, 2 * a.ny, a.workers);
}

}  // namespace

void renderLitHalfSteps(const LitRenderArguments& a) {
  if (turnOf(ViewRotation(a.a1, a.a2, a.a3)) == Turn::kNone)
    renderHalfSteps<true>(a);
  else
    renderHalfSteps<false>(a);
}

void renderLitPerLight(const LitRenderArguments& a) {
  PerLightRule rule;
  rule.layerOffset = static_cast<float>(a.ny) * 0.5f - static_cast<float>(a.ny / 2);
  renderLit(a, rule, 1.0f, 2 * (a.ny / 2), 8);
}

}  // namespace lumra
