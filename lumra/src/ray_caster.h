#pragma once
// Front-to-back compositing of one ray per picture pixel, shared by the ray renderers.
//
// A renderer supplies a rule type that fixes how it differs from the others:
//   static constexpr int kEdge            samples are used only if kEdge < floor(p) < n - 1 - kEdge on every axis
//   float endThreshold                    the ray ends once T falls below this
//   struct Ray; Ray beginRay(frame, row, column) const
//   int sampleCount(frame) const
//   void stepRange(frame, ray, int& first, int& end) const   steps outside [first, end) are certainly outside
//                                                            the sample bounds (StepClipper below)
//   Point3 samplePosition(frame, Ray&, step) const      (may advance state kept in the ray)
//   float sampleValue(frame, ray, Point3) const
//   bool shade(frame, Point3, float& factor) const      false: no surface, the sample adds nothing
//   float weight(factor, alpha, T, ray, step) const     the share of the sample's colour (light factors go here)
//   void store(uint8_t* pixel, const RaySums&) const    byte conversion and pixel size
//   static constexpr int kBytesPerPixel
//   bool pixelActive(T) const             (plane order only) whether a pixel still takes samples
//   static constexpr int kStepsPerSample  (optional, default 1) steps per volume sample along the ray
//   static constexpr bool kAdvanceGiven   (optional, default false) the frame's emptySpace map was told the
//                                         rays' advance per step (EmptySpaceMap::allowForAdvance)
//   static constexpr bool kStepsAlongY    (optional, default false) every ray advances along +y only, exactly one
//                                         sample per kStepsPerSample steps with x and z fixed
//                                         (EmptySpaceMap::clearStepsAlongY)
//   static constexpr bool kStepsAlongX    (optional, default false) every ray runs along +x about a sample per step,
//                                         within the rows of bricks its Ray holds as `brickRows`
//                                         (EmptySpaceMap::clearStepsAlongX)
// A renderer may set the frame's emptySpace map only when its sample value is the interpolated volume at the
// sample position, consecutive samples lie at most one sample apart on each axis, and a position does not
// depend on the samples before it (leaps skip samplePosition calls).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

#include "empty_space.h"
#include "trilinear.h"
#include "view_rotation.h"

namespace lumra {

// What every ray renderer's call has in common.
struct RenderFrame {
  uint8_t* picture;
  const int16_t* volume;
  const float* colours;
  int32_t nx, ny, nz;
  int32_t width, height;
  float low, high;
  ViewRotation rotation;
  float halfX, halfY, halfZ;  // real halves of the volume size
  // Set by renderers whose sample value is the interpolated volume at the sample position, when the map was built.
  const EmptySpaceMap* emptySpace = nullptr;

