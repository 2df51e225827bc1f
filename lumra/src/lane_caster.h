#pragma once
// Ray order with the surfaces of several rays shaded together: each of kShadeLanes slots walks its own ray to
// its next sample at or above low, then the waiting samples are shaded in one call (one vector lane each) and
// composited. A slot whose ray ends takes the next pixel of the band. Every ray takes exactly the steps and
// the operations of castRows, so pictures are identical to it.
//
// Besides the rule interface of ray_caster.h the rule provides
//   void stepRange(frame, ray, int& first, int& end, int& innerFirst, int& innerEnd) const
// which also names the steps certainly inside the sample bounds (clipRaySteps), whose test is then left out, and
//   void shadeLanes(frame, const float* xs, const float* ys, const float* zs, int count, bool* surface,
//                   float* factor) const
// which answers shade() for `count` positions at once.

#include <cstddef>
#include <cstdint>

#include "gradient_lanes.h"
#include "ray_caster.h"

namespace lumra {

template <typename Rule>
class LaneCaster {
 public:
  LaneCaster(const RenderFrame& f, const Rule& rule, int rowBegin, int rowEnd)
      : f_(f),
        rule_(rule),
        rowBegin_(rowBegin),
        pixelCount_(rowEnd > rowBegin && f.width > 0 ? static_cast<long>(rowEnd - rowBegin) * f.width : 0),
        steps_(rule.sampleCount(f)) {}

  void run() {
    int active = 0;
    while (active < kShadeLanes && startRay(active)) ++active;
    bool surface[kShadeLanes];
    float factor[kShadeLanes];
    while (active > 0) {
      rule_.shadeLanes(f_, xs_, ys_, zs_, active, surface, factor);
      for (int lane = 0; lane < active;) {
        if (continueRay(lane, surface[lane], factor[lane]) || startRay(lane)) {
          ++lane;
          continue;
        }
        // No pixel left: the last busy slot, not yet composited in this round, takes this lane.
        --active;
        if (lane == active) break;
        slots_[lane] = slots_[active];
        xs_[lane] = xs_[active];
        ys_[lane] = ys_[active];
        zs_[lane] = zs_[active];
        surface[lane] = surface[active];
        factor[lane] = factor[active];
      }
    }
  }

 private:
  struct Slot {
    typename Rule::Ray ray;
    uint8_t* pixel;
    int step, end;
    int innerFirst, innerEnd;  // steps certainly inside the bounds
    float T;
    float value;  // of the sample waiting to be shaded
    RaySums sums;
  };

  // Walks the lane's ray from its current step to the next sample at or above low (its position goes to
  // the lane's place in xs_, ys_, zs_). False when the ray has no such sample left.
  bool advance(int lane) {
    Slot& slot = slots_[lane];
    // Locals: stores to the slot could otherwise alias the frame's sizes and force reloads every step.
    const RenderFrame& f = f_;
    const int end = slot.end;
    for (int step = slot.step; step < end; ++step) {
      Point3 p;
      float s;
      const int pass = step >= slot.innerFirst && step < slot.innerEnd
                           ? probeStep<Rule, true>(f, rule_, slot.ray, step, p, s)
                           : probeStep<Rule>(f, rule_, slot.ray, step, p, s);
      if (pass >= 0) {
        step += pass;
        continue;
      }
      prefetchNeighbourhood(f.volume, f.nx, f.ny, p.x, p.y, p.z);
      slot.step = step;
      slot.value = s;
      xs_[lane] = p.x;
      ys_[lane] = p.y;
      zs_[lane] = p.z;
      return true;
    }
    slot.step = end;
    return false;
  }

  // Starts the next pixel of the band in the lane, storing every pixel whose ray meets nothing on the way.
  // False when no pixel is left.
  bool startRay(int lane) {
    Slot& slot = slots_[lane];
    while (nextPixel_ < pixelCount_) {
      const int row = rowBegin_ + static_cast<int>(nextPixel_ / f_.width);
      const int column = static_cast<int>(nextPixel_ % f_.width);
      ++nextPixel_;
      slot.pixel = f_.picture + (static_cast<ptrdiff_t>(row) * f_.width + column) * Rule::kBytesPerPixel;
      slot.ray = rule_.beginRay(f_, row, column);
      slot.T = 1.0f;
      slot.sums = RaySums{};
      slot.step = 0;
      slot.end = steps_;
      rule_.stepRange(f_, slot.ray, slot.step, slot.end, slot.innerFirst, slot.innerEnd);
      if (advance(lane)) return true;
      rule_.store(slot.pixel, slot.sums);
    }
    return false;
  }

  // Composites the lane's shaded sample and walks on. False when the ray is finished (its pixel stored).
  bool continueRay(int lane, bool surface, float factor) {
    Slot& slot = slots_[lane];
    if (surface) {
      const float alpha = opacity(slot.value, f_.low, f_.high);
      const float w = rule_.weight(factor, alpha, slot.T, slot.ray, slot.step);
      if (!compositeSample(f_.colours, alpha, w, rule_.endThreshold, slot.sums, slot.T)) {
        rule_.store(slot.pixel, slot.sums);
        return false;
      }
    }
    ++slot.step;
    if (advance(lane)) return true;
    rule_.store(slot.pixel, slot.sums);
    return false;
  }

  const RenderFrame& f_;
  const Rule& rule_;
  const int rowBegin_;
  const long pixelCount_;
  const int steps_;
  long nextPixel_ = 0;
  Slot slots_[kShadeLanes];
  float xs_[kShadeLanes], ys_[kShadeLanes], zs_[kShadeLanes];
};

template <typename Rule>
void castRowsShadingInLanes(const RenderFrame& f, const Rule& rule, int rowBegin, int rowEnd) {
  LaneCaster<Rule>(f, rule, rowBegin, rowEnd).run();
}

}  // namespace lumra
