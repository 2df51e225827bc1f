/*
 * Opens a DICOM file with GDCM, checks the compressed streams in it and decodes single frames into
 * 16-bit values. open() parses the file, notes its transfer syntax and reads the image attributes
 * once; the later calls work from that kept Parsed object. checkFrameStreams() judges markers,
 * sizes and the first frame's stream header without producing pixels, while decodeFrame() either
 * copies native values or wraps one frame's fragments as a two-dimensional image for GDCM to
 * decode. Exceptions caught around GDCM's parsing and decoding turn into an outcome, a missing
 * value or a failure text.
 */
#include "frame/encoded_dicom.h"

#include <gdcmDataSet.h>
#include <gdcmFileMetaInformation.h>
#include <gdcmImage.h>
#include <gdcmJPEG2000Codec.h>
#include <gdcmJPEGCodec.h>
#include <gdcmJPEGLSCodec.h>
#include <gdcmReader.h>
#include <gdcmSequenceOfFragments.h>
#include <gdcmSequenceOfItems.h>
#include <gdcmTrace.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "frame/number_conventions.h"
#include "frame/slice_loader.h"

namespace kestrave::frame {
namespace {

const gdcm::Tag kTransferSyntaxUid(0x0002, 0x0010);
const gdcm::Tag kPixelData(0x7FE0, 0x0010);
// A multi-frame data set keeps values shared by its frames in the first of these sequences, and
// values belonging to one frame in the second, with one item per frame.
const gdcm::Tag kSharedFunctionalGroups(0x5200, 0x9229);
const gdcm::Tag kPerFrameFunctionalGroups(0x5200, 0x9230);
const gdcm::Tag kImagePositionPatient(0x0020, 0x0032);

// These are compared as whole strings: the first is a prefix of the other three, so a prefix test
// would confuse them.
constexpr const char* kImplicitLittleEndian = "1.2.840.10008.1.2";
constexpr const char* kExplicitLittleEndian = "1.2.840.10008.1.2.1";
constexpr const char* kExplicitBigEndian = "1.2.840.10008.1.2.2";
constexpr const char* kDeflatedLittleEndian = "1.2.840.10008.1.2.1.99";
// The order is part of the logic, because familyOf() picks by index: 0 and 1 are JPEG, 2 and 3
// JPEG-LS, 4 and 5 JPEG 2000, 6 RLE. An entry inserted in between would shift the families.
constexpr std::array<const char*, 7> kCompressedSyntaxes = {
    "1.2.840.10008.1.2.4.57",  // JPEG Lossless, process 14
    "1.2.840.10008.1.2.4.70",  // JPEG Lossless, process 14, selection value 1
    "1.2.840.10008.1.2.4.80",  // JPEG-LS lossless
    "1.2.840.10008.1.2.4.81",  // JPEG-LS near-lossless
    "1.2.840.10008.1.2.4.90",  // JPEG 2000 lossless
    "1.2.840.10008.1.2.4.91",  // JPEG 2000
    "1.2.840.10008.1.2.5",     // RLE Lossless
};

enum class StreamFamily { Jpeg, JpegLs, Jpeg2000, Rle, None };

StreamFamily familyOf(const std::string& uid) {
  if (uid == kCompressedSyntaxes[0] || uid == kCompressedSyntaxes[1]) return StreamFamily::Jpeg;
  if (uid == kCompressedSyntaxes[2] || uid == kCompressedSyntaxes[3]) return StreamFamily::JpegLs;
  if (uid == kCompressedSyntaxes[4] || uid == kCompressedSyntaxes[5]) return StreamFamily::Jpeg2000;
  if (uid == kCompressedSyntaxes[6]) return StreamFamily::Rle;
  return StreamFamily::None;
}

// GDCM reports through its own trace streams; the program tells the operator itself.
void silenceGdcmTrace() {
  // The trace switches are global to the process, so setting them once is enough however many
  // files are opened.
  static std::once_flag once;
  std::call_once(once, [] {
    gdcm::Trace::SetDebug(false);
    gdcm::Trace::SetWarning(false);
    gdcm::Trace::SetError(false);
  });
}

// DICOM pads values to even length, a UID with a zero byte and text with a blank. The 17
// characters of "1.2.840.10008.1.2" are stored as 18 bytes and would match no constant untrimmed.
std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

// An empty value and one that is not plain bytes, such as a sequence, both give an empty string.
// findIn() keeps that apart from an absent element, which is nullopt.
std::string bytesOf(const gdcm::DataElement& element) {
  const gdcm::ByteValue* value = element.GetByteValue();
  if (value == nullptr || value->GetPointer() == nullptr) return std::string();
  return std::string(value->GetPointer(), value->GetLength());
}

std::optional<std::string> findIn(const gdcm::DataSet& dataSet, const gdcm::Tag& tag) {
  if (!dataSet.FindDataElement(tag)) return std::nullopt;
  return bytesOf(dataSet.GetDataElement(tag));
}

// Item `number` (from 1) of a sequence element, or nullptr.
const gdcm::DataSet* sequenceItem(const gdcm::DataSet& dataSet, const gdcm::Tag& tag, size_t number) {
  if (!dataSet.FindDataElement(tag)) return nullptr;
  // Reading the value as a sequence may mean parsing raw bytes, which can throw when they are
  // malformed. Such a sequence counts as having no item.
  try {
    gdcm::SmartPointer<gdcm::SequenceOfItems> items = dataSet.GetDataElement(tag).GetValueAsSQ();
    if (!items || number < 1 || items->GetNumberOfItems() < number) return nullptr;
    return &items->GetItem(number).GetNestedDataSet();
  } catch (...) {
    return nullptr;
  }
}

// An element inside one functional group item: every element of such an item is a macro
// sequence of one item.
std::optional<std::string> findInGroup(const gdcm::DataSet& group, const gdcm::Tag& tag) {
  // The macros are searched in tag order and the first one holding the element wins, so callers
  // need not know which macro it belongs to. Elements that are not sequences are skipped.
  for (auto macro = group.Begin(); macro != group.End(); ++macro) {
    const gdcm::DataSet* inner = sequenceItem(group, macro->GetTag(), 1);
    if (inner == nullptr) continue;
    if (std::optional<std::string> found = findIn(*inner, tag)) return found;
  }
  return std::nullopt;
}

bool startsWith(const char* bytes, size_t length, std::initializer_list<uint8_t> marker) {
  if (length < marker.size()) return false;
  size_t i = 0;
  for (uint8_t byte : marker) {
    // The cast is needed where char is signed: the byte FF would otherwise compare as -1 and never
    // equal 0xFF.
    if (static_cast<uint8_t>(bytes[i++]) != byte) return false;
  }
  return true;
}

// JPEG and JPEG 2000 code streams end with FF D9; fragments are padded to even length with 00.
bool endsWithEndOfImage(const char* bytes, size_t length) {
  while (length > 0 && bytes[length - 1] == 0) --length;
  // For a stream ending FF D9 00 the padding is dropped and FF D9 remains. D9 is not zero, so the
  // stripping cannot eat into the marker itself.
  return length >= 2 && static_cast<uint8_t>(bytes[length - 2]) == 0xFF && static_cast<uint8_t>(bytes[length - 1]) == 0xD9;
}

// Built from the highest byte down, so the result does not depend on the machine's byte order: 02
// 00 00 00 gives 2.
uint32_t littleEndian32(const char* bytes) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[i]);
  return value;
}

