/*
 * Reads the headers of one DICOM file, one per frame, and reports either those or the reason the
 * file was passed over. The calling side enters at readEncodedHeaders, which looks at the first
 * bytes and then sends a request through the decoder service. DecoderRequests::answer handles it
 * by running readEncodedHeadersInProcess and packing the outcome with packHeaders. Back on the
 * calling side unpackHeaders rebuilds the same structure and checks it before it is used. Packing
 * and unpacking share no schema, so their field order and widths must be changed together.
 */
#include "import/encoded_import.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>

#include "frame/catalogue.h"
#include "frame/encoded_dicom.h"
#include "frame/number_conventions.h"
#include "frame/worker_messages.h"
#include "import/header_values.h"

namespace kestrave::import {
namespace {

// Works on a copy of result, so a transfer syntax UID filled in before the failing check stays in
// the reply while the headers are dropped.
EncodedFileHeaders rejected(EncodedFileHeaders result, SkipReason reason, std::string detail) {
  result.accepted = false;
  result.reason = reason;
  result.detail = std::move(detail);
  result.headers.clear();
  return result;
}

// DecoderRequests::decodeFrame accepts the same three sides, so a size added here alone would be
// listed but never decoded.
bool isLoadableMatrix(int rows, int columns) {
  return rows == columns && (columns == 512 || columns == 768 || columns == 1024);
}

// Feeds readHeaderValues, which DicomReader also uses, from this file's elements through two
// callbacks. An absent element reaches it as empty text, or as a zero-length value handed to
// binaryValue.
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
  // With the first frame at 100 and a spacing of 2.5, frame 4 lands at 100 + 2.5 * 4 = 110. The
  // thickness is used only when the spacing element is absent; a spacing that is present goes
  // through leadingNumber whatever its text.
  const std::optional<std::string> spacing = file.element(0x0018, 0x0088);
  const double step = spacing ? frame::leadingNumber(*spacing) : first.sliceThickness;
  return static_cast<float>(first.slicePosition + step * frame);
}

}  // namespace

// The checks run in order and the first failure decides the reason reported.
EncodedFileHeaders readEncodedHeadersInProcess(const std::string& path) {
  EncodedFileHeaders result;
  frame::EncodedDicom::OpenOutcome outcome = frame::EncodedDicom::OpenOutcome::Unreadable;
  const std::unique_ptr<frame::EncodedDicom> file = frame::EncodedDicom::open(path, outcome);
  // Tested before the null check, so that a file that is not DICOM keeps its own reason instead of
  // being called damaged.
  if (outcome == frame::EncodedDicom::OpenOutcome::NotDicom) return rejected(result, SkipReason::NotDicom, "");
  if (!file) return rejected(result, SkipReason::Unreadable, "damaged or cut short");
  result.transferSyntaxUid = file->transferSyntaxUid();

  const frame::EncodedImageAttributes& a = file->attributes();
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
  // An empty string means that no problem was found.
  const std::string problem = file->checkFrameStreams();
  if (!problem.empty()) return rejected(result, SkipReason::UnreadableEncoding, problem);

  result.accepted = true;
  result.frames = a.frames;
  // frames keeps the file's full count, while headers stops at the catalogue's capacity, so the
  // two can differ. unpackHeaders refuses a longer list.
  const int taken = std::min(a.frames, frame::kCatalogueCapacity);
  result.headers.reserve(static_cast<size_t>(taken));
  for (int k = 0; k < taken; ++k) {
    ParsedHeader header = frameHeader(*file, path, k);
    // The frame's own plane position wins. Frame 0 without one keeps the position from
    // readHeaderValues, and later frames step from headers.front(), which is why k must be above 0
    // there.
    if (const std::optional<double> position = file->framePlanePosition(k)) {
      header.slicePosition = static_cast<float>(*position);
    } else if (a.frames > 1 && k > 0) {
      header.slicePosition = classicFramePosition(*file, result.headers.front(), k);
    }
    result.headers.push_back(std::move(header));
  }
  return result;
}