  RenderFrame(uint8_t* picture, const int16_t* volume, const float* colours, int32_t nx, int32_t ny, int32_t nz,
              int32_t width, int32_t height, float low, float high, float a1, float a2, float a3)
      : picture(picture),
        volume(volume),
        colours(colours),
        nx(nx),
        ny(ny),
        nz(nz),
        width(width),
        height(height),
        low(low),
        high(high),
        rotation(a1, a2, a3),
        halfX(static_cast<float>(nx) * 0.5f),
        halfY(static_cast<float>(ny) * 0.5f),
        halfZ(static_cast<float>(nz) * 0.5f) {}
};

struct RaySums {
  float red = 0.0f;
  float green = 0.0f;
  float blue = 0.0f;
};

// True when floor(p) (truncation) lies strictly between edge and n - 1 - edge. Compared on the float
// itself so that far-away or non-finite positions never reach an integer conversion.
template <int kEdge>
inline bool strictlyInside(float p, int32_t n) {
  return p >= static_cast<float>(kEdge + 1) && p < static_cast<float>(n - 1 - kEdge);
}

// Picture-plane position of pixel (row, column), zoomed about the volume centre and panned.
inline void pixelToView(const RenderFrame& f, int row, int column, float zoom, float panH, float panV, float& u,
                        float& v) {
  u = (static_cast<float>(column) * static_cast<float>(f.nx - 1) / static_cast<float>(f.width - 1) - f.halfX) * zoom +
      panH;
  v = (static_cast<float>(row) * static_cast<float>(f.nz - 1) / static_cast<float>(f.height - 1) - f.halfZ) * zoom +
      panV;
}

// The largest |u| + |v| of the picture's rays: at a corner, since u and v are monotonic in the column and row. A
// view that is not finite keeps it so (not a number), and a clipper given it then keeps every step.
inline double largestViewExtent(const RenderFrame& frame, int width, int height, float zoom, float panH, float panV) {
  double extent = 0.0;
  for (const int row : {0, height - 1})
    for (const int column : {0, width - 1}) {
      float u, v;
      pixelToView(frame, row, column, zoom, panH, panV, u, v);
      const double here = std::fabs(double(u)) + std::fabs(double(v));
      if (std::isnan(here) || here > extent) extent = here;
    }
  return extent;
}

// Change of the volume position ViewRotation::map gives per unit of depth, in double from the float sines and
// cosines.
inline void depthAxis(const ViewRotation& r, double& dx, double& dy, double& dz) {
  const double dp = r.s1, dm = r.c1;
  const double dw = -dm * r.s2;
  dy = dm * r.c2;
  dx = dp * r.c3 + dw * r.s3;
  dz = dw * r.c3 - dp * r.s3;
}

// Tells the map that the frame's rays take one unit of depth per step: a turned view advances less than a sample
// per step on every axis, so leaps over empty space reach further. A sample inside the volume lies at most its
// diagonal from the centre, which bounds the rounding of its position (as in StepClipper, twice over for a
// difference of two positions).
inline void allowForUnitDepthSteps(EmptySpaceMap& map, const RenderFrame& f) {
  double dx, dy, dz;
  depthAxis(f.rotation, dx, dy, dz);
  const double rounding = 2.0 * (1e-3 + 4e-6 * 4.0 * (double(f.nx) + f.ny + f.nz));
  map.allowForAdvance(std::max({std::fabs(dx), std::fabs(dy), std::fabs(dz)}), rounding);
}

// Narrows [first, end) to the steps whose positions may pass strictlyInside<kEdge> on every axis, for rays whose
// sample `step` lies at ViewRotation(u, v, depth0 + step * depthStep). The positions are affine in the step up to
// rounding; the bound is widened well beyond that rounding, so no step that passes the exact test is cut off.
// Rays whose positions stray further from the affine ones (accumulated steps) name their bound in extraSlack.
// With innerFirst and innerEnd, also gives the steps [innerFirst, innerEnd) within [first, end) whose positions
// certainly pass the test: the same bound, taken inwards (an empty range when none are certain).
// What does not depend on the ray is formed once, for rays of at most `steps` steps with |u| + |v| at most
// uvBound.
template <int kEdge>
class StepClipper {
 public:
  StepClipper(const RenderFrame& f, double depth0, double depthStep, int steps, double uvBound, double extraSlack = 0.0)
      : rotation_(f.rotation), half_{f.halfX, f.halfY, f.halfZ}, depth0_(depth0) {
    double perDepth[3];
    depthAxis(rotation_, perDepth[0], perDepth[1], perDepth[2]);
    const double reach = std::fabs(depth0) + std::fabs(depthStep) * steps + uvBound + f.halfX + f.halfY + f.halfZ;
    usable_ = reach < 1e7;  // otherwise far outside any sensible view: every step is kept
    const double slack = 1e-3 + reach * 4e-6 + extraSlack;  // far above the few roundings of the float path
    const int32_t sizes[3] = {f.nx, f.ny, f.nz};
    for (int a = 0; a < 3; ++a) {
      Axis& axis = axes_[a];
      const int32_t n = sizes[a];
      axis.perDepth = perDepth[a];
      const double perStep = perDepth[a] * depthStep;
      axis.flat = std::fabs(perStep) < 1e-9;
      axis.lowEdge = kEdge + 1 - slack;
      axis.highEdge = n - 1 - kEdge + slack;
      if (axis.flat) {
        // The positions drift less than 1e-9 * 1e7 from their first over the ray.
        axis.lowInnerEdge = kEdge + 1 + 2 * slack + 0.01;
        axis.highInnerEdge = n - 1 - kEdge - 2 * slack - 0.01;
        continue;
      }
      // One division per axis: the reciprocal's rounding is far inside the margins below.
      axis.inverse = 1.0 / perStep;
      const double stepsOfSlack = slack * std::fabs(axis.inverse);
      axis.margin = 1.0 + stepsOfSlack;
      // Edges moved inwards by the slack, and the steps a margin further in: their positions pass the exact test.
      axis.lowInnerEdge = kEdge + 1 + slack;
      axis.highInnerEdge = n - 1 - kEdge - slack;
      axis.innerMargin = 1e-3 + stepsOfSlack;
      // A falling position meets the high edge first.
      if (axis.inverse < 0.0) {
        std::swap(axis.lowEdge, axis.highEdge);
        std::swap(axis.lowInnerEdge, axis.highInnerEdge);
      }
    }
  }

