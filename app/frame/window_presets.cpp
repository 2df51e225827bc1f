/*
 * Reads the window presets by laying the numbers of a text file over built-in defaults, line by
 * line.
 */
#include "frame/window_presets.h"

#include <fstream>
#include <vector>

#include "frame/number_conventions.h"

namespace kestrave::frame {

namespace {

// Lines end at CR LF, LF or a lone CR.
std::vector<std::string> splitLines(const std::string& content, size_t wanted) {
  std::vector<std::string> lines;
  std::string line;
  size_t position = 0;
  // Marks text after the last line break, so an unfinished last line still counts while a closing
  // break adds no empty line.
  bool pending = false;
  while (position < content.size() && lines.size() < wanted) {
    char c = content[position++];
    if (c == '\r' || c == '\n') {
      // Taking CR LF as two breaks would insert an empty line and shift every later width and
      // level.
      if (c == '\r' && position < content.size() && content[position] == '\n') ++position;
      lines.push_back(line);
      line.clear();
      pending = false;
    } else {
      line += c;
      pending = true;
    }
  }
  if (pending && lines.size() < wanted) lines.push_back(line);
  return lines;
}

}  // namespace

WindowPresets defaultWindowPresets() {
  WindowPresets presets;
  presets[0] = {70, 30};
  presets[1] = {200, 40};
  presets[2] = {400, 40};
  presets[3] = {1500, -500};
  presets[4] = {2000, 500};
  return presets;
}

bool LOADINI(const std::string& path, WindowPresets& presets) {
  std::ifstream file(path, std::ios::binary);
  std::string content;
  if (file) content.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  // Returning before the defaults are assigned leaves the caller's presets untouched.
  if (content.size() < 64) return false;

  presets = defaultWindowPresets();
  std::vector<std::string> lines = splitLines(content, 15);
  for (size_t preset = 0; preset < presets.size(); ++preset) {
    size_t widthLine = preset * 3 + 1;
    size_t levelLine = preset * 3 + 2;
    if (widthLine < lines.size()) {
      int16_t width = textTo16(lines[widthLine]);
      if (width > 0) presets[preset].width = width;
    }
    if (levelLine < lines.size()) {
      int16_t level = textTo16(lines[levelLine]);
      // A line without a number reads as 0, which is refused as a width but accepted as a level.
      if (level > -1024) presets[preset].level = level;
    }
  }
  return true;
}

}  // namespace kestrave::frame
