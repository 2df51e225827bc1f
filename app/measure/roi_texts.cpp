/*
 * Words the measured values for caption, clipboard and picture. Mean and deviation pass through
 * the same two helpers everywhere, so the texts show the same digits for the same measurement. The
 * offset is added to the mean here, and callers pass the mean without it.
 */
#include "measure/roi_texts.h"

#include "frame/number_conventions.h"

namespace kestrave::measure {

using frame::formatFixed;
using frame::writePlain;
using frame::writeSignedBlank;

namespace {

// The offset is added to the single-precision mean in single precision.
std::string twoDecimals(float value) {
  return formatFixed(static_cast<double>(value), 2, false);
}

std::string meanText(float mean, int16_t offset) {
  // A stored mean of 1030.5 with offset -1024 is written as 6.50. The deviation takes no offset,
  // since a shift does not change it.
  return twoDecimals(static_cast<float>(offset) + mean);
}

}  // namespace

std::string statisticsCaption(const RoiStatistics& statistics, const frame::RoiRect& region, int16_t offset) {
  std::string caption = "Ave=" + meanText(statistics.mean, offset);
  // The centre is still a stored value and needs the offset; the extremes below already include
  // it.
  caption += " Center=" + writePlain(static_cast<long>(statistics.centre) + offset);
  caption += " max=" + writePlain(statistics.maximum);
  caption += " mini=" + writePlain(statistics.minimum);
  caption += " SD=" + twoDecimals(statistics.deviation);
  // No separator is needed, because the width brings its own leading blank.
  caption += sizeCaption(region.width, region.height);
  caption += " " + writePlain(region.x0);
  caption += " " + writePlain(region.y0);
  return caption;
}

std::string clipboardText(const MeanAndDeviation& result, int16_t offset) {
  return meanText(result.mean, offset) + "\t" + twoDecimals(result.deviation);
}

std::string resultText(const MeanAndDeviation& result, int16_t offset) {
  return "ave " + meanText(result.mean, offset) + " sd " + twoDecimals(result.deviation);
}

std::string sizeCaption(int width, int height) {
  return writeSignedBlank(width) + "x" + writeSignedBlank(height) + "pixels";
}

}  // namespace kestrave::measure
