#pragma once
// What the DICOM reader takes from one file.

#include <cstdint>
#include <string>

namespace kestrave::import {

// How the data set after the file meta group is encoded; Unrecognised also marks a rejected file.
enum class TransferSyntaxKind : int16_t {
  ImplicitLittleEndian = 0,
  ExplicitLittleEndian = 1,
  ExplicitBigEndian = 2,
  Unrecognised = 3,
};

// Values of the last file parsed. Texts hold the value bytes as stored (narrow code page),
// padding included.
struct ParsedHeader {
  std::string filePath;  // set by the caller before parsing
  std::string transferSyntaxUid;  // of the file meta group, padding removed
  std::string patientName;
  float sliceThickness = 0;  // mm
  int16_t kv = 0;
  float dfov = 0;          // mm; 512 pixel spacings when a spacing is given
  float exposureTime = 0;  // s
  float tubeCurrent = 0;   // mA
  int16_t exposure = 0;    // mAs
  std::string kernel;
  float ctdiVol = 0;
  int32_t seriesNumber = 0;
  float slicePosition = 0;  // mm
  int16_t rows = 0;
  int16_t columns = 0;
  float pixelSpacing = 0;  // mm, the first of the two values
  int16_t rescaleIntercept = 0;
  int32_t pixelDataOffset = 0;  // index of the first pixel byte in the file
  int32_t pixelDataLength = 0;  // value length of the pixel data; the file length when rejected
};

}  // namespace kestrave::import
