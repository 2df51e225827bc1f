// Ordering the catalogue by series and key, stepping through it and planning "Clear".
#include "series/series_sort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "series/clear_plan.h"
#include "series/navigation.h"

namespace kestrave::series {
namespace {

struct Entry {
  std::string label;
  int32_t seriesNumber = 0;
  float slicePosition = 0;
  int32_t fileNumber = 0;
  int32_t patientNumber = 0;
  int32_t kernelNumber = 0;
};

std::vector<std::string> labels(const std::vector<Entry>& entries) {
  std::vector<std::string> out;
  for (const Entry& entry : entries) out.push_back(entry.label);
  return out;
}

Entry atPosition(const std::string& label, float position, int32_t series = 1) {
  Entry entry;
  entry.label = label;
  entry.slicePosition = position;
  entry.seriesNumber = series;
  return entry;
}

TEST(SeriesSort, KeyOrderAscendingAndDescending) {
  std::vector<Entry> entries = {atPosition("10", 10), atPosition("-5", -5), atPosition("0", 0)};
  SortSettings settings;
  settings.bySeries = false;
  std::vector<int> scrolled;
  SSORT(entries.data(), 0, 2, settings, [&](int index) { scrolled.push_back(index); });
  EXPECT_EQ(labels(entries), (std::vector<std::string>{"-5", "0", "10"}));
  EXPECT_EQ(scrolled, std::vector<int>{0});

  settings.SortDescending = 1;
  SSORT(entries.data(), 0, 2, settings, nullptr);
  EXPECT_EQ(labels(entries), (std::vector<std::string>{"10", "0", "-5"}));
}

TEST(SeriesSort, SeriesFirstThenPositionWithinEachSeries) {
  std::vector<Entry> entries = {atPosition("s3p1", 1, 3), atPosition("s2p4", 4, 2), atPosition("s3p2", 2, 3),
                                atPosition("s2p3", 3, 2)};
  std::vector<int> scrolled;
  SSORT(entries.data(), 0, 3, SortSettings{}, [&](int index) { scrolled.push_back(index); });
  EXPECT_EQ(labels(entries), (std::vector<std::string>{"s2p3", "s2p4", "s3p1", "s3p2"}));
  // Each run's sort moves the scroll bar to the run, and the series sort ends at the range start.
  EXPECT_EQ(scrolled, (std::vector<int>{0, 2, 0}));

  // Descending turns both the series and the key order.
  SortSettings descending;
  descending.SortDescending = 1;
  SSORT(entries.data(), 0, 3, descending, nullptr);
  EXPECT_EQ(labels(entries), (std::vector<std::string>{"s3p2", "s3p1", "s2p4", "s2p3"}));
}

TEST(SeriesSort, OtherKeysCompareTheDigitNumbersAsSinglePrecision) {
  struct Case {
    SortKey key;
    int32_t Entry::*field;
  };
  for (const Case& c : {Case{SortKey::FileName, &Entry::fileNumber}, Case{SortKey::PatientName, &Entry::patientNumber},
                        Case{SortKey::Kernel, &Entry::kernelNumber}}) {
    // IM0010, IM0002, IM0001 by the value of their digits.
    std::vector<Entry> entries(3);
    const int32_t numbers[] = {10, 2, 1};
    for (int i = 0; i < 3; ++i) {
      entries[i].label = std::to_string(numbers[i]);
      entries[i].*(c.field) = numbers[i];
      entries[i].slicePosition = static_cast<float>(-numbers[i]);  // the position must not decide
    }
    SortSettings settings;
    settings.key = c.key;
    SSORT(entries.data(), 0, 2, settings, nullptr);
    EXPECT_EQ(labels(entries), (std::vector<std::string>{"1", "2", "10"})) << static_cast<int>(c.key);
  }
  // Above 2^24 the numbers tie in single precision and are never exchanged.
  std::vector<Entry> big(2);
  big[0].label = "odd";
  big[0].fileNumber = 16777217;
  big[1].label = "even";
  big[1].fileNumber = 16777216;
  SortSettings byName;
  byName.key = SortKey::FileName;
  SSORT(big.data(), 0, 1, byName, nullptr);
  EXPECT_EQ(labels(big), (std::vector<std::string>{"odd", "even"}));
}

TEST(SeriesSort, EqualKeysEndInTheOrderTheExchangesLeave) {
  // Keys 2 (a), 2 (b), 1: a is exchanged with 1 and passes b.
  std::vector<Entry> entries = {atPosition("2a", 2), atPosition("2b", 2), atPosition("1", 1)};
  SSORT(entries.data(), 0, 2, SortSettings{}, nullptr);
  EXPECT_EQ(labels(entries), (std::vector<std::string>{"1", "2b", "2a"}));
}

TEST(SeriesSort, OnlyTheGivenRangeMoves) {
  std::vector<Entry> entries = {atPosition("old9", 9, 5), atPosition("old1", 1, 5), atPosition("new3", 3, 1),
                                atPosition("new-2", -2, 1), atPosition("one", 7, 1)};
  std::vector<int> scrolled;
  SSORT(entries.data(), 2, 3, SortSettings{}, [&](int index) { scrolled.push_back(index); });
  EXPECT_EQ(labels(entries), (std::vector<std::string>{"old9", "old1", "new-2", "new3", "one"}));
  EXPECT_EQ(scrolled, (std::vector<int>{2, 2}));
  // A range of one entry (or none) is left alone, and the scroll bar is not touched.
  scrolled.clear();
  SSORT(entries.data(), 4, 4, SortSettings{}, [&](int index) { scrolled.push_back(index); });
  SSORT(entries.data(), 4, 3, SortSettings{}, [&](int index) { scrolled.push_back(index); });
  EXPECT_TRUE(scrolled.empty());
}

TEST(SeriesSort, RunsBeyondTheTableAreSortedAsOneRun) {
  // 258 series, each of two entries given in falling position order.
  const int seriesCount = 258;
  std::vector<Entry> entries;
  for (int series = seriesCount; series >= 1; --series) {
    entries.push_back(atPosition("", 2.0f * series + 1, series));
    entries.push_back(atPosition("", 2.0f * series, series));
  }
  // Series 256, 257 and 258 get positions below those of series 255 and falling with the series
  // number, so sorting them with series 255, or each on its own, gives another order.
  for (Entry& entry : entries) {
    if (entry.seriesNumber > 255)
      entry.slicePosition = static_cast<float>(300 - entry.seriesNumber) + entry.slicePosition / 10000.0f;
  }
  const int end = static_cast<int>(entries.size()) - 1;
  SSORT(entries.data(), 0, end, SortSettings{}, nullptr);

  // The first 255 series are each in order by position.
  for (int series = 1; series <= 255; ++series) {
    const Entry& first = entries[2 * (series - 1)];
    const Entry& second = entries[2 * (series - 1) + 1];
    ASSERT_EQ(first.seriesNumber, series);
    ASSERT_EQ(second.seriesNumber, series);
    EXPECT_LT(first.slicePosition, second.slicePosition) << series;
  }
  // Series 256 .. 258 form one run ordered by position alone: 258 first (lowest positions).
  std::vector<int32_t> tail;
  for (int index = 2 * 255; index <= end; ++index) tail.push_back(entries[index].seriesNumber);
  EXPECT_EQ(tail, (std::vector<int32_t>{258, 258, 257, 257, 256, 256}));
  for (int index = 2 * 255; index < end; ++index)
    EXPECT_LT(entries[index].slicePosition, entries[index + 1].slicePosition);
}

TEST(Navigation, TenthStepsAndLastImage) {
  // 25 images: ">>" from image 1 goes to 10, 20, 25, 25; "<<" from 25 goes to 20, 10, 1.
  std::vector<int> forward;
  int index = 0;
  for (int i = 0; i < 4; ++i) forward.push_back(index = nextTenthIndex(index, 25));
  EXPECT_EQ(forward, (std::vector<int>{9, 19, 24, 24}));
  std::vector<int> backward;
  for (int i = 0; i < 4; ++i) backward.push_back(index = previousTenthIndex(index, 25));
  EXPECT_EQ(backward, (std::vector<int>{19, 9, 0, 0}));
  EXPECT_EQ(previousTenthIndex(14, 25), 9);  // image 15 back to 10
  EXPECT_EQ(lastImageIndex(25), 24);
  for (int empty : {nextTenthIndex(0, 0), previousTenthIndex(0, 0), lastImageIndex(0)}) EXPECT_EQ(empty, -1);
}

std::vector<Entry> numbered(int count) {
  std::vector<Entry> entries(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) entries[i].label = std::to_string(i + 1);
  return entries;
}

std::vector<std::string> validLabels(const std::vector<Entry>& entries, int count) {
  return labels(std::vector<Entry>(entries.begin(), entries.begin() + count));
}

TEST(ClearPlan, KeepModeRoundsAndClampsIntoTheCatalogue) {
  struct Case {
    float answer;
    int newCount;
  };
  for (const Case& c :
       {Case{3, 3}, Case{0, 0}, Case{2.5f, 2}, Case{3.5f, 4}, Case{25, 10}, Case{-3, 0}, Case{-0.6f, 0}}) {
    std::vector<Entry> entries = numbered(10);
    int16_t count = 10;
    ASSERT_FALSE(isRangeAnswer(c.answer));
    const ClearPlan plan = planKeep(c.answer, count);
    applyClear(entries.data(), count, plan);
    EXPECT_EQ(count, c.newCount) << c.answer;
    EXPECT_EQ(validLabels(entries, count), validLabels(numbered(10), c.newCount)) << c.answer;
  }
}

TEST(ClearPlan, RangeModeClosesTheGapInOrder) {
  EXPECT_TRUE(isRangeAnswer(-1.0f));
  struct Case {
    double from, to;
    std::vector<std::string> left;
  };
  const std::vector<Case> cases = {
      {3, 5, {"1", "2", "6", "7", "8", "9", "10"}},
      {1, 10, {}},
      {5, 3, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},    // wrong way round: unchanged
      {0, 2, {"3", "4", "5", "6", "7", "8", "9", "10"}},              // from clamped to image 1
      {9, 40, {"1", "2", "3", "4", "5", "6", "7", "8"}},              // to clamped to the last image
      {20, 30, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},  // wholly outside: unchanged
      {2.5, 3.5, {"1", "2", "4", "5", "6", "7", "8", "9", "10"}},     // 1.5 and 2.5 both round to index 2
  };
  for (const Case& c : cases) {
    std::vector<Entry> entries = numbered(10);
    int16_t count = 10;
    const ClearPlan plan = planRange(c.from, c.to, count);
    applyClear(entries.data(), count, plan);
    EXPECT_EQ(validLabels(entries, count), c.left) << c.from << ".." << c.to;
    EXPECT_EQ(plan.changes, c.left.size() != 10u) << c.from << ".." << c.to;
  }
}

}  // namespace
}  // namespace kestrave::series
