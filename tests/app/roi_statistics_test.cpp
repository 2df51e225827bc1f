/*
 * Checks the numbers measured in a rectangular region of a 512 x 512 slice, the texts made from
 * them and the conversion between a region and its on-screen shapes. Tests build synthetic slices
 * whose results can be worked out by hand, or compare with a plain reference calculation. Mean and
 * centre are held as stored values and get the offset when a text is written, whereas the extremes
 * already include it. Float results are mostly compared exactly, so precision and order of
 * summation are part of what is tested.
 */
#include "measure/roi_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "frame/number_conventions.h"
#include "measure/region_shapes.h"
#include "measure/roi_texts.h"

namespace kestrave::measure {
namespace {

using frame::RoiRect;
using frame::SliceBuffer;

// The slice lives on the heap because 512 x 512 samples of 16 bits take 512 KiB, a lot for a
// test's stack.
std::unique_ptr<SliceBuffer> uniformSlice(int16_t value) {
  auto slice = std::make_unique<SliceBuffer>();
  slice->fill(value);
  return slice;
}

// Rows are stored one after another, so (100, 200) is sample 200 * 512 + 100 = 102500. The
// coordinates are not checked and must be 0 to 511.
void setPixel(SliceBuffer& slice, int x, int y, int16_t value) {
  slice[static_cast<size_t>(y) * 512 + x] = value;
}

// Width and height are distances to the last column and row, not counts: a width of 64 covers 65
// columns. The casts are needed because braces do not allow an int variable to narrow to int16_t.
RoiRect region(int x0, int y0, int width, int height) {
  return RoiRect{static_cast<int16_t>(x0), static_cast<int16_t>(y0), static_cast<int16_t>(width),
                 static_cast<int16_t>(height)};
}

TEST(RoiStatistics, OnePixelRegion) {
  auto slice = uniformSlice(7);
  setPixel(*slice, 100, 200, 1234);
  // Zero width and height still measure one pixel. The stored 1234 stays in mean and centre, while
  // the extremes hold 1234 - 1024 = 210.
  RoiStatistics statistics = computeRoiStatistics(*slice, region(100, 200, 0, 0), -1024);
  EXPECT_EQ(statistics.count, 1);
  EXPECT_EQ(statistics.centre, 1234);
  EXPECT_EQ(statistics.mean, 1234.0f);
  EXPECT_EQ(statistics.deviation, 0.0f);
  EXPECT_EQ(statistics.maximum, 210);
  EXPECT_EQ(statistics.minimum, 210);
  EXPECT_EQ(statisticsCaption(statistics, region(100, 200, 0, 0), -1024),
            "Ave=210.00 Center=210 max=210 mini=210 SD=0.00 0x 0pixels 100 200");
}

// A 65 x 65 checkerboard of 1000 / 1100 with the usual offset of -1024: 2113 pixels of
// 1000 and 2112 of 1100.
TEST(RoiStatistics, SixtyFourPresetTextsCharacterForCharacter) {
  auto slice = std::make_unique<SliceBuffer>();
  for (int y = 0; y < 512; ++y) {
    for (int x = 0; x < 512; ++x) setPixel(*slice, x, y, (x + y) % 2 == 0 ? 1000 : 1100);
  }
  // The preset starts at (224, 224), an even square, which gives 1000 the one extra pixel. The
  // mean is 4436200 / 4225 = 1049.99, written as 25.99 after the offset, and the centre (256, 256)
  // is even too, so it reads 1000 - 1024 = -24.
  RoiRect preset = presetRegion(2);
  RoiStatistics statistics = computeRoiStatistics(*slice, preset, -1024);
  MeanAndDeviation result{statistics.mean, statistics.deviation};
  EXPECT_EQ(statisticsCaption(statistics, preset, -1024),
            "Ave=25.99 Center=-24 max=76 mini=-24 SD=50.00 64x 64pixels 224 224");
  EXPECT_EQ(clipboardText(result, -1024), "25.99\t50.00");
  EXPECT_EQ(resultText(result, -1024), "ave 25.99 sd 50.00");
}

TEST(RoiStatistics, OffsetMovesMeanCentreAndExtremesButNotDeviation) {
  auto slice = std::make_unique<SliceBuffer>();
  for (int y = 0; y < 512; ++y) {
    // The pattern varies in both directions and stays within 0 to 199, so neither the samples nor
    // the shifted extremes come near the 9999 start values.
    for (int x = 0; x < 512; ++x) setPixel(*slice, x, y, static_cast<int16_t>((x * 7 + y * 3) % 200));
  }
  RoiRect area = region(10, 20, 30, 40);
  RoiStatistics plain = computeRoiStatistics(*slice, area, 0);
  RoiStatistics shifted = computeRoiStatistics(*slice, area, -1000);
  EXPECT_EQ(shifted.mean, plain.mean);  // stored values; the offset is added when written
  EXPECT_EQ(shifted.deviation, plain.deviation);
  EXPECT_EQ(shifted.centre, plain.centre);
  EXPECT_EQ(shifted.maximum, plain.maximum - 1000);
  EXPECT_EQ(shifted.minimum, plain.minimum - 1000);
  std::string caption = statisticsCaption(shifted, area, -1000);
  std::string expectedStart = "Ave=" + frame::formatFixed(plain.mean - 1000.0f, 2, false) +
                              " Center=" + std::to_string(plain.centre - 1000) + " ";
  EXPECT_EQ(caption.substr(0, expectedStart.size()), expectedStart);
}

TEST(RoiStatistics, ExtremesStartAtPlusMinus9999) {
  struct Case {
    int16_t stored;
    int16_t offset;
    int32_t minimum;
    int32_t maximum;
  };
  // Each search begins at a fixed number instead of the first pixel, so a sample replaces the
  // minimum only when it is below 9999 and the maximum only when it is above -9999. Code that
  // reads these fields must expect the start values to come back.
  const Case cases[] = {
      {9999, 0, 9999, 9999},                                  // all at 9999: the minimum stays at its start
      {12000, 0, 9999, 12000},                                // all above: minimum reported as 9999
      {-9999, 0, -9999, -9999},  {-12000, 0, -12000, -9999},  // all below: maximum reported as -9999
      {9000, 1500, 9999, 10500},                              // the offset counts for the extremes
  };
  for (const Case& c : cases) {
    auto slice = uniformSlice(c.stored);
    RoiStatistics statistics = computeRoiStatistics(*slice, region(5, 5, 3, 3), c.offset);
    EXPECT_EQ(statistics.minimum, c.minimum) << c.stored << " " << c.offset;
    EXPECT_EQ(statistics.maximum, c.maximum) << c.stored << " " << c.offset;
  }
}

TEST(RoiStatistics, PresetsCoverInclusiveSpans) {
  // Stored value = column in one slice and = row in the other, so the extremes show the
  // span and the count shows its size.
  auto columns = std::make_unique<SliceBuffer>();
  auto rows = std::make_unique<SliceBuffer>();
  for (int y = 0; y < 512; ++y) {
    for (int x = 0; x < 512; ++x) {
      setPixel(*columns, x, y, static_cast<int16_t>(x));
      setPixel(*rows, x, y, static_cast<int16_t>(y));
    }
  }
  const struct {
    int index;
    int first;
    int last;
  } spans[] = {{0, 128, 384}, {1, 192, 320}, {2, 224, 288}};
  for (const auto& span : spans) {
    RoiRect preset = presetRegion(span.index);
    RoiStatistics byColumn = computeRoiStatistics(*columns, preset, 0);
    RoiStatistics byRow = computeRoiStatistics(*rows, preset, 0);
    // Both ends belong to the span, so 128 to 384 is 257 pixels a side and the count is 257 * 257
    // = 66049.
    int side = span.last - span.first + 1;
    EXPECT_EQ(byColumn.count, side * side) << span.index;
    EXPECT_EQ(byColumn.minimum, span.first) << span.index;
    EXPECT_EQ(byColumn.maximum, span.last) << span.index;
    EXPECT_EQ(byRow.minimum, span.first) << span.index;
    EXPECT_EQ(byRow.maximum, span.last) << span.index;
    EXPECT_EQ(byColumn.centre, 256) << span.index;
  }
}

// 66049 values of 1001 summed in single precision drift once the sum passes 2^24: the
// mean comes out as 1000.2537 and the deviation from it as 0.75 (checked against a
// float32 running sum computed outside this program).
TEST(RoiStatistics, SumIsKeptInSinglePrecision) {
  auto slice = uniformSlice(1001);
  RoiStatistics statistics = computeRoiStatistics(*slice, presetRegion(0), -1024);
  // The exact sum would be 66115049. The first 16761 additions reach 16777760, just past 2^24,
  // where floats are 2 apart. From there each 1001 adds just 1000, and the remaining 49288 pixels
  // bring the sum to 66065760. A wider accumulator would change these results.
  EXPECT_EQ(statistics.sum, 66065760.0f);
  EXPECT_EQ(statistics.mean, 1000.2537231445312f);
  EXPECT_EQ(frame::formatFixed(statistics.deviation, 2, false), "0.75");
  EXPECT_EQ(resultText({statistics.mean, statistics.deviation}, -1024), "ave -23.75 sd 0.75");
}

// The straightforward form of the arithmetic, as the oracle for the measured regions.
MeanAndDeviation referenceMeanAndDeviation(const SliceBuffer& slice, int x0, int y0, int x1, int y1) {
  // Summed in float, row by row from the top left. The tests demand equality to the last bit, so
  // neither the type nor the order can change here without the measured code doing the same.
  float sum = 0.0f;
  int count = 0;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      sum = sum + static_cast<float>(slice[static_cast<size_t>(y) * 512 + x]);
      ++count;
    }
  }
  float mean = sum / static_cast<float>(count);
  float squares = 0.0f;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      float difference = static_cast<float>(slice[static_cast<size_t>(y) * 512 + x]) - mean;
      // The square and the addition are done in double, but the running total is rounded back to
      // float after each pixel. Keeping it in double would give other last digits.
      squares = static_cast<float>(static_cast<double>(squares) +
                                   static_cast<double>(difference) * static_cast<double>(difference));
    }
  }
  // Divides by the full count, not by count - 1, so a single pixel has a deviation of 0. The span
  // must hold at least one pixel, as it does for each caller here.
  return {mean, static_cast<float>(std::sqrt(static_cast<double>(squares) / count))};
}

