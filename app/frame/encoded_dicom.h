#pragma once
// DICOM files that the program's own reader does not take (compressed, deflated, multi-frame or
// outside its size window), read through GDCM: the data set, the image attributes, one element's
// value for a frame, and the decoding of one frame. GDCM's types stay inside the source file.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kestrave::frame {

struct EncodedImageAttributes {
  int samplesPerPixel = 0;
  std::string photometric;  // trailing blanks removed
  int bitsAllocated = 0;
  int bitsStored = 0;
  int pixelRepresentation = 0;
  int rows = 0;
  int columns = 0;
  int frames = 0;            // Number of Frames, 1 when absent
  bool hasPixelData = false;
  bool encapsulated = false;  // compressed: one or more fragments
  int64_t fragments = 0;
  int64_t nativeBytes = 0;  // value length of uncompressed pixel data
};

class EncodedDicom {
 public:
  enum class OpenOutcome { Opened, NotDicom, Unreadable };

  // Parses the whole file. nullptr with the reason when it cannot be opened or parsed.
  static std::unique_ptr<EncodedDicom> open(const std::string& path, OpenOutcome& outcome);
  ~EncodedDicom();
  EncodedDicom(const EncodedDicom&) = delete;
  EncodedDicom& operator=(const EncodedDicom&) = delete;

  // The transfer syntax UID of the file meta group ("" when it has none).
  const std::string& transferSyntaxUid() const;
  bool bigEndian() const;
  const EncodedImageAttributes& attributes() const;

  // Value bytes as stored (padding included) of an element of the data set. For frame >= 0 the
  // frame's own per-frame functional group is searched first, then the shared one, then the
  // top level. nullopt when absent.
  std::optional<std::string> element(uint16_t group, uint16_t element, int frame = -1) const;
  // The third value of the frame's Image Position (Patient) from a functional group; nullopt
  // when the frame has none.
  std::optional<double> framePlanePosition(int frame) const;

  // Every frame's compressed stream is whole (start and end markers, codec header agreeing with
  // the attributes); "" when it is, otherwise why not.
  std::string checkFrameStreams() const;

  // Decodes frame `frame` into rows x columns 16-bit stored values, row 0 first. False with the
  // reason when the stream does not decode to exactly that (the destination may then be written).
  bool decodeFrame(int frame, int16_t* destination, std::string& failure) const;

 private:
  struct Parsed;  // GDCM's reader and what is read from it once
  explicit EncodedDicom(std::unique_ptr<Parsed> parsed);
  std::unique_ptr<Parsed> parsed_;
};

// The transfer syntaxes read through GDCM: uncompressed, deflated, JPEG Lossless (both process 14
// UIDs), JPEG-LS, JPEG 2000 and RLE Lossless.
bool isReadableEncoding(const std::string& transferSyntaxUid);
bool isUncompressedEncoding(const std::string& transferSyntaxUid);

}  // namespace kestrave::frame
