#pragma once
// The ten rendering parameters typed into the main window, and LUMRAPARAM: the values a
// render uses, read from the boxes' texts and clamped.

#include <array>
#include <string>

#include "volume/volume_state.h"

namespace kestrave::volume {

// Box order, which is also the order of a PARAM.DAT record.
enum RenderParameter : int {
  kAngX = 0,         // ANGXTX
  kAngY = 1,         // ANGYTX
  kAngXW = 2,        // ANGXWTX
  kAngYW = 3,        // ANGYWTX
  kAmbient = 4,      // RSHADETX (rs)
  kSpecularExp = 5,  // SPCL0TX
  kDiffuse = 6,      // SPCL1TX
  kSpecular = 7,     // SPCL2TX
  kCt1 = 8,          // SIKI1TX
  kCt2 = 9,          // SIKI2TX
  kRenderParameterCount = 10,
};

struct RenderParameterSet {
  std::array<float, kRenderParameterCount> values{};
};

using ParameterTexts = std::array<std::string, kRenderParameterCount>;

struct ClampedParameters {
  float ct1 = 0, ct2 = 0, rs = 0, angx = 0, angy = 0, angxw = 0, angyw = 0;
  MaterialParams material{};  // exponent, diffuse, specular in 0..2
};

// Reads the ten texts as single-precision numbers (non-numeric text gives 0) and applies
// the clamps in their fixed order.
ClampedParameters LUMRAPARAM(const ParameterTexts& texts);

}  // namespace kestrave::volume