// The RLE header: a segment count and the offsets of the segments, ascending inside the fragment.
std::string checkRleHeader(const char* bytes, size_t length, int expectedSegments) {
  // The header has a fixed size of 64 bytes: the count and room for 15 offsets, 4 bytes each.
  if (length < 64) return "RLE header cut short";
  const uint32_t segments = littleEndian32(bytes);
  if (static_cast<int>(segments) != expectedSegments) return "RLE segment count " + std::to_string(segments);
  // Starting from 63 forces the first offset to 64 or more, behind the header. In a fragment of
  // 500 bytes the offsets 64 and 300 pass, while 300 and 300 or 64 and 500 are refused.
  uint32_t previous = 63;
  for (uint32_t s = 0; s < segments; ++s) {
    const uint32_t offset = littleEndian32(bytes + 4 + 4 * s);
    if (offset <= previous || offset >= length) return "RLE segment offset outside its fragment";
    previous = offset;
  }
  return std::string();
}

// 16 bits allocated, one sample, as the attributes store them.
gdcm::PixelFormat pixelFormatOf(const EncodedImageAttributes& a) {
  // The high bit is derived from the stored bits and not read from the file: 12 bits stored gives
  // high bit 11.
  return gdcm::PixelFormat(1, 16, static_cast<unsigned short>(a.bitsStored), static_cast<unsigned short>(a.bitsStored - 1),
                           static_cast<unsigned short>(a.pixelRepresentation));
}

}  // namespace

