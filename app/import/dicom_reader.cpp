#include "import/dicom_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "frame/number_conventions.h"

namespace kestrave::import {
namespace {

// Scan limits of the three finders.
constexpr int64_t kTextScanLimit = 32766;
constexpr int64_t kNumberScanWindows = 32766;
constexpr int64_t kPixelScanWindows = 32767;
constexpr int64_t kLongestText = 32767;
// A first pixel-data match shorter than this is an icon, not the slice.
constexpr int32_t kSmallestSlicePixelData = 65536;
// The data set search starts over when the meta group ended beyond this position.
constexpr int64_t kLongestMetaEnd = 511;

bool isBigEndian(TransferSyntaxKind kind) {
  return kind == TransferSyntaxKind::ExplicitBigEndian;
}
bool hasExplicitVr(TransferSyntaxKind kind) {
  return kind == TransferSyntaxKind::ExplicitLittleEndian || kind == TransferSyntaxKind::ExplicitBigEndian;
}

// The four bytes that hold the tag in a file of this kind.
void tagKey(DicomTag tag, TransferSyntaxKind kind, uint8_t key[4]) {
  if (isBigEndian(kind)) {
    key[0] = static_cast<uint8_t>(tag.group >> 8);
    key[1] = static_cast<uint8_t>(tag.group & 0xFF);
    key[2] = static_cast<uint8_t>(tag.element >> 8);
    key[3] = static_cast<uint8_t>(tag.element & 0xFF);
  } else {
    key[0] = static_cast<uint8_t>(tag.group & 0xFF);
    key[1] = static_cast<uint8_t>(tag.group >> 8);
    key[2] = static_cast<uint8_t>(tag.element & 0xFF);
    key[3] = static_cast<uint8_t>(tag.element >> 8);
  }
}

// Reads the whole regular file at path when its length lies in the window. Returns the
// file length, or -1 when it cannot be opened or read.
int64_t loadFile(const std::string& path, int64_t minimum, int64_t maximum, std::vector<uint8_t>& image) {
  image.clear();
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return -1;
  struct stat status {};
  int64_t length = -1;
  if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) length = status.st_size;
  if (length >= minimum && length <= maximum) {
    image.resize(static_cast<size_t>(length));
    size_t done = 0;
    while (done < image.size()) {
      const ssize_t got = ::read(descriptor, image.data() + done, image.size() - done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    // A file that changed length while being read is not trusted.
    if (done != image.size()) {
      image.clear();
      length = -1;
    }
  }
  ::close(descriptor);
  return length;
}

}  // namespace

TransferSyntaxKind DicomReader::DCMANA() {
  header_.slicePosition = 0;
  header_.transferSyntaxUid.clear();
  position_ = 0;
  kind_ = TransferSyntaxKind::Unrecognised;
  const int64_t length = loadFile(header_.filePath, kMinimumFileLength, kMaximumFileLength, image_);
  fileUnreadable_ = length < 0;
  header_.pixelDataLength = static_cast<int32_t>(std::clamp<int64_t>(length, 0, std::numeric_limits<int32_t>::max()));
  // Outside the window the file is not loaded: it would be rejected whatever its syntax.
  if (image_.empty()) return kind_;
  parseLoadedImage();
  return kind_;
}

TransferSyntaxKind DicomReader::DCMANA(std::vector<uint8_t> fileImage) {
  image_ = std::move(fileImage);
  fileUnreadable_ = false;
  header_.slicePosition = 0;
  header_.transferSyntaxUid.clear();
  header_.pixelDataLength = static_cast<int32_t>(
      std::min<uint64_t>(image_.size(), static_cast<uint64_t>(std::numeric_limits<int32_t>::max())));
  position_ = 0;
  kind_ = TransferSyntaxKind::Unrecognised;
  parseLoadedImage();
  return kind_;
}

void DicomReader::parseLoadedImage() {
  // The file meta group is always explicit VR little endian.
  const std::string uid = TAGCGET(tags::kTransferSyntaxUid, TransferSyntaxKind::ExplicitLittleEndian);
  // The syntax is told by the UID's last four characters, its NUL padding included.
  const std::string ending = uid.size() >= 4 ? uid.substr(uid.size() - 4) : std::string();
  header_.transferSyntaxUid = uid.substr(0, uid.find_last_not_of(std::string(" \0", 2)) + 1);
  TransferSyntaxKind kind = TransferSyntaxKind::Unrecognised;
  if (ending == std::string("1.2\0", 4)) {
    kind = TransferSyntaxKind::ImplicitLittleEndian;
  } else if (ending == std::string("2.1\0", 4)) {
    kind = TransferSyntaxKind::ExplicitLittleEndian;
  } else if (ending == std::string("2.2\0", 4)) {
    kind = TransferSyntaxKind::ExplicitBigEndian;
  }
  if (kind == TransferSyntaxKind::Unrecognised) return;
  const auto length = static_cast<int64_t>(image_.size());
  if (length < kMinimumFileLength || length > kMaximumFileLength) return;
  kind_ = kind;
  if (position_ > kLongestMetaEnd) position_ = 0;

  ParsedHeader& h = header_;
  readHeaderValues(
      h, [this, kind](DicomTag tag) { return TAGCGET(tag, kind); },
      [this, kind](DicomTag tag) { return TAGVGET(tag, kind); });

  h.pixelDataLength = TAGIMG(tags::kPixelData, kind);
  h.pixelDataOffset = static_cast<int32_t>(position_);
  // A short first match is an icon's pixel data; the slice's own follows it.
  if (h.pixelDataLength < kSmallestSlicePixelData) {
    TAGIMG(tags::kPixelData, kind);
    h.pixelDataOffset = static_cast<int32_t>(position_);
  }
}

bool DicomReader::bytesAvailable(int64_t position, int64_t count) const {
  return position >= 0 && count >= 0 && position <= static_cast<int64_t>(image_.size()) - count;
}

uint64_t DicomReader::readUnsigned(int64_t position, int count, bool bigEndian) const {
  uint64_t value = 0;
  for (int i = 0; i < count; ++i) {
    const uint64_t byte = image_[static_cast<size_t>(position + (bigEndian ? i : count - 1 - i))];
    value = (value << 8) | byte;
  }
  return value;
}

int64_t DicomReader::findTag(DicomTag tag, TransferSyntaxKind kind, int64_t windowCount, int64_t windowLimit) const {
  uint8_t key[4];
  tagKey(tag, kind, key);
  const int64_t lastInFile = static_cast<int64_t>(image_.size()) - 4;
  int64_t end = std::min(position_ + 2 * windowCount, windowLimit);  // first window start not examined
  end = std::min(end, lastInFile + 1);
  if (position_ >= end) return -1;
  // Jump between occurrences of the key's first byte; only windows at even steps from the
  // start position count.
  const uint8_t* bytes = image_.data();
  int64_t p = position_;
  while (p < end) {
    const void* hit = std::memchr(bytes + p, key[0], static_cast<size_t>(end - p));
    if (hit == nullptr) return -1;
    const int64_t q = static_cast<const uint8_t*>(hit) - bytes;
    if (((q - position_) & 1) != 0) {
      p = q + 1;
      continue;
    }
    if (bytes[q + 1] == key[1] && bytes[q + 2] == key[2] && bytes[q + 3] == key[3]) return q;
    p = q + 2;
  }
  return -1;
}

std::string DicomReader::TAGCGET(DicomTag tag, TransferSyntaxKind kind) {
  const int64_t start = position_;
  // Text elements are looked for only in the first half of the file and below a fixed limit.
  const int64_t limit = std::min<int64_t>(static_cast<int64_t>(image_.size()) / 2, kTextScanLimit) - 2;
  const int64_t found = findTag(tag, kind, std::numeric_limits<int32_t>::max(), limit);
  if (found < 0) return {};
  const bool bigEndian = isBigEndian(kind);
  int64_t at = found + 4 + (hasExplicitVr(kind) ? 2 : 0);
  const int lengthSize = hasExplicitVr(kind) ? 2 : 4;
  if (!bytesAvailable(at, lengthSize)) {
    position_ = start;  // a truncated element counts as absent
    return {};
  }
  int64_t length = 0;
  if (lengthSize == 2) {
    length = static_cast<int16_t>(readUnsigned(at, 2, bigEndian));
  } else {
    length = static_cast<int32_t>(readUnsigned(at, 4, bigEndian));
  }
  at += lengthSize;
  position_ = at;
  if (length < 1 || length > kLongestText) return {};
  if (!bytesAvailable(at, length)) {
    position_ = start;
    return {};
  }
  position_ = at + length;
  return std::string(reinterpret_cast<const char*>(image_.data() + at), static_cast<size_t>(length));
}

float DicomReader::TAGVGET(DicomTag tag, TransferSyntaxKind kind) {
  const int64_t start = position_;
  const int64_t found = findTag(tag, kind, kNumberScanWindows, std::numeric_limits<int64_t>::max());
  if (found < 0) return 0.0f;
  const bool bigEndian = isBigEndian(kind);
  int64_t at = found + 4 + (hasExplicitVr(kind) ? 2 : 0);
  const int lengthSize = hasExplicitVr(kind) ? 2 : 4;
  if (!bytesAvailable(at, lengthSize)) {
    position_ = start;
    return 0.0f;
  }
  int64_t length = 0;
  if (lengthSize == 2) {
    length = static_cast<int16_t>(readUnsigned(at, 2, bigEndian));
  } else {
    length = static_cast<int32_t>(readUnsigned(at, 4, bigEndian));
  }
  at += lengthSize;
  position_ = at;
  // Only 2-, 4- and 8-byte values are numbers; any other length reads as 0.
  if (length != 2 && length != 4 && length != 8) return 0.0f;
  if (!bytesAvailable(at, length)) {
    position_ = start;
    return 0.0f;
  }
  position_ = at + length;
  return binaryValue(image_.data() + at, length, bigEndian);
}

int32_t DicomReader::TAGIMG(DicomTag tag, TransferSyntaxKind kind) {
  const int64_t start = position_;
  const int64_t found = findTag(tag, kind, kPixelScanWindows, std::numeric_limits<int64_t>::max());
  if (found < 0) return 0;
  // Explicit syntaxes: the VR and the two reserved bytes of the long form precede the length.
  const int64_t at = found + 4 + (hasExplicitVr(kind) ? 4 : 0);
  if (!bytesAvailable(at, 4)) {
    position_ = start;
    return 0;
  }
  const auto length = static_cast<int32_t>(readUnsigned(at, 4, isBigEndian(kind)));
  position_ = at + 4;
  return length;
}

}  // namespace kestrave::import
