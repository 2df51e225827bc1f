#pragma once
// The image catalogue: where every accepted slice's pixels lie and its acquisition values.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace kestrave::frame {

constexpr int kCatalogueCapacity = 2048;

// One slice of the catalogue. Always moved, exchanged or copied as a whole.
struct CatalogueEntry {
  std::string fileName;  // without folder; a name beginning "ATEMP" names a scratch slot
  std::string filePath;  // full path of the file
  std::string patientName;
  std::string kernel;       // "na" for raw slices
  float slicePosition = 0;  // mm
  int32_t seriesNumber = 0;
  int32_t pixelDataOffset = 0;  // byte offset of the first pixel byte, counted from 0
  int16_t rescaleIntercept = 0;
  float sliceThickness = 0;  // mm
  float dfov = 0;            // display field of view, mm
  float exposureTime = 0;    // seconds per rotation
  int16_t matrixSize = 0;    // 512, 768 or 1024 are loadable
  int16_t exposure = 0;      // mAs
  float tubeCurrent = 0;     // mA
  float ctdiVol = 0;
  int16_t kv = 0;
  int32_t fileNumber = 0;     // STONUM(fileName)
  int32_t patientNumber = 0;  // STONUM(patientName)
  int32_t kernelNumber = 0;   // STONUM(kernel)
  bool bigEndianPixels = false;  // pixel data stored big-endian (a file dropped on the window)
  // -1: the pixels lie as they are at pixelDataOffset. From 0: the frame of a compressed,
  // deflated or multi-frame file, decoded when the slice is loaded.
  int32_t encodedFrame = -1;
};

// Entries 0 .. count - 1 are valid; the rest are ignored.
struct ImageCatalogue {
  int16_t count = 0;
  std::array<CatalogueEntry, kCatalogueCapacity> entries;

  // Appends at index count; false when the catalogue is full.
  bool append(const CatalogueEntry& entry);
};

// Sort number of a text: its ASCII digits in order, the last nine of them, as a number.
int32_t STONUM(const std::string& text);

}  // namespace kestrave::frame
