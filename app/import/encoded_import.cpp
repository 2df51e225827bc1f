#include "import/encoded_import.h"

#include <algorithm>
#include <optional>

#include "frame/catalogue.h"
#include "frame/encoded_dicom.h"
#include "frame/number_conventions.h"
#include "import/header_values.h"

namespace kestrave::import {
namespace {

EncodedFileHeaders rejected(EncodedFileHeaders result, SkipReason reason, std::string detail) {
  result.accepted = false;
  result.reason = reason;
  result.detail = std::move(detail);
  result.headers.clear();
  return result;
}

bool isLoadableMatrix(int rows, int columns) {
  return rows == columns && (columns == 512 || columns == 768 || columns == 1024);
}

ParsedHeader frameHeader(const frame::EncodedDicom& file, const std::string& path, int frame) {
  ParsedHeader header;
  header.filePath = path;
  header.transferSyntaxUid = file.transferSyntaxUid();
  const auto text = [&file, frame](DicomTag tag) {
    return file.element(tag.group, tag.element, frame).value_or(std::string());
  };
  const auto number = [&file, frame](DicomTag tag) {
    const std::string bytes = file.element(tag.group, tag.element, frame).value_or(std::string());
    return binaryValue(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int64_t>(bytes.size()),
                       file.bigEndian());
  };
  readHeaderValues(header, text, number);
  return header;
}

// A frame without a plane position of its own: a classic multi-frame file steps from the
// first frame's location by the spacing between slices (or the thickness).
float classicFramePosition(const frame::EncodedDicom& file, const ParsedHeader& first, int frame) {
  const std::optional<std::string> spacing = file.element(0x0018, 0x0088);
  const double step = spacing ? frame::leadingNumber(*spacing) : first.sliceThickness;
  return static_cast<float>(first.slicePosition + step * frame);
}

}  // namespace

EncodedFileHeaders readEncodedHeaders(const std::string& path) {
  EncodedFileHeaders result;
  frame::EncodedDicom::OpenOutcome outcome = frame::EncodedDicom::OpenOutcome::Unreadable;
  const std::unique_ptr<frame::EncodedDicom> file = frame::EncodedDicom::open(path, outcome);
  if (outcome == frame::EncodedDicom::OpenOutcome::NotDicom) return rejected(result, SkipReason::NotDicom, "");
  if (!file) return rejected(result, SkipReason::Unreadable, "damaged or cut short");
  result.transferSyntaxUid = file->transferSyntaxUid();

  const frame::EncodedImageAttributes a = file->attributes();
  if (!a.hasPixelData) return rejected(result, SkipReason::NotCtImage, "no image");
  if (a.samplesPerPixel != 1 || (a.photometric != "MONOCHROME1" && a.photometric != "MONOCHROME2")) {
    return rejected(result, SkipReason::NotCtImage, a.photometric.empty() ? "not monochrome" : a.photometric + " image");
  }
  if (a.bitsAllocated != 16) {
    return rejected(result, SkipReason::NotCtImage, std::to_string(a.bitsAllocated) + " bits allocated");
  }
  if (a.bitsStored < 1 || a.bitsStored > 16) {
    return rejected(result, SkipReason::NotCtImage, std::to_string(a.bitsStored) + " bits stored");
  }
  if (!isLoadableMatrix(a.rows, a.columns)) {
    return rejected(result, SkipReason::NotCtImage,
                    "matrix " + std::to_string(a.columns) + " x " + std::to_string(a.rows));
  }
  if (a.frames < 1) return rejected(result, SkipReason::NotCtImage, "no frames");
  if (!frame::isReadableEncoding(result.transferSyntaxUid)) {
    return rejected(result, SkipReason::UnreadableEncoding,
                    "transfer syntax " + (result.transferSyntaxUid.empty() ? "missing" : result.transferSyntaxUid));
  }
  const std::string problem = file->checkFrameStreams();
  if (!problem.empty()) return rejected(result, SkipReason::UnreadableEncoding, problem);

  result.accepted = true;
  result.frames = a.frames;
  const int taken = std::min(a.frames, frame::kCatalogueCapacity);
  result.headers.reserve(static_cast<size_t>(taken));
  for (int k = 0; k < taken; ++k) {
    ParsedHeader header = frameHeader(*file, path, k);
    if (const std::optional<double> position = file->framePlanePosition(k)) {
      header.slicePosition = static_cast<float>(*position);
    } else if (a.frames > 1 && k > 0) {
      header.slicePosition = classicFramePosition(*file, result.headers.front(), k);
    }
    result.headers.push_back(std::move(header));
  }
  return result;
}

}  // namespace kestrave::import
