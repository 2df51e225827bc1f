/*
 * Turns the ten parameter texts into the numbers a render uses. LUMRAPARAM reads them all first,
 * then limits each to its range, keeps CT2 at least 10 above CT1 and packs the exponent, diffuse
 * and specular values into the material array. Out-of-range values are moved to the nearest bound
 * and not reported.
 */
#include "volume/render_parameters.h"

#include "frame/number_conventions.h"

namespace kestrave::volume {

namespace {

// A value equal to a bound stays as it is.
void clamp(float& value, float low, float high) {
  if (value > high) value = high;
  if (value < low) value = low;
}

}  // namespace

ClampedParameters LUMRAPARAM(const ParameterTexts& texts) {
  RenderParameterSet set;
  for (int i = 0; i < kRenderParameterCount; ++i) {
    set.values[static_cast<size_t>(i)] = static_cast<float>(frame::leadingNumber(texts[static_cast<size_t>(i)]));
  }
  ClampedParameters out;
  out.ct1 = set.values[kCt1];
  out.ct2 = set.values[kCt2];
  out.rs = set.values[kAmbient];
  out.angx = set.values[kAngX];
  out.angy = set.values[kAngY];
  out.angxw = set.values[kAngXW];
  out.angyw = set.values[kAngYW];
  float exponent = set.values[kSpecularExp];
  float diffuse = set.values[kDiffuse];
  float specular = set.values[kSpecular];

  clamp(out.ct1, -980.0f, 3000.0f);
  clamp(out.ct2, -500.0f, 3000.0f);
  // The difference is taken in single precision, so CT2 may end up at CT1 + 10 = 3010.
  const float gap = out.ct2 - out.ct1;
  // CT1 at 200 with CT2 at 150 gives a gap of -50, so CT2 becomes 210. Both are limited
  // beforehand, because the gap has to hold between the values the render gets.
  if (gap < 10.0f) out.ct2 = out.ct1 + 10.0f;
  clamp(out.rs, 0.0f, 1.0f);
  clamp(out.angx, -40.0f, 40.0f);
  clamp(out.angy, -40.0f, 40.0f);
  clamp(out.angxw, 1.0f, 60.0f);
  clamp(out.angyw, 1.0f, 60.0f);
  clamp(exponent, 10.0f, 100.0f);
  clamp(diffuse, 0.2f, 1.0f);
  clamp(specular, 0.0f, 2.0f);
  out.material = MaterialParams{};
  out.material[0] = exponent;
  out.material[1] = diffuse;
  out.material[2] = specular;
  return out;
}

}  // namespace kestrave::volume
