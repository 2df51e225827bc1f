#pragma once
// The five window presets and their file "TAVRIN.INI".

#include <array>
#include <cstdint>
#include <string>

namespace kestrave::frame {

struct WindowPreset {
  int16_t width = 0;
  int16_t level = 0;
};

using WindowPresets = std::array<WindowPreset, 5>;

// Presets 0, 2, 3, 4 belong to "Head", "Abdo2", "Chest", "Bone"; preset 1 has no button.
WindowPresets defaultWindowPresets();

// LOADINI: a file shorter than 64 bytes (or missing) leaves every preset at 0 and
// returns false, so the caller shows "ini file error!". Otherwise every preset starts at
// its default and the first 15 lines (label, width, level per preset) replace them:
// a width only when above 0, a level only when above -1024. Lines missing at the end of
// a shorter file keep their defaults.
bool LOADINI(const std::string& path, WindowPresets& presets);

}  // namespace kestrave::frame
