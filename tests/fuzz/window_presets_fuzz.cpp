// libFuzzer target for LOADINI, the reader of "TAVRIN.INI": the input is the whole file.
// Every input must load without a report, and the presets must obey the file's rules: a short
// file leaves all zero; otherwise every width is above 0 and every level above -1024, each one
// either the default or the number on its own line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/number_conventions.h"
#include "frame/window_presets.h"
#include "fuzz_support.h"

using kestrave::frame::WindowPresets;

namespace {

// Lines as an independent splitter sees them: a line ends at LF, CR LF or a lone CR.
std::vector<std::string> linesOf(const uint8_t* data, size_t size) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n' || data[i] == '\r') {
      if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += static_cast<char>(data[i]);
    }
  }
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& folder = kestrave::fuzzing::ScratchFolder::instance();
  const std::string path = folder.path("TAVRIN.INI");
  kestrave::fuzzing::writeFile(path, data, size);

  WindowPresets presets{};
  const bool read = kestrave::frame::LOADINI(path, presets);
  FUZZ_REQUIRE(read == (size >= 64));
  if (!read) {
    for (const auto& preset : presets) FUZZ_REQUIRE(preset.width == 0 && preset.level == 0);
    return 0;
  }

  const WindowPresets defaults = kestrave::frame::defaultWindowPresets();
  const std::vector<std::string> lines = linesOf(data, size);
  for (size_t index = 0; index < presets.size(); ++index) {
    const size_t widthLine = index * 3 + 1;
    const size_t levelLine = index * 3 + 2;
    int16_t width = defaults[index].width;
    if (widthLine < lines.size() && kestrave::frame::textTo16(lines[widthLine]) > 0) {
      width = kestrave::frame::textTo16(lines[widthLine]);
    }
    int16_t level = defaults[index].level;
    if (levelLine < lines.size() && kestrave::frame::textTo16(lines[levelLine]) > -1024) {
      level = kestrave::frame::textTo16(lines[levelLine]);
    }
    FUZZ_REQUIRE(presets[index].width == width && presets[index].width > 0);
    FUZZ_REQUIRE(presets[index].level == level && presets[index].level > -1024);
  }
  return 0;
}
