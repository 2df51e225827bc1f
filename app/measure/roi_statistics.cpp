/*
 * Measures a region of a slice in row order. Both public measurements first clip the rectangle to
 * the slice, return early when nothing is left, then sum the pixels for the mean and hand that
 * mean to deviationOf for a second pass. They share the clipping and the arithmetic, so the short
 * result agrees with the full one. A change to the summing in one has to be made in the other too.
 */
#include "measure/roi_statistics.h"

#include <algorithm>
#include <cmath>

namespace kestrave::measure {

namespace {

constexpr int kLastIndex = frame::kSliceSide - 1;

// Rows lie one after another in the buffer, so row 2 starts at index 1024. The row must already be
// on the slice.
const int16_t* rowOf(const frame::SliceBuffer& slice, int row) {
  return slice.data() + static_cast<size_t>(row) * frame::kSliceSide;
}

// Second pass: squared deviations from the single-precision mean. The difference is a
// single-precision value, its square is taken in double precision and the running total
// is rounded back to single precision after every pixel.
float deviationOf(const frame::SliceBuffer& slice, const ClippedRegion& clipped, float mean) {
  float squares = 0.0f;
  for (int y = clipped.firstRow; y <= clipped.lastRow; ++y) {
    const int16_t* row = rowOf(slice, y);
    for (int x = clipped.firstColumn; x <= clipped.lastColumn; ++x) {
      const double difference = static_cast<float>(row[x]) - mean;
      squares = static_cast<float>(static_cast<double>(squares) + difference * difference);
    }
  }
  // Both callers have returned on a count of 0, so the divisor is at least 1. Values 1 and 3 have
  // mean 2 and squares 1 + 1, giving sqrt(2 / 2) = 1.
  return static_cast<float>(std::sqrt(static_cast<double>(squares) / static_cast<double>(clipped.pixelCount())));
}

}  // namespace

ClippedRegion clipToSlice(const frame::RoiRect& region) {
  const int left = region.x0;
  const int top = region.y0;
  ClippedRegion clipped;
  // Both ends are inclusive. x0 = 500 with width 64 gives columns 500 to 511; x0 = 600 gives 600
  // to 511, which empty() reports as nothing to measure.
  clipped.firstColumn = std::max(left, 0);
  clipped.lastColumn = std::min(left + region.width, kLastIndex);
  clipped.firstRow = std::max(top, 0);
  clipped.lastRow = std::min(top + region.height, kLastIndex);
  return clipped;
}

RoiStatistics computeRoiStatistics(const frame::SliceBuffer& slice, const frame::RoiRect& region, int16_t offset) {
  RoiStatistics statistics;
  // Taken before the empty test, so the centre is filled in even for a region off the slice: x0 =
  // -100 with width 64 gives -68, held at column 0.
  const int centreColumn = std::clamp(region.x0 + region.width / 2, 0, kLastIndex);
  const int centreRow = std::clamp(region.y0 + region.height / 2, 0, kLastIndex);
  statistics.centre = rowOf(slice, centreRow)[centreColumn];

  const ClippedRegion clipped = clipToSlice(region);
  statistics.count = clipped.pixelCount();
  if (statistics.count == 0) return statistics;

  float sum = 0.0f;
  int32_t minimum = statistics.minimum;
  int32_t maximum = statistics.maximum;
  for (int y = clipped.firstRow; y <= clipped.lastRow; ++y) {
    const int16_t* row = rowOf(slice, y);
    for (int x = clipped.firstColumn; x <= clipped.lastColumn; ++x) {
      // Above 2^24 = 16777216 a float cannot hold every integer, so the order of adding, or a
      // wider type, can change the last digits of the mean.
      sum += static_cast<float>(row[x]);
      // The offset goes into the extremes only; sum and mean stay in stored values.
      const int32_t value = row[x] + offset;
      if (value < minimum) minimum = value;
      if (value > maximum) maximum = value;
    }
  }
  statistics.sum = sum;
  statistics.minimum = minimum;
  statistics.maximum = maximum;
  statistics.mean = sum / static_cast<float>(statistics.count);
  statistics.deviation = deviationOf(slice, clipped, statistics.mean);
  return statistics;
}

MeanAndDeviation computeMeanAndDeviation(const frame::SliceBuffer& slice, const frame::RoiRect& region) {
  const ClippedRegion clipped = clipToSlice(region);
  const int32_t count = clipped.pixelCount();
  if (count == 0) return {};
  float sum = 0.0f;
  for (int y = clipped.firstRow; y <= clipped.lastRow; ++y) {
    const int16_t* row = rowOf(slice, y);
    for (int x = clipped.firstColumn; x <= clipped.lastColumn; ++x) sum += static_cast<float>(row[x]);
  }
  MeanAndDeviation result;
  result.mean = sum / static_cast<float>(count);
  result.deviation = deviationOf(slice, clipped, result.mean);
  return result;
}

}  // namespace kestrave::measure