  void clip(float u, float v, int& first, int& end, int* innerFirst = nullptr, int* innerEnd = nullptr) const {
    if (innerFirst) *innerFirst = *innerEnd = first;  // no step known to lie inside
    if (first >= end || !usable_) return;
    const ViewRotation& r = rotation_;
    // Position of depth 0, in double from the float sines and cosines.
    const double p = double(u) * r.c1, m = -double(u) * r.s1;
    const double w0 = double(v) * r.c2 - m * r.s2;
    const double origin[3] = {p * r.c3 + w0 * r.s3 + half_[0], m * r.c2 + double(v) * r.s2 + half_[1],
                              w0 * r.c3 - p * r.s3 + half_[2]};
    double lowStep = first, highStep = end - 1;
    // Steps whose positions pass the test on every axis whatever their rounding.
    double lowInner = first, highInner = end - 1;
    for (int a = 0; a < 3; ++a) {
      const Axis& axis = axes_[a];
      const double base = origin[a] + axis.perDepth * depth0_;
      if (axis.flat) {
        if (!(base >= axis.lowEdge && base < axis.highEdge)) highStep = lowStep - 1;  // never inside
        if (!(base >= axis.lowInnerEdge && base < axis.highInnerEdge)) highInner = lowInner - 1;
        continue;
      }
      lowStep = std::max(lowStep, (axis.lowEdge - base) * axis.inverse - axis.margin);
      highStep = std::min(highStep, (axis.highEdge - base) * axis.inverse + axis.margin);
      lowInner = std::max(lowInner, (axis.lowInnerEdge - base) * axis.inverse + axis.innerMargin);
      highInner = std::min(highInner, (axis.highInnerEdge - base) * axis.inverse - axis.innerMargin);
    }
    if (lowStep > highStep) {
      end = first;
      return;
    }
    first = std::max(first, static_cast<int>(std::floor(lowStep)));
    end = std::min(end, static_cast<int>(std::ceil(highStep)) + 1);
    if (end < first) end = first;
    if (innerFirst && lowInner <= highInner) {
      *innerFirst = std::max(first, static_cast<int>(std::ceil(lowInner)));
      *innerEnd = std::max(*innerFirst, std::min(end, static_cast<int>(std::floor(highInner)) + 1));
    }
  }

 private:
  struct Axis {
    double perDepth;
    bool flat;  // the position hardly moves along the ray
    double inverse = 0.0;
    // Edges of the bounds (widened by the slack) and of the certain inside, in the order a ray meets them.
    double lowEdge, highEdge, lowInnerEdge, highInnerEdge;
    double margin = 0.0, innerMargin = 0.0;
  };

