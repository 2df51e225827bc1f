#include "display/comparison_navigation.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kestrave::display {
namespace {

std::unique_ptr<frame::ImageCatalogue> catalogueAt(const std::vector<float>& positions) {
  auto catalogue = std::make_unique<frame::ImageCatalogue>();
  for (float position : positions) {
    frame::CatalogueEntry entry;
    entry.slicePosition = position;
    catalogue->append(entry);
  }
  return catalogue;
}

TEST(ComparisonNavigation, StepsByTens) {
  // 0-based indices; the 1-based numbers move to multiples of ten.
  EXPECT_EQ(nextTenIndex(0, 25), 9);
  EXPECT_EQ(nextTenIndex(8, 25), 9);
  EXPECT_EQ(nextTenIndex(9, 25), 19);
  EXPECT_EQ(nextTenIndex(19, 25), 24);
  EXPECT_EQ(nextTenIndex(24, 25), 24);
  EXPECT_EQ(nextTenIndex(0, 1), 0);
  EXPECT_EQ(previousTenIndex(24), 19);
  EXPECT_EQ(previousTenIndex(19), 9);
  EXPECT_EQ(previousTenIndex(20), 19);
  EXPECT_EQ(previousTenIndex(14), 9);
  EXPECT_EQ(previousTenIndex(9), 0);
  EXPECT_EQ(previousTenIndex(0), 0);
}

TEST(ComparisonNavigation, SamePositionWalk) {
  struct Case {
    std::vector<float> positions;
    int main;
    int viewer;
    int expected;
  };
  const Case cases[] = {
      {{0, 5, 10, 15, 20, 25}, 3, 0, 3},                               // positions grow with the index
      {{0, 5, 10, 15, 20, 25}, 1, 4, 1},                               // walking back
      {{25, 20, 15, 10, 5, 0}, 4, 1, 4},                               // positions fall with the index
      {{25, 20, 15, 10, 5, 0}, 0, 3, 0},  {{0, 5, 10, 15}, 3, 0, -1},  // the match is the last entry: stays
      {{0, 5, 10, 15}, 0, 3, -1},                                      // the viewer is at the last entry
      {{0, 5, 5, 15}, 2, 1, -1},                                       // already at that position
      {{0, 10, 20, 5, 30, 40}, 3, 1, -1},                              // walks off the start without a match
      {{0, 30, 20, 10, 5, 40}, 0, 1, -1},                              // walks forward to the last entry
      {{0, 0.1f, 0.2f, 0.3f}, 2, 0, 2},                                // exact single-precision comparison
  };
  for (const Case& c : cases) {
    auto catalogue = catalogueAt(c.positions);
    EXPECT_EQ(samePositionIndex(*catalogue, c.main, c.viewer), c.expected) << c.main << " " << c.viewer;
  }
  auto empty = catalogueAt({});
  EXPECT_EQ(samePositionIndex(*empty, 0, 0), -1);
}

}  // namespace
}  // namespace kestrave::display