// Holds the reader for as long as the EncodedDicom lives, because the data set and the fragment
// pointers handed out below point into it.
struct EncodedDicom::Parsed {
  gdcm::Reader reader;
  std::string uid;
  bool bigEndian = false;
  EncodedImageAttributes attributes;  // read once, when the file is opened

  const gdcm::DataSet& dataSet() const { return reader.GetFile().GetDataSet(); }

  // Bytes 00 02 give 512 in a little-endian file and 2 in a big-endian one. An absent or too short
  // element gives 0, so callers cannot tell it from a stored zero.
  uint32_t unsigned16(uint16_t group, uint16_t element) const {
    const std::optional<std::string> bytes = findIn(dataSet(), gdcm::Tag(group, element));
    if (!bytes || bytes->size() < 2) return 0;
    const auto first = static_cast<uint8_t>((*bytes)[0]);
    const auto second = static_cast<uint8_t>((*bytes)[1]);
    return bigEndian ? (first << 8) | second : (second << 8) | first;
  }

  // The fragments of one frame: all of them for a single frame, otherwise one per frame.
  std::vector<const gdcm::Fragment*> frameFragments(const gdcm::SequenceOfFragments& fragments, int frames,
                                                    int frame) const {
    // Stays empty when several frames do not match the fragment count, for example 10 frames in 12
    // fragments, since nothing here tells where each frame begins. Both callers that decode or
    // check a frame treat empty as a failure.
    std::vector<const gdcm::Fragment*> taken;
    const size_t count = fragments.GetNumberOfFragments();
    if (frames == 1) {
      for (size_t i = 0; i < count; ++i) taken.push_back(&fragments.GetFragment(static_cast<unsigned>(i)));
    } else if (count == static_cast<size_t>(frames) && frame >= 0 && frame < frames) {
      taken.push_back(&fragments.GetFragment(static_cast<unsigned>(frame)));
    }
    return taken;
  }

  EncodedImageAttributes readAttributes() const {
    EncodedImageAttributes a;
    a.samplesPerPixel = static_cast<int>(unsigned16(0x0028, 0x0002));
    a.photometric = trimmed(findIn(dataSet(), gdcm::Tag(0x0028, 0x0004)).value_or(std::string()));
    a.bitsAllocated = static_cast<int>(unsigned16(0x0028, 0x0100));
    a.bitsStored = static_cast<int>(unsigned16(0x0028, 0x0101));
    a.pixelRepresentation = static_cast<int>(unsigned16(0x0028, 0x0103));
    a.rows = static_cast<int>(unsigned16(0x0028, 0x0010));
    a.columns = static_cast<int>(unsigned16(0x0028, 0x0011));
    const std::optional<std::string> frames = findIn(dataSet(), gdcm::Tag(0x0028, 0x0008));
    a.frames = 1;
    if (frames) {
      const double number = leadingNumber(*frames);
      // A count that is present but below 1 or above 1e9 becomes 0, which makes decodeFrame()
      // refuse every frame. The upper limit also keeps the conversion to int in range.
      a.frames = number >= 1 && number <= 1e9 ? static_cast<int>(number) : 0;
    }
    if (dataSet().FindDataElement(kPixelData)) {
      const gdcm::DataElement& pixels = dataSet().GetDataElement(kPixelData);
      a.hasPixelData = true;
      // Compression is judged by how the pixel value is built, not by the transfer syntax.
      // checkFrameStreams() later compares the two and reports a contradiction.
      if (const gdcm::SequenceOfFragments* fragments = pixels.GetSequenceOfFragments()) {
        a.encapsulated = true;
        a.fragments = static_cast<int64_t>(fragments->GetNumberOfFragments());
      } else if (const gdcm::ByteValue* value = pixels.GetByteValue()) {
        a.nativeBytes = value->GetLength();
      }
    }
    return a;
  }