TEST(RoiStatistics, MatchesReferenceOnNoisySlice) {
  auto slice = std::make_unique<SliceBuffer>();
  std::mt19937 generator(17);
  std::uniform_int_distribution<int> value(-3000, 3000);
  // The fixed seed makes runs repeatable, and the expected values are computed from the same
  // samples, so the test does not depend on the particular numbers drawn.
  for (int16_t& sample : *slice) sample = static_cast<int16_t>(value(generator));
  const RoiRect regions[] = {region(0, 0, 511, 511), region(128, 128, 256, 256), region(3, 400, 17, 90)};
  for (const RoiRect& area : regions) {
    MeanAndDeviation expected =
        referenceMeanAndDeviation(*slice, area.x0, area.y0, area.x0 + area.width, area.y0 + area.height);
    RoiStatistics full = computeRoiStatistics(*slice, area, 0);
    // The shorter function must agree bit for bit with the full one, so a change to the summation
    // in one has to be made in the other.
    MeanAndDeviation light = computeMeanAndDeviation(*slice, area);
    EXPECT_EQ(full.mean, expected.mean);
    EXPECT_EQ(full.deviation, expected.deviation);
    EXPECT_EQ(light.mean, expected.mean);
    EXPECT_EQ(light.deviation, expected.deviation);
  }
}