  ViewRotation rotation_;
  double half_[3];
  double depth0_;
  bool usable_;
  Axis axes_[3];
};

// StepClipper for a single ray.
template <int kEdge>
inline void clipRaySteps(const RenderFrame& f, float u, float v, double depth0, double depthStep, int& first, int& end,
                         double extraSlack = 0.0, int* innerFirst = nullptr, int* innerEnd = nullptr) {
  StepClipper<kEdge>(f, depth0, depthStep, end - first, std::fabs(double(u)) + std::fabs(double(v)), extraSlack)
      .clip(u, v, first, end, innerFirst, innerEnd);
}

// One composited sample: adds its colour and lowers the transmittance. Returns false when the ray ends.
inline bool compositeSample(const float* colours, float alpha, float w, float endThreshold, RaySums& sums, float& T) {
  // A valid opacity (0..1) gives 0..255; thresholds given the wrong way round must not index outside the ramps.
  const float scaled = alpha * 255.0f;
  const int k = scaled >= 0.0f ? (scaled < 255.0f ? static_cast<int>(scaled) : 255) : 0;
  sums.red += colours[k] * w;
  sums.green += colours[256 + k] * w;
  sums.blue += colours[512 + k] * w;
  T = T * (1.0f - alpha);
  return !(T < endThreshold);
}

// Opacity of a sample value at or above low.
inline float opacity(float s, float low, float high) {
  const float alpha = (s - low) / (high - low);
  return alpha > 1.0f ? 1.0f : alpha;
}

// Trait<Rule>::value: the rule's optional member `member` where it declares one, else `fallback`.
#define LUMRA_RULE_OPTION(Trait, member, fallback)          \
  template <typename Rule, typename = void>                 \
  struct Trait {                                            \
    static constexpr auto value = fallback;                 \
  };                                                        \
  template <typename Rule>                                  \
  struct Trait<Rule, std::void_t<decltype(Rule::member)>> { \
    static constexpr auto value = Rule::member;             \
  };

LUMRA_RULE_OPTION(StepsPerSample, kStepsPerSample, 1)
LUMRA_RULE_OPTION(AdvanceGiven, kAdvanceGiven, false)
LUMRA_RULE_OPTION(StepsAlongY, kStepsAlongY, false)
LUMRA_RULE_OPTION(StepsAlongX, kStepsAlongX, false)
#undef LUMRA_RULE_OPTION

// Forms the runs of the frame's map when the rule reads them; called before the call's workers start.
template <typename Rule>
void formRunsRead(const RenderFrame& f) {
  if (f.emptySpace && (StepsAlongY<Rule>::value || StepsAlongX<Rule>::value)) f.emptySpace->formRuns();
}

// Sample `step` of a ray up to its opacity test. Returns -1 when the sample lies inside the volume and reaches
// low (its position and value in p and s); otherwise the number of the following steps that may be passed over
// (0 normally, more across empty space).
// With kKnownInside, the caller knows the position passes the bounds test.
template <typename Rule, bool kKnownInside = false>
inline int probeStep(const RenderFrame& f, const Rule& rule, typename Rule::Ray& ray, int step, Point3& p, float& s) {
  p = rule.samplePosition(f, ray, step);
  if (!kKnownInside && (!strictlyInside<Rule::kEdge>(p.x, f.nx) || !strictlyInside<Rule::kEdge>(p.y, f.ny) ||
                        !strictlyInside<Rule::kEdge>(p.z, f.nz)))
    return 0;
  if (f.emptySpace) {
    const int ix = static_cast<int>(p.x), iy = static_cast<int>(p.y), iz = static_cast<int>(p.z);
    int clear;
    if constexpr (StepsAlongX<Rule>::value)
      clear = f.emptySpace->clearStepsAlongX(ix, iy, iz, ray.brickRows);
    else if constexpr (StepsAlongY<Rule>::value)
      clear = f.emptySpace->clearStepsAlongY(ix, iy, iz);
    else
      clear = f.emptySpace->clearStepsOfUsable<AdvanceGiven<Rule>::value>(ix, iy, iz);
    // The map counts clear samples; steps of a fraction of a sample cover them in proportionally more steps.
    if (clear >= 0) return clear * StepsPerSample<Rule>::value;
  }
  s = rule.sampleValue(f, ray, p);
  return s >= f.low ? -1 : 0;
}

// Sample `step` of a ray: tests the bounds, reads, shades and composites it. Returns the number of the
// following steps that may be passed over (0 normally, more across empty space), or -1 once the ray ends.
template <typename Rule>
inline int compositeStep(const RenderFrame& f, const Rule& rule, typename Rule::Ray& ray, int step, RaySums& sums,
                         float& T) {
  Point3 p;
  float s;
  const int pass = probeStep(f, rule, ray, step, p, s);
  if (pass >= 0) return pass;
  float factor;
  if (!rule.shade(f, p, factor)) return 0;
  const float alpha = opacity(s, f.low, f.high);
  const float w = rule.weight(factor, alpha, T, ray, step);
  return compositeSample(f.colours, alpha, w, rule.endThreshold, sums, T) ? 0 : -1;
}

// Ray order: each pixel of the rows runs its ray to the end before the next pixel starts.
template <typename Rule>
void castRows(const RenderFrame& f, const Rule& rule, int rowBegin, int rowEnd) {
  const int steps = rule.sampleCount(f);
  for (int row = rowBegin; row < rowEnd; ++row) {
    uint8_t* pixel = f.picture + static_cast<ptrdiff_t>(row) * f.width * Rule::kBytesPerPixel;
    for (int column = 0; column < f.width; ++column, pixel += Rule::kBytesPerPixel) {
      typename Rule::Ray ray = rule.beginRay(f, row, column);
      RaySums sums;
      float T = 1.0f;
      int firstStep = 0, endStep = steps;
      rule.stepRange(f, ray, firstStep, endStep);
      for (int step = firstStep; step < endStep; ++step) {
        const int pass = compositeStep(f, rule, ray, step, sums, T);
        if (pass < 0) break;
        step += pass;
      }
      rule.store(pixel, sums);
    }
  }
}

// Per-pixel state of a plane sweep over a band of rows: transmittance, channel sums, the end step of each
// pixel's ray, and for each step the list of pixels that take it (linked through `link`).
struct PlaneSweepState {
  std::unique_ptr<float[]> transmittance, red, green, blue;
  std::unique_ptr<int[]> endStep, link, firstOfStep;