  std::optional<std::string> groupElement(const gdcm::Tag& tag, int frame) const {
    if (frame < 0) return std::nullopt;
    // Frames count from 0 and items from 1, so frame 0 reads item 1. When the frame's own item
    // lacks the element, the search goes on to the shared group.
    if (const gdcm::DataSet* own = sequenceItem(dataSet(), kPerFrameFunctionalGroups, static_cast<size_t>(frame) + 1)) {
      if (std::optional<std::string> found = findInGroup(*own, tag)) return found;
    }
    if (const gdcm::DataSet* shared = sequenceItem(dataSet(), kSharedFunctionalGroups, 1)) {
      if (std::optional<std::string> found = findInGroup(*shared, tag)) return found;
    }
    return std::nullopt;
  }
};

// Deflated files belong here because GDCM inflates the data set while reading it, after which the
// pixel data is native.
bool isUncompressedEncoding(const std::string& uid) {
  return uid == kImplicitLittleEndian || uid == kExplicitLittleEndian || uid == kExplicitBigEndian ||
         uid == kDeflatedLittleEndian;
}

bool isReadableEncoding(const std::string& uid) {
  return isUncompressedEncoding(uid) || familyOf(uid) != StreamFamily::None;
}

EncodedDicom::EncodedDicom(std::unique_ptr<Parsed> parsed) : parsed_(std::move(parsed)) {}
// Defined here, where Parsed is a complete type; the unique_ptr could not delete it from the
// header, which only declares it.
EncodedDicom::~EncodedDicom() = default;

std::unique_ptr<EncodedDicom> EncodedDicom::open(const std::string& path, OpenOutcome& outcome) {
  silenceGdcmTrace();
  std::ifstream probe(path, std::ios::binary);
  if (!probe) {
    outcome = OpenOutcome::Unreadable;
    return nullptr;
  }
  // A file too short for a preamble is still DICOM to GDCM when it parses.
  char preamble[132] = {};
  probe.read(preamble, sizeof preamble);
  const bool marked = probe.gcount() == sizeof preamble && std::memcmp(preamble + 128, "DICM", 4) == 0;
  probe.close();

  auto parsed = std::make_unique<Parsed>();
  parsed->reader.SetFileName(path.c_str());
  bool read = false;
  try {
    read = parsed->reader.Read();
  } catch (...) {
    read = false;
  }
  if (!read) {
    // The marker decides only how a failed parse is named: with "DICM" at byte 128 the file is a
    // damaged DICOM file, without it some other kind of file.
    outcome = marked ? OpenOutcome::Unreadable : OpenOutcome::NotDicom;
    return nullptr;
  }
  const gdcm::FileMetaInformation& meta = parsed->reader.GetFile().GetHeader();
  if (std::optional<std::string> uid = findIn(meta, kTransferSyntaxUid)) parsed->uid = trimmed(*uid);
  parsed->bigEndian = parsed->uid == kExplicitBigEndian;
  // Without the "DICM" marker and without a meta group, GDCM took arbitrary bytes for a data set.
  if (!marked && parsed->uid.empty()) {
    outcome = OpenOutcome::NotDicom;
    return nullptr;
  }
  // Must come after bigEndian is set, because unsigned16() uses it to read rows, columns and bit
  // counts.
  parsed->attributes = parsed->readAttributes();
  outcome = OpenOutcome::Opened;
  // The constructor is private, which rules out make_unique here.
  return std::unique_ptr<EncodedDicom>(new EncodedDicom(std::move(parsed)));
}

const std::string& EncodedDicom::transferSyntaxUid() const {
  return parsed_->uid;
}

bool EncodedDicom::bigEndian() const {
  return parsed_->bigEndian;
}

const EncodedImageAttributes& EncodedDicom::attributes() const {
  return parsed_->attributes;
}

std::optional<std::string> EncodedDicom::element(uint16_t group, uint16_t element, int frame) const {
  const gdcm::Tag tag(group, element);
  if (std::optional<std::string> found = parsed_->groupElement(tag, frame)) return found;
  return findIn(parsed_->dataSet(), tag);
}