TEST(RoiStatistics, RegionPastTheEdgeMeasuresOnlyPixelsOnTheSlice) {
  auto slice = std::make_unique<SliceBuffer>();
  for (int y = 0; y < 512; ++y) {
    for (int x = 0; x < 512; ++x) setPixel(*slice, x, y, static_cast<int16_t>(x + y));
  }
  struct Case {
    RoiRect area;
    int x0, y0, x1, y1;  // the part on the slice
    int16_t centre;
  };
  // The pixels are cut to the slice, while the centre is taken from the uncut region and then held
  // inside. The first region spans columns -10 to 10 and keeps 0 to 10; its centre is (0, 7), with
  // value 7. The last one lies wholly to the right, and its centre (602, 12) is held at (511, 12).
  const Case cases[] = {
      {region(-10, 5, 20, 4), 0, 5, 10, 9, 7},               // centre column 0 is on the slice
      {region(500, 490, 50, 50), 500, 490, 511, 511, 1022},  // centre (525, 515) held at (511, 511)
      {region(-30, -30, 20, 20), 0, 0, -1, -1, 0},           // wholly off the slice
      {region(600, 10, 5, 5), 0, 0, -1, -1, 511 + 12},
  };
  for (const Case& c : cases) {
    RoiStatistics statistics = computeRoiStatistics(*slice, c.area, 0);
    EXPECT_EQ(statistics.centre, c.centre);
    // An end before the start marks a region with no pixel on the slice. It must give a count and
    // mean of 0 and the untouched start values, and skip the reference, which divides by the
    // count.
    if (c.x1 < c.x0) {
      EXPECT_EQ(statistics.count, 0);
      EXPECT_EQ(statistics.mean, 0.0f);
      EXPECT_EQ(statistics.deviation, 0.0f);
      EXPECT_EQ(statistics.minimum, 9999);
      EXPECT_EQ(statistics.maximum, -9999);
      EXPECT_EQ(statisticsCaption(statistics, c.area, 0).substr(0, 9), "Ave=0.00 ");
      continue;
    }
    MeanAndDeviation expected = referenceMeanAndDeviation(*slice, c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(statistics.count, (c.x1 - c.x0 + 1) * (c.y1 - c.y0 + 1));
    EXPECT_EQ(statistics.mean, expected.mean);
    EXPECT_EQ(statistics.deviation, expected.deviation);
    // Samples grow with both x and y, so the minimum is at the top left of the remaining part and
    // the maximum at its bottom right: 0 + 5 = 5 and 10 + 9 = 19 in the first case.
    EXPECT_EQ(statistics.minimum, c.x0 + c.y0);
    EXPECT_EQ(statistics.maximum, c.x1 + c.y1);
  }
  // The texts keep their form with the region's own numbers.
  RoiStatistics left = computeRoiStatistics(*slice, region(-10, 5, 20, 4), 0);
  std::string caption = statisticsCaption(left, region(-10, 5, 20, 4), 0);
  // The caption gives the region as it was set, with -10 and a width of 20, and not the part that
  // was measured.
  const std::string ending = " 20x 4pixels -10 5";
  ASSERT_GT(caption.size(), ending.size());
  EXPECT_EQ(caption.substr(caption.size() - ending.size()), ending);
}

TEST(RoiTexts, SizeCaption) {
  // The blank before a number takes the place of the minus sign and is not padding to a fixed
  // width: 130 has one too, and -3 has none.
  EXPECT_EQ(sizeCaption(64, 64), " 64x 64pixels");
  EXPECT_EQ(sizeCaption(0, 130), " 0x 130pixels");
  EXPECT_EQ(sizeCaption(-3, 5), "-3x 5pixels");
}

TEST(RegionShapes, PresetsAndBothDirections) {
  EXPECT_EQ(presetRegion(0).x0, 128);
  EXPECT_EQ(presetRegion(0).width, 256);
  EXPECT_EQ(presetRegion(1).y0, 192);
  EXPECT_EQ(presetRegion(1).height, 128);
  EXPECT_EQ(presetRegion(2).x0, 224);
  EXPECT_EQ(presetRegion(2).width, 64);

  // The constructor argument is the side of the corner markers. The bottom right marker is set
  // back by it to end flush with the region: 240 + 50 - 7 = 283.
  RegionShapes shapes(7.0f);
  shapesFromRegion(shapes, region(240, 240, 50, 50));
  EXPECT_EQ(shapes.topLeft.left, 240.0f);
  EXPECT_EQ(shapes.topLeft.top, 240.0f);
  EXPECT_EQ(shapes.bottomRight.left, 283.0f);
  EXPECT_EQ(shapes.bottomRight.top, 283.0f);

  // Shapes to model rounds halves to even.
  shapes.outline = {10.5f, 11.5f, 20.5f, 21.4f};
  RoiRect model;
  regionFromShapes(shapes, model);
  EXPECT_EQ(model.x0, 10);
  EXPECT_EQ(model.y0, 12);
  EXPECT_EQ(model.width, 20);
  EXPECT_EQ(model.height, 21);
  // Reading the region back also moves the marker, and it follows the unrounded outline: 10.5 +
  // 20.5 - 7 = 24, where the rounded numbers would give 23.
  EXPECT_EQ(shapes.bottomRight.left, 10.5f + 20.5f - 7.0f);
}

}  // namespace
}  // namespace kestrave::measure
