#pragma once
// The program's own DICOM element reader. It does not walk the data set: it holds the whole
// file in memory and, for each wanted element, scans forward from a moving position for the
// four bytes of its tag, then reads the value behind it.

#include <cstdint>
#include <string>
#include <vector>

#include "import/header_values.h"
#include "import/parsed_header.h"

namespace kestrave::import {

class DicomReader {
 public:
  // Files outside this size window are rejected without being loaded.
  static constexpr int64_t kMinimumFileLength = 400000;
  static constexpr int64_t kMaximumFileLength = 2500000;

  // Parses the file named by header().filePath. Fields of header() keep the previous file's
  // values when the file is rejected, except slicePosition (0) and pixelDataLength (the file
  // length). A file that cannot be opened is rejected with pixelDataLength 0.
  TransferSyntaxKind DCMANA();

  // Parses bytes as if they were the whole file (same rules, the size window included).
  TransferSyntaxKind DCMANA(std::vector<uint8_t> fileImage);

  // Element finders, scanning from ParsePosition. Text value ("" when absent or empty).
  std::string TAGCGET(DicomTag tag, TransferSyntaxKind kind);
  // Binary value as a number (0 when absent); an 8-byte float comes back multiplied by 1000.
  float TAGVGET(DicomTag tag, TransferSyntaxKind kind);
  // Pixel data value length; leaves ParsePosition at the first value byte.
  int32_t TAGIMG(DicomTag tag, TransferSyntaxKind kind);

  ParsedHeader& header() { return header_; }
  const ParsedHeader& header() const { return header_; }
  TransferSyntaxKind kind() const { return kind_; }
  // The last DCMANA() could not open or read its file (missing, vanished, not an ordinary
  // file, or changed length while being read), as opposed to a file read and rejected.
  bool fileUnreadable() const { return fileUnreadable_; }
  int64_t ParsePosition() const { return position_; }
  void setParsePosition(int64_t position) { position_ = position; }
  const std::vector<uint8_t>& DicomFileImage() const { return image_; }
  void setFileImage(std::vector<uint8_t> image) { image_ = std::move(image); }
  // Hands the file image back to the caller (for reusing its storage); the reader keeps none.
  std::vector<uint8_t> takeFileImage() { return std::move(image_); }

 private:
  void parseLoadedImage();
  // Position of the first matching 4-byte window among at most windowCount windows from
  // the current position whose start lies below windowLimit; -1 when none matches.
  int64_t findTag(DicomTag tag, TransferSyntaxKind kind, int64_t windowCount, int64_t windowLimit) const;
  // True when count bytes from position lie inside the file image.
  bool bytesAvailable(int64_t position, int64_t count) const;
  // Unsigned value of count bytes (1..8) at position, in the file's byte order; the caller
  // checks bytesAvailable first.
  uint64_t readUnsigned(int64_t position, int count, bool bigEndian) const;

  ParsedHeader header_;
  TransferSyntaxKind kind_ = TransferSyntaxKind::Unrecognised;
  bool fileUnreadable_ = false;
  std::vector<uint8_t> image_;
  int64_t position_ = 0;
};

}  // namespace kestrave::import
