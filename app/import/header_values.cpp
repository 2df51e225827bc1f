/*
 * Turns the elements of a DICOM header into the typed fields of ParsedHeader. readHeaderValues
 * asks two callbacks for an element's text or its binary number, converts the answer and stores
 * it, so it does not depend on where the bytes come from. Byte order and rounding are settled by
 * the two helpers above it.
 */
#include "import/header_values.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "frame/number_conventions.h"

namespace kestrave::import {

using frame::leadingNumber;
using frame::roundHalfEven16;

int32_t roundHalfEven32(double value) {
  // These tests come before the cast because converting a NaN or an out-of-range double to int32_t
  // is undefined.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  const double lower = std::floor(value);
  const double fraction = value - lower;
  double rounded = lower;
  // 2.5 stays at 2 and 3.5 goes to 4. For -2.5 the floor is -3, which is odd, so the result is -2.
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(lower, 2.0) != 0.0)) rounded = lower + 1.0;
  return static_cast<int32_t>(rounded);
}

float binaryValue(const uint8_t* bytes, int64_t length, bool bigEndian) {
  if (length != 2 && length != 4 && length != 8) return 0.0f;
  uint64_t bits = 0;
  // The most significant byte goes in first: little-endian 00 02 is read from its end and gives
  // 0x0200 = 512.
  for (int64_t i = 0; i < length; ++i) bits = (bits << 8) | bytes[bigEndian ? i : length - 1 - i];
  int32_t value = 0;
  if (length == 2) {
    value = static_cast<int16_t>(bits);
  } else if (length == 4) {
    value = static_cast<int32_t>(bits);
  } else {
    double number = 0;
    std::memcpy(&number, &bits, sizeof number);
    value = roundHalfEven32(number * 1000.0);  // keeps three decimals, e.g. of CTDIvol
  }
  return static_cast<float>(value);
}

void readHeaderValues(ParsedHeader& h, const ElementText& text, const ElementNumber& number) {
  h.patientName = text(tags::kPatientName);
  h.sliceThickness = static_cast<float>(leadingNumber(text(tags::kSliceThickness)));
  h.kv = roundHalfEven16(leadingNumber(text(tags::kKvp)));
  h.dfov = static_cast<float>(leadingNumber(text(tags::kDataCollectionDiameter)));
  h.exposureTime = static_cast<float>(leadingNumber(text(tags::kExposureTime)) / 1000.0);
  h.tubeCurrent = static_cast<float>(leadingNumber(text(tags::kTubeCurrent)));
  h.exposure = roundHalfEven16(leadingNumber(text(tags::kExposure)));
  h.kernel = text(tags::kConvolutionKernel);
  // Undoes the factor of 1000 on an 8-byte float: 12.345 arrives as 12345.
  h.ctdiVol = number(tags::kCtdiVol) / 1000.0f;
  h.seriesNumber = roundHalfEven32(leadingNumber(text(tags::kSeriesNumber)));
  h.slicePosition = static_cast<float>(leadingNumber(text(tags::kSliceLocation)));
  h.rows = roundHalfEven16(number(tags::kRows));
  h.columns = roundHalfEven16(number(tags::kColumns));
  h.pixelSpacing = static_cast<float>(leadingNumber(text(tags::kPixelSpacing)));
  // A positive spacing replaces the diameter stored above, so this must come after both reads: 0.5
  // mm gives 256 mm.
  if (h.pixelSpacing > 0) h.dfov = h.pixelSpacing * 512.0f;
  h.rescaleIntercept = roundHalfEven16(leadingNumber(text(tags::kRescaleIntercept)));
}

}  // namespace kestrave::import
