#include "volume/colour_table.h"

#include <gtest/gtest.h>

namespace kestrave::volume {
namespace {

struct Rgb {
  float red, green, blue;
};

Rgb entry(const ColourTable& table, int i) {
  return {table[static_cast<size_t>(i)], table[static_cast<size_t>(256 + i)], table[static_cast<size_t>(512 + i)]};
}

TEST(RGBPLTMK, StartUpRampRunsFromTheBaseToWhiteAlongTheSquareRoot) {
  ColourTable table = RGBPLTMK(kDefaultTint);
  Rgb first = entry(table, 0);
  EXPECT_EQ(first.red, 150.0f);
  EXPECT_EQ(first.green, 70.0f);
  EXPECT_EQ(first.blue, 0.0f);
  Rgb last = entry(table, 255);
  EXPECT_EQ(last.red, 255.0f);
  EXPECT_EQ(last.green, 255.0f);
  EXPECT_EQ(last.blue, 255.0f);
  // i = 64: g = sqrt(64 / 255) = 0.500979...; 202.60, 162.68, 127.75.
  Rgb middle = entry(table, 64);
  EXPECT_EQ(middle.red, 203.0f);
  EXPECT_EQ(middle.green, 163.0f);
  EXPECT_EQ(middle.blue, 128.0f);
  for (int i = 1; i < 256; ++i) {
    ASSERT_GE(table[static_cast<size_t>(i)], table[static_cast<size_t>(i - 1)]) << "red not rising at " << i;
    ASSERT_GE(table[static_cast<size_t>(512 + i)], table[static_cast<size_t>(512 + i - 1)]) << "blue at " << i;
  }
}

TEST(RGBPLTMK, HalvesGoToTheEvenNeighbour) {
  // At i = 0 the entry is the base itself: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2 (half-up would give 1, 2, 3).
  ColourTable table = RGBPLTMK(frame::RenderTint{0.5f, 1.5f, 2.5f, 1.0f});
  Rgb first = entry(table, 0);
  EXPECT_EQ(first.red, 0.0f);
  EXPECT_EQ(first.green, 2.0f);
  EXPECT_EQ(first.blue, 2.0f);
  // With factor 1 and base 0, the blue ramp is 255 * (i / 255) kept in single: i itself.
  ColourTable linear = RGBPLTMK(frame::RenderTint{0.0f, 0.0f, 0.0f, 1.0f});
  for (int i = 0; i < 256; ++i) ASSERT_EQ(linear[static_cast<size_t>(512 + i)], static_cast<float>(i)) << i;
}

TEST(RGBPLTMK, TheExponentIsTakenInDoubleAndKeptInSingle) {
  // factor 2, base 0: 255 * g with g = float((i / 255)^2); i = 17 gives 1.1333.. -> 1, i = 200 gives 156.86 -> 157.
  ColourTable table = RGBPLTMK(frame::RenderTint{0.0f, 0.0f, 0.0f, 2.0f});
  EXPECT_EQ(table[17], 1.0f);
  EXPECT_EQ(table[200], 157.0f);
  EXPECT_EQ(table[255], 255.0f);
}

}  // namespace
}  // namespace kestrave::volume
