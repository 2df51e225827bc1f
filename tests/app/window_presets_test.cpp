/*
 * Tests LOADINI, which fills five window presets from a text file of label, width and level lines.
 * A file that is missing or under 64 bytes makes it return false and leaves the presets untouched;
 * otherwise values outside their limits, or absent from the file, fall back to built-in defaults.
 * The tests write such files to a temporary folder and compare the presets.
 */
#include "frame/window_presets.h"

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace kestrave::frame {
namespace {

using testing::TempFolder;

// Fifteen lines: label, width, level per preset, padded past 64 bytes by the labels.
std::string presetFile(const std::string (&values)[10], const char* eol = "\n") {
  // Values 2p and 2p + 1 become the width and level of preset p. The labels alone bring 75
  // characters, so the text passes 64 bytes whatever the values are.
  std::string text;
  for (int preset = 0; preset < 5; ++preset) {
    text += "preset number " + std::to_string(preset) + eol;
    text += values[preset * 2] + eol;
    text += values[preset * 2 + 1] + eol;
  }
  return text;
}

// Checks only as many presets as are listed; a shorter list leaves the rest unexamined.
void expectPresets(const WindowPresets& presets, std::initializer_list<std::pair<int, int>> expected) {
  size_t i = 0;
  for (const auto& [width, level] : expected) {
    EXPECT_EQ(presets[i].width, width) << "preset " << i;
    EXPECT_EQ(presets[i].level, level) << "preset " << i;
    ++i;
  }
}

TEST(LoadIni, MissingOrShortFileLeavesZeroPresets) {
  TempFolder folder;
  WindowPresets presets{};
  EXPECT_FALSE(LOADINI(folder.file("TAVRIN.INI"), presets));
  EXPECT_FALSE(LOADINI(folder.write("empty.ini", ""), presets));
  // 63 line ends would be more than enough lines, so the byte count alone causes this refusal.
  EXPECT_FALSE(LOADINI(folder.write("short.ini", std::string(63, '\n')), presets));
  expectPresets(presets, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}});
}

TEST(LoadIni, SixtyFourBytesAreRead) {
  TempFolder folder;
  // 15 lines, exactly 64 bytes.
  std::string text = "H\n11\n12\nA\n21\n22\nB\n31\n32\nC\n41\n42\nD\n51\n52\n";
  // The 40 bytes of text get 24 letters in front. They lengthen the first label and shift no line.
  text.insert(0, std::string(64 - text.size(), 'x'));
  ASSERT_EQ(text.size(), 64u);
  WindowPresets presets{};
  EXPECT_TRUE(LOADINI(folder.write("TAVRIN.INI", text), presets));
  expectPresets(presets, {{11, 12}, {21, 22}, {31, 32}, {41, 42}, {51, 52}});
}

TEST(LoadIni, ValuesAreTakenOnlyInsideTheirLimits) {
  TempFolder folder;
  const std::string values[10] = {"0",      "-1024",     // width 0 and level -1024 keep the defaults
                                  "-5",     "-1023",     // width -5 keeps, level -1023 is taken
                                  "350 mm", "abc",       // 350, and a level without a number is 0
                                  "30.5",   "31.5",      // halves to even
                                  "31.5",   "-1023.6"};  // -1023.6 rounds to -1024 and keeps
  WindowPresets presets{};
  ASSERT_TRUE(LOADINI(folder.write("TAVRIN.INI", presetFile(values)), presets));
  expectPresets(presets, {{70, 30}, {200, -1023}, {350, 0}, {30, 32}, {32, 500}});
}

TEST(LoadIni, OutOfRangeValuesAreClampedToSixteenBits) {
  TempFolder folder;
  // A plain 16-bit cast would turn 70000 into 4464 and 40000 into -25536. Clamping gives 32767 for
  // both, while -70000 stays below the level limit and keeps the default 40.
  const std::string values[10] = {"70000", "40000", "1e9", "-70000", "100", "100", "100", "100", "100", "100"};
  WindowPresets presets{};
  ASSERT_TRUE(LOADINI(folder.write("TAVRIN.INI", presetFile(values)), presets));
  expectPresets(presets, {{32767, 32767}, {32767, 40}});
}

TEST(LoadIni, FewerThanFifteenLinesKeepTheRemainingDefaults) {
  TempFolder folder;
  // Seven lines (last without an end of line), long labels to pass 64 bytes.
  std::string text = "a long label for the head preset\n90\n45\nanother long label line\n250\n-50\nlabel\n410";
  WindowPresets presets{};
  ASSERT_TRUE(LOADINI(folder.write("TAVRIN.INI", text), presets));
  // The third preset takes its width 410 from the unterminated last line and keeps the default
  // level 40.
  expectPresets(presets, {{90, 45}, {250, -50}, {410, 40}, {1500, -500}, {2000, 500}});
}

TEST(LoadIni, LinesEndWithCrLfOrCrAndLinesAfterTheFifteenthAreIgnored) {
  TempFolder folder;
  const std::string values[10] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
  // A CR LF pair has to count as one line end, or empty lines would push the values out of place.
  for (const char* eol : {"\r\n", "\r"}) {
    WindowPresets presets{};
    ASSERT_TRUE(LOADINI(folder.write("TAVRIN.INI", presetFile(values, eol) + "999\r\n999\r\n"), presets));
    expectPresets(presets, {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}});
  }
}

TEST(LoadIni, TheBuiltDefaultFileHoldsTheDefaultPresets) {
  WindowPresets presets{};
  ASSERT_TRUE(LOADINI(testing::programFolder() + "TAVRIN.INI", presets));
  expectPresets(presets, {{70, 30}, {200, 40}, {400, 40}, {1500, -500}, {2000, 500}});
}

}  // namespace
}  // namespace kestrave::frame
