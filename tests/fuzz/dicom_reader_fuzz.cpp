// libFuzzer target for the DICOM element reader (built and run by scripts/fuzz-dicom.sh).
// Any input must parse without a crash, a sanitizer report or a result pointing outside the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "import/dicom_reader.h"

using kestrave::import::DicomReader;
using kestrave::import::DicomTag;
using kestrave::import::TransferSyntaxKind;

namespace {

void require(bool condition) {
  if (!condition) __builtin_trap();
}

void checkHeader(const DicomReader& reader) {
  const auto kind = static_cast<int>(reader.kind());
  require(kind >= 0 && kind <= 3);
  require(reader.ParsePosition() >= 0);
  require(reader.ParsePosition() <= static_cast<int64_t>(reader.DicomFileImage().size()));
  if (reader.kind() != TransferSyntaxKind::Unrecognised) {
    require(reader.header().pixelDataOffset >= 0);
    require(static_cast<size_t>(reader.header().pixelDataOffset) <= reader.DicomFileImage().size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> input(data, data + size);

  // The input as a whole file; short inputs are rejected by size after the syntax check.
  DicomReader whole;
  whole.DCMANA(input);
  checkHeader(whole);

  // The input as the head of a file of the smallest accepted size, so every element scan runs.
  // The padded image is reused between runs: allocating it each time would cost most of the time.
  static std::vector<uint8_t> padded(static_cast<size_t>(DicomReader::kMinimumFileLength), 0);
  static size_t previousSize = 0;
  std::fill(padded.begin(), padded.begin() + static_cast<long>(previousSize), 0);
  padded.resize(std::max(size, static_cast<size_t>(DicomReader::kMinimumFileLength)), 0);
  std::copy(data, data + size, padded.begin());
  previousSize = size;
  DicomReader full;
  full.DCMANA(std::move(padded));
  checkHeader(full);
  padded = full.takeFileImage();

  // The finders straight on the unpadded input, from a position and kind taken from its first
  // bytes, for elements cut by the end of the image.
  if (size >= 6) {
    DicomReader finders;
    finders.setFileImage(input);
    const auto kind = static_cast<TransferSyntaxKind>(data[0] % 3);
    const int64_t start = (static_cast<int64_t>(data[1]) | (static_cast<int64_t>(data[2]) << 8)) % (size + 1);
    const DicomTag tag{static_cast<uint16_t>(data[3] | (data[4] << 8)), static_cast<uint16_t>(data[5])};
    finders.setParsePosition(start);
    const std::string text = finders.TAGCGET(tag, kind);
    require(text.size() <= size);
    checkHeader(finders);
    finders.setParsePosition(start);
    finders.TAGVGET(tag, kind);
    checkHeader(finders);
    finders.setParsePosition(start);
    finders.TAGIMG(tag, kind);
    checkHeader(finders);
  }
  return 0;
}
