#pragma once
// Statistics of the region of interest on a 512 x 512 slice of stored values.

#include <cstdint>

#include "frame/program_state.h"

namespace kestrave::measure {

// What the full statistics report. Mean and deviation are of the stored values (the
// offset is added only when they are written); the extremes include the offset.
struct RoiStatistics {
  int16_t centre = 0;       // stored value at the region's centre
  float sum = 0.0f;         // single-precision sum of the stored values
  int32_t count = 0;        // pixels measured: those of the region that lie on the slice
  float mean = 0.0f;        // sum / count
  float deviation = 0.0f;   // population standard deviation
  int32_t minimum = 9999;   // smallest stored value + offset, at most 9999
  int32_t maximum = -9999;  // largest stored value + offset, at least -9999
};

struct MeanAndDeviation {
  float mean = 0.0f;
  float deviation = 0.0f;
};

// The pixel ranges of the region that lie on the slice. A region reaching past an edge
// (the arrow keys do not stop there) is measured only where it overlaps the slice.
struct ClippedRegion {
  int firstColumn = 0;
  int lastColumn = -1;
  int firstRow = 0;
  int lastRow = -1;

  bool empty() const { return lastColumn < firstColumn || lastRow < firstRow; }
  int32_t pixelCount() const { return empty() ? 0 : (lastColumn - firstColumn + 1) * (lastRow - firstRow + 1); }
};

ClippedRegion clipToSlice(const frame::RoiRect& region);

// Full statistics: the centre value (the centre column and row are taken as
// x0 + width / 2 and y0 + height / 2 truncated, and held on the slice when the region
// reaches past an edge), then two passes row by row: the single-precision sum and the
// extremes, then the squared deviations from the single-precision mean, each square
// taken in double precision and accumulated in single precision. The deviation divides
// by the pixel count (population). A region wholly off the slice measures nothing:
// count 0, mean and deviation 0, extremes at their starting values.
RoiStatistics computeRoiStatistics(const frame::SliceBuffer& slice, const frame::RoiRect& region, int16_t offset);

// Mean and deviation only, by the same arithmetic.
MeanAndDeviation computeMeanAndDeviation(const frame::SliceBuffer& slice, const frame::RoiRect& region);

}  // namespace kestrave::measure