// Unlike element(), this does not fall back to the top level, so a position stored once for the
// whole file is not passed off as the frame's own.
std::optional<double> EncodedDicom::framePlanePosition(int frame) const {
  // Image Position (Patient) stands in a functional group only in its plane position macro.
  const std::optional<std::string> position = parsed_->groupElement(kImagePositionPatient, frame);
  if (!position) return std::nullopt;
  // "x\y\z": the third value.
  const size_t first = position->find('\\');
  // A missing first backslash is carried on as npos, so the one test below covers both cases. From
  // "-120\-130\45.5" the part after the second backslash is "45.5".
  const size_t second = first == std::string::npos ? first : position->find('\\', first + 1);
  if (second == std::string::npos) return std::nullopt;
  return leadingNumber(position->substr(second + 1));
}

// Returns the first problem met: first whether syntax and pixel data agree, then each frame's
// markers or RLE header, and last the image size in the stream of the first frame.
std::string EncodedDicom::checkFrameStreams() const {
  const EncodedImageAttributes& a = attributes();
  const StreamFamily family = familyOf(parsed_->uid);
  if (!a.encapsulated) {
    if (family != StreamFamily::None) return "compressed syntax without compressed pixel data";
    // Computed in 64 bits, as large images with many frames exceed 32. Two frames of 512 x 512
    // need 1048576 bytes; a longer value is accepted.
    const int64_t needed = int64_t{a.rows} * a.columns * 2 * a.frames;
    if (a.nativeBytes < needed) return "pixel data shorter than its frames";
    return std::string();
  }
  if (family == StreamFamily::None) return "compressed pixel data in an uncompressed syntax";
  const gdcm::SequenceOfFragments& fragments = *parsed_->dataSet().GetDataElement(kPixelData).GetSequenceOfFragments();
  for (int frame = 0; frame < a.frames; ++frame) {
    const std::vector<const gdcm::Fragment*> pieces = parsed_->frameFragments(fragments, a.frames, frame);
    if (pieces.empty()) {
      return std::to_string(a.frames) + " frames in " + std::to_string(a.fragments) + " fragments";
    }
    // When a frame is split over several fragments, the start marker stands in the first and the
    // end marker in the last, so only these two are examined.
    const gdcm::ByteValue* first = pieces.front()->GetByteValue();
    const gdcm::ByteValue* last = pieces.back()->GetByteValue();
    if (first == nullptr || last == nullptr || first->GetLength() == 0 || last->GetLength() == 0) {
      return "empty compressed frame";
    }
    const char* head = first->GetPointer();
    const size_t headLength = first->GetLength();
    bool whole = true;
    switch (family) {
      case StreamFamily::Jpeg:
      case StreamFamily::JpegLs:
        whole = startsWith(head, headLength, {0xFF, 0xD8}) && endsWithEndOfImage(last->GetPointer(), last->GetLength());
        break;
      case StreamFamily::Jpeg2000:
        // Two beginnings are accepted: the bare code stream, and the signature box of the JP2 file
        // format that may be wrapped around it.
        whole = (startsWith(head, headLength, {0xFF, 0x4F, 0xFF, 0x51}) ||
                 startsWith(head, headLength, {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20})) &&
                endsWithEndOfImage(last->GetPointer(), last->GetLength());
        break;
      case StreamFamily::Rle: {
        // RLE stores each byte of a sample as its own segment, so 16 bits allocated require two.
        const std::string problem = checkRleHeader(head, headLength, a.bitsAllocated / 8);
        if (!problem.empty()) return problem;
        break;
      }
      case StreamFamily::None:
        break;
    }
    if (!whole) return "compressed frame " + std::to_string(frame + 1) + " cut short or damaged";
  }
  // The code stream's own header must describe the image the data set announces.
  if (family == StreamFamily::Rle) return std::string();
  const gdcm::ByteValue* first = parsed_->frameFragments(fragments, a.frames, 0).front()->GetByteValue();
  // The size stands near the start of the stream, so the first fragment is enough. It is copied
  // because the codec reads from a stream.
  std::stringstream stream(std::string(first->GetPointer(), first->GetLength()));
  gdcm::TransferSyntax syntax;
  std::unique_ptr<gdcm::ImageCodec> codec;
  if (family == StreamFamily::Jpeg) codec = std::make_unique<gdcm::JPEGCodec>();
  if (family == StreamFamily::JpegLs) codec = std::make_unique<gdcm::JPEGLSCodec>();
  if (family == StreamFamily::Jpeg2000) codec = std::make_unique<gdcm::JPEG2000Codec>();
  // The JPEG codec picks its 8-, 12- or 16-bit decoder from the pixel format first.
  codec->SetPixelFormat(pixelFormatOf(a));
  bool known = false;
  try {
    known = codec->GetHeaderInfo(stream, syntax);
  } catch (...) {
    known = false;
  }
  if (!known) return "compressed stream header cannot be read";
  const unsigned int* dimensions = codec->GetDimensions();
  // GDCM gives the width first, so index 0 is compared with the columns and index 1 with the rows.
  if (static_cast<int>(dimensions[0]) != a.columns || static_cast<int>(dimensions[1]) != a.rows) {
    return "compressed stream of " + std::to_string(dimensions[0]) + " x " + std::to_string(dimensions[1]) +
           " pixels, not " + std::to_string(a.columns) + " x " + std::to_string(a.rows);
  }
  return std::string();
}