namespace {

enum class Sniffed { MaybeDicom, NotDicom, Unreadable };

// A DICOM file has "DICM" behind its 128-byte preamble or, written without one, begins with a
// tag of group 0002 or 0008 in either byte order. Anything else is not handed to GDCM at all.
Sniffed sniffDicom(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return Sniffed::Unreadable;
  unsigned char head[132] = {};
  file.read(reinterpret_cast<char*>(head), sizeof head);
  // A file shorter than the buffer makes the read fail, yet gcount still tells how many bytes
  // arrived.
  const std::streamsize got = file.gcount();
  if (got == sizeof head && std::memcmp(head + 128, "DICM", 4) == 0) return Sniffed::MaybeDicom;
  if (got < 8) return Sniffed::NotDicom;
  // Group 0008 is stored as 08 00 in little endian and as 00 08 in big endian.
  const bool littleGroup = head[1] == 0 && (head[0] == 0x02 || head[0] == 0x08);
  const bool bigGroup = head[0] == 0 && (head[1] == 0x02 || head[1] == 0x08);
  return littleGroup || bigGroup ? Sniffed::MaybeDicom : Sniffed::NotDicom;
}

void packHeader(frame::MessageWriter& out, const ParsedHeader& h) {
  out.putText(h.filePath).putText(h.transferSyntaxUid).putText(h.patientName).put(h.sliceThickness).put(h.kv);
  out.put(h.dfov).put(h.exposureTime).put(h.tubeCurrent).put(h.exposure).putText(h.kernel).put(h.ctdiVol);
  out.put(h.seriesNumber).put(h.slicePosition).put(h.rows).put(h.columns).put(h.pixelSpacing);
  out.put(h.rescaleIntercept).put(h.pixelDataOffset).put(h.pixelDataLength);
}

// The single results are ignored: the check at the end relies on the reader remembering an earlier
// failure.
bool unpackHeader(frame::MessageReader& in, ParsedHeader& h) {
  in.getText(h.filePath);
  in.getText(h.transferSyntaxUid);
  in.getText(h.patientName);
  in.get(h.sliceThickness);
  in.get(h.kv);
  in.get(h.dfov);
  in.get(h.exposureTime);
  in.get(h.tubeCurrent);
  in.get(h.exposure);
  in.getText(h.kernel);
  in.get(h.ctdiVol);
  in.get(h.seriesNumber);
  in.get(h.slicePosition);
  in.get(h.rows);
  in.get(h.columns);
  in.get(h.pixelSpacing);
  in.get(h.rescaleIntercept);
  in.get(h.pixelDataOffset);
  in.get(h.pixelDataLength);
  return in.ok();
}

}  // namespace

// The casts fix the width of each value on the wire; unpackHeaders reads into variables of the
// same types.
std::string packHeaders(const EncodedFileHeaders& headers) {
  frame::MessageWriter out;
  out.put(static_cast<uint8_t>(headers.accepted)).put(static_cast<int32_t>(headers.reason)).putText(headers.detail);
  out.putText(headers.transferSyntaxUid).put(int32_t{headers.frames});
  out.put(static_cast<uint32_t>(headers.headers.size()));
  for (const ParsedHeader& header : headers.headers) packHeader(out, header);
  return out.take();
}

// On false, headers may be partly filled and must be discarded.
bool unpackHeaders(const std::string& message, EncodedFileHeaders& headers) {
  frame::MessageReader in(message);
  uint8_t accepted = 0;
  int32_t reason = 0;
  int32_t frames = 0;
  uint32_t count = 0;
  in.get(accepted);
  in.get(reason);
  in.getText(headers.detail);
  in.getText(headers.transferSyntaxUid);
  in.get(frames);
  in.get(count);
  // The reason is checked before it is cast to the enum, and the count before the list is
  // allocated, so a damaged count cannot ask for a huge one.
  if (!in.ok() || accepted > 1 || reason < 0 || reason >= kSkipReasonCount ||
      count > static_cast<uint32_t>(frame::kCatalogueCapacity)) {
    return false;
  }
  headers.accepted = accepted != 0;
  headers.reason = static_cast<SkipReason>(reason);
  headers.frames = frames;
  headers.headers.assign(count, ParsedHeader{});
  for (ParsedHeader& header : headers.headers) {
    if (!unpackHeader(in, header)) return false;
  }
  // An accepted file has at least one frame's header.
  return in.atEnd() && (!headers.accepted || !headers.headers.empty());
}

EncodedFileHeaders readEncodedHeaders(frame::EncodedDicomService& service, const std::string& path) {
  switch (sniffDicom(path)) {
    case Sniffed::Unreadable:
      return rejected(EncodedFileHeaders{}, SkipReason::Unreadable, "cannot be opened");
    case Sniffed::NotDicom:
      return rejected(EncodedFileHeaders{}, SkipReason::NotDicom, "");
    case Sniffed::MaybeDicom:
      break;
  }
  // The kind byte comes first, then the path, and nothing may follow: DecoderRequests::answer
  // takes a Headers request only when the message ends there.
  frame::MessageWriter request;
  request.put(static_cast<uint8_t>(frame::WorkerRequest::Headers)).putText(path);
  const std::optional<std::string> reply = service.ask(request.bytes(), service.headersTimeoutMs());
  EncodedFileHeaders headers;
  // No reply, an empty one and a malformed one all end here, with a fresh result in place of the
  // half-read one.
  if (!reply || !unpackHeaders(*reply, headers)) {
    return rejected(EncodedFileHeaders{}, SkipReason::Unreadable, "the decoder stopped on it");
  }
  return headers;
}

}  // namespace kestrave::import
