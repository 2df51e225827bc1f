/*
 * Formats a slice's acquisition values into one text line and decides whether the file name fits
 * behind it or needs a line of its own.
 */
#include "display/overlay_text.h"

#include "frame/number_conventions.h"

namespace kestrave::display {

using frame::formatFixed;
using frame::writeSignedBlank;
using frame::writeSignedBlankSingle;

std::string informationLine(int index, const frame::CatalogueEntry& entry) {
  std::string line;
  // The index counts from 0 and the printed number from 1.
  line += writeSignedBlank(static_cast<long>(index) + 1);
  line += writeSignedBlank(static_cast<long>(entry.seriesNumber));
  line += " ";
  line += formatFixed(entry.slicePosition, 1, false);
  line += writeSignedBlank(static_cast<long>(entry.kv));
  line += writeSignedBlankSingle(entry.tubeCurrent);
  line += writeSignedBlank(static_cast<long>(entry.exposure));
  line += formatFixed(entry.exposureTime, 2, true);
  line += formatFixed(entry.sliceThickness, 1, true);
  line += " ";
  line += entry.kernel;
  line += formatFixed(entry.dfov, 1, true);
  // A dose value of exactly 0 is printed as NA.
  line += entry.ctdiVol != 0.0f ? writeSignedBlankSingle(entry.ctdiVol) : std::string(" NA");
  line += " ";
  line += entry.patientName;
  line += " ";
  return line;
}

std::vector<std::string> overlayLines(const std::string& line, const std::string& fileName) {
  // 60 + 19 characters stay on one line; 60 + 20 reach the limit and are split.
  if (line.size() + fileName.size() < kOverlayLineLimit) return {line + fileName};
  if (fileName.size() <= kOverlayLineLimit) return {line, fileName};
  // Keeps the end of the path, where the file's own name is: of 100 characters the first 20 are
  // dropped.
  return {line, fileName.substr(fileName.size() - kOverlayLineLimit)};
}

}  // namespace kestrave::display