bool EncodedDicom::decodeFrame(int frame, int16_t* destination, std::string& failure) const {
  const EncodedImageAttributes& a = attributes();
  const size_t samples = static_cast<size_t>(a.rows) * static_cast<size_t>(a.columns);
  // The destination takes one 16-bit value per pixel, so other layouts are refused before anything
  // is written. The caller must provide room for rows x columns values.
  if (frame < 0 || frame >= a.frames || !a.hasPixelData || a.bitsAllocated != 16 || a.samplesPerPixel != 1) {
    failure = "no such frame";
    return false;
  }
  const gdcm::DataElement& pixels = parsed_->dataSet().GetDataElement(kPixelData);
  if (!a.encapsulated) {
    const gdcm::ByteValue* value = pixels.GetByteValue();
    // Native frames lie one after another without gaps: frame 2 of a 512 x 512 image starts at
    // byte 1048576.
    const size_t offset = samples * 2 * static_cast<size_t>(frame);
    if (value == nullptr || value->GetLength() < offset + samples * 2) {
      failure = "pixel data shorter than its frames";
      return false;
    }
    std::memcpy(destination, value->GetPointer() + offset, samples * 2);
    // Only native pixels need this; on the compressed path below the values come from GDCM's
    // decoder.
    if (parsed_->bigEndian) exchangeByteOrder16(destination, samples);
    return true;
  }

  const std::vector<const gdcm::Fragment*> pieces =
      parsed_->frameFragments(*pixels.GetSequenceOfFragments(), a.frames, frame);
  if (pieces.empty()) {
    failure = "frame has no compressed stream";
    return false;
  }
  // A new sequence holds just this frame's fragments. Passing the file's own pixel element would
  // give the two-dimensional image below the streams of all frames.
  gdcm::SmartPointer<gdcm::SequenceOfFragments> own = new gdcm::SequenceOfFragments;
  for (const gdcm::Fragment* piece : pieces) own->AddFragment(*piece);
  gdcm::DataElement single(kPixelData);
  single.SetVR(gdcm::VR::OB);
  single.SetValue(*own);

  gdcm::Image image;
  image.SetNumberOfDimensions(2);
  image.SetDimension(0, static_cast<unsigned>(a.columns));
  image.SetDimension(1, static_cast<unsigned>(a.rows));
  image.SetPixelFormat(pixelFormatOf(a));
  image.SetPhotometricInterpretation(
      gdcm::PhotometricInterpretation(gdcm::PhotometricInterpretation::GetPIType(a.photometric.c_str())));
  image.SetTransferSyntax(gdcm::TransferSyntax(gdcm::TransferSyntax::GetTSType(parsed_->uid.c_str())));
  image.SetDataElement(single);
  // GetBuffer() is not told how large the destination is, so the size GDCM works out must match it
  // exactly before the call.
  if (image.GetBufferLength() != samples * 2) {
    failure = "decoded frame size does not match the image";
    return false;
  }
  bool ok = false;
  try {
    ok = image.GetBuffer(reinterpret_cast<char*>(destination));
  } catch (...) {
    ok = false;
  }
  if (!ok) failure = "compressed stream does not decode";
  return ok;
}

}  // namespace kestrave::frame
