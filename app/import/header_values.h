#pragma once
// The fifteen header values the program takes from a DICOM file, and how each is turned into a
// number. Both readers use it: the program's own scanning reader and the GDCM path, so a
// compressed slice gets exactly the values of its uncompressed twin.

#include <cstdint>
#include <functional>
#include <string>

#include "import/parsed_header.h"

namespace kestrave::import {

struct DicomTag {
  uint16_t group;
  uint16_t element;
};

namespace tags {
constexpr DicomTag kTransferSyntaxUid{0x0002, 0x0010};
constexpr DicomTag kPatientName{0x0010, 0x0010};
constexpr DicomTag kSliceThickness{0x0018, 0x0050};
constexpr DicomTag kKvp{0x0018, 0x0060};
constexpr DicomTag kDataCollectionDiameter{0x0018, 0x0090};
constexpr DicomTag kExposureTime{0x0018, 0x1150};
constexpr DicomTag kTubeCurrent{0x0018, 0x1151};
constexpr DicomTag kExposure{0x0018, 0x1152};
constexpr DicomTag kConvolutionKernel{0x0018, 0x1210};
constexpr DicomTag kCtdiVol{0x0018, 0x9345};
constexpr DicomTag kSeriesNumber{0x0020, 0x0011};
constexpr DicomTag kSliceLocation{0x0020, 0x1041};
constexpr DicomTag kRows{0x0028, 0x0010};
constexpr DicomTag kColumns{0x0028, 0x0011};
constexpr DicomTag kPixelSpacing{0x0028, 0x0030};
constexpr DicomTag kRescaleIntercept{0x0028, 0x1052};
constexpr DicomTag kPixelData{0x7FE0, 0x0010};
}  // namespace tags

// An element's value bytes as stored ("" when absent) ...
using ElementText = std::function<std::string(DicomTag)>;
// ... and its binary value as a number (0 when absent; an 8-byte float multiplied by 1000).
using ElementNumber = std::function<float(DicomTag)>;

// Reads the fifteen values in a fixed order (the scanning reader depends on it).
void readHeaderValues(ParsedHeader& header, const ElementText& text, const ElementNumber& number);

// The number held by a binary value of 2, 4 or 8 bytes in the given byte order (an 8-byte float
// comes back multiplied by 1000 and rounded, halves to even); any other length gives 0.
float binaryValue(const uint8_t* bytes, int64_t length, bool bigEndian);

// Nearest 32-bit integer, halves to even; a value outside the range takes its end, NaN gives 0.
int32_t roundHalfEven32(double value);

}  // namespace kestrave::import