  // False when the memory is not available.
  bool allocate(size_t pixels, int steps) {
    transmittance.reset(new (std::nothrow) float[pixels]);
    red.reset(new (std::nothrow) float[pixels]);
    green.reset(new (std::nothrow) float[pixels]);
    blue.reset(new (std::nothrow) float[pixels]);
    endStep.reset(new (std::nothrow) int[pixels]);
    link.reset(new (std::nothrow) int[pixels]);
    firstOfStep.reset(new (std::nothrow) int[static_cast<size_t>(steps) + 1]);
    if (!transmittance || !red || !green || !blue || !endStep || !link || !firstOfStep) return false;
    std::fill(transmittance.get(), transmittance.get() + pixels, 1.0f);
    std::fill(red.get(), red.get() + pixels, 0.0f);
    std::fill(green.get(), green.get() + pixels, 0.0f);
    std::fill(blue.get(), blue.get() + pixels, 0.0f);
    std::fill(firstOfStep.get(), firstOfStep.get() + steps + 1, -1);
    return true;
  }
  void schedule(int pixel, int step) {
    link[pixel] = firstOfStep[step];
    firstOfStep[step] = pixel;
  }
};

// Plane order: every step is taken for all pixels of the rows before the next step. A pixel takes part
// while rule.pixelActive(T) holds; the result is that of ray order with this test before each sample.
// Each step visits only the pixels due to take it (after leaps and clipping). Leaves the rows untouched
// when its scratch memory is not available.
template <typename Rule>
void castPlanes(const RenderFrame& f, const Rule& rule, int rowBegin, int rowEnd) {
  if (rowEnd <= rowBegin || f.width <= 0) return;
  const size_t pixels = static_cast<size_t>(rowEnd - rowBegin) * static_cast<size_t>(f.width);
  if (pixels > static_cast<size_t>(INT32_MAX)) return;
  const int steps = rule.sampleCount(f);
  if (steps <= 0) return;
  PlaneSweepState state;
  if (!state.allocate(pixels, steps)) return;
  for (int pixel = static_cast<int>(pixels) - 1; pixel >= 0; --pixel) {
    int firstStep = 0, endStep = steps;
    rule.stepRange(f, rule.beginRay(f, rowBegin + pixel / f.width, pixel % f.width), firstStep, endStep);
    state.endStep[pixel] = endStep;
    if (firstStep < endStep && rule.pixelActive(1.0f)) state.schedule(pixel, firstStep);
  }
  for (int step = 0; step < steps; ++step) {
    for (int pixel = state.firstOfStep[step]; pixel >= 0;) {
      const int following = state.link[pixel];
      typename Rule::Ray ray = rule.beginRay(f, rowBegin + pixel / f.width, pixel % f.width);
      RaySums sums{state.red[pixel], state.green[pixel], state.blue[pixel]};
      float T = state.transmittance[pixel];
      const int pass = compositeStep(f, rule, ray, step, sums, T);
      state.red[pixel] = sums.red;
      state.green[pixel] = sums.green;
      state.blue[pixel] = sums.blue;
      state.transmittance[pixel] = T;
      const int next = step + 1 + pass;
      if (pass >= 0 && next < state.endStep[pixel] && rule.pixelActive(T)) state.schedule(pixel, next);
      pixel = following;
    }
  }
  size_t index = 0;
  for (int row = rowBegin; row < rowEnd; ++row) {
    uint8_t* pixel = f.picture + static_cast<ptrdiff_t>(row) * f.width * Rule::kBytesPerPixel;
    for (int column = 0; column < f.width; ++column, ++index, pixel += Rule::kBytesPerPixel)
      rule.store(pixel, RaySums{state.red[index], state.green[index], state.blue[index]});
  }
}

// Byte conversions of a channel sum.
inline uint8_t channelTruncated(float value) {
  if (!(value > 0.0f)) value = 0.0f;  // also a sum spoilt by an infinite weight
  if (value >= 254.9f) value = 254.9f;
  return static_cast<uint8_t>(static_cast<int>(value));
}

inline uint8_t channelRounded(float value) {
  if (!(value > 0.0f)) value = 0.0f;
  if (value >= 254.9f) value = 254.9f;
  return static_cast<uint8_t>(static_cast<int>(value + 0.5f));
}

}  // namespace lumra
