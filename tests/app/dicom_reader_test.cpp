// The DICOM element reader against files written by pydicom (see tests/fixtures) and against
// hand-made byte images for the scan limits and damaged elements.
#include "import/dicom_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "import/header_json.h"

namespace kestrave::import {
namespace {

using Kind = TransferSyntaxKind;
namespace fs = std::filesystem;

std::string fixture(const std::string& name) {
  return std::string(KESTRAVE_DICOM_FIXTURES) + "/" + name;
}

std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream stream(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream stream(path, std::ios::binary | std::ios::trunc);
  stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The slice pattern the fixture script writes.
int16_t patternPixel(int x, int y) {
  return static_cast<int16_t>(((x + 3 * y) % 2000) - 1000);
}

struct Expected {
  const char* file;
  Kind kind;
  std::string patientName;
  float sliceThickness;
  int16_t kv;
  float dfov;
  float exposureTime;
  float tubeCurrent;
  int16_t exposure;
  std::string kernel;
  float ctdiVol;
  int32_t seriesNumber;
  float slicePosition;
  int16_t rows, columns;
  float pixelSpacing;
  int16_t rescaleIntercept;
  int32_t pixelDataLength;
};

// Test names show the file only.
void PrintTo(const Expected& expected, std::ostream* out) { *out << expected.file; }

class FixtureFields : public ::testing::TestWithParam<Expected> {};

TEST_P(FixtureFields, EveryFieldMatchesTheWrittenValue) {
  const Expected& e = GetParam();
  DicomReader reader;
  reader.header().filePath = fixture(e.file);
  ASSERT_EQ(reader.DCMANA(), e.kind);
  EXPECT_EQ(reader.kind(), e.kind);
  const ParsedHeader& h = reader.header();
  EXPECT_EQ(h.filePath, fixture(e.file));
  EXPECT_EQ(h.patientName, e.patientName);
  EXPECT_EQ(h.sliceThickness, e.sliceThickness);
  EXPECT_EQ(h.kv, e.kv);
  EXPECT_EQ(h.dfov, e.dfov);
  EXPECT_EQ(h.exposureTime, e.exposureTime);
  EXPECT_EQ(h.tubeCurrent, e.tubeCurrent);
  EXPECT_EQ(h.exposure, e.exposure);
  EXPECT_EQ(h.kernel, e.kernel);
  EXPECT_EQ(h.ctdiVol, e.ctdiVol);
  EXPECT_EQ(h.seriesNumber, e.seriesNumber);
  EXPECT_EQ(h.slicePosition, e.slicePosition);
  EXPECT_EQ(h.rows, e.rows);
  EXPECT_EQ(h.columns, e.columns);
  EXPECT_EQ(h.pixelSpacing, e.pixelSpacing);
  EXPECT_EQ(h.rescaleIntercept, e.rescaleIntercept);
  EXPECT_EQ(h.pixelDataLength, e.pixelDataLength);

  // The slice's pixel data ends the file: its first byte lies one slice before the end,
  // and the pattern starts there.
  const std::vector<uint8_t> bytes = readBytes(fixture(e.file));
  ASSERT_EQ(static_cast<size_t>(h.pixelDataOffset), bytes.size() - 512 * 512 * 2);
  const bool bigEndian = e.kind == Kind::ExplicitBigEndian;
  for (int index : {0, 1, 700, 512 * 300 + 17, 512 * 512 - 1}) {
    const uint8_t first = bytes[h.pixelDataOffset + 2 * index];
    const uint8_t second = bytes[h.pixelDataOffset + 2 * index + 1];
    const auto value = static_cast<int16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    EXPECT_EQ(value, patternPixel(index % 512, index / 512)) << "pixel " << index;
  }
}

// Texts keep their padding (odd names get a blank from the writer); numbers with a half round
// to even; the 8-byte CTDIvol keeps three decimals, its half rounded to even too.
INSTANTIATE_TEST_SUITE_P(
    PydicomFiles, FixtureFields,
    ::testing::Values(Expected{"explicit_le.dcm", Kind::ExplicitLittleEndian, "TEST^PHANTOM1 ", 1.25f, 120, 256.0f,
                               0.75f, 250.0f, 188, "FC13H ", 12.346f, 7, -123.5f, 512, 512, 0.5f, -1024, 524288},
                      Expected{"explicit_le_no_preamble.dcm", Kind::ExplicitLittleEndian, "TEST^PHANTOM1 ", 1.25f, 120,
                               256.0f, 0.75f, 250.0f, 188, "FC13H ", 12.346f, 7, -123.5f, 512, 512, 0.5f, -1024,
                               524288},
                      Expected{"implicit_le.dcm", Kind::ImplicitLittleEndian, "SMITH^ANNA", 0.625f, 120, 480.0f, 1.0f,
                               300.0f, 101, "B30f", 2.062f, 3, 17.25f, 512, 512, 0.0f, -1000, 524288},
                      Expected{"explicit_be.dcm", Kind::ExplicitBigEndian, "BIG^ENDIAN", 2.0f, 100, 0.7f * 512.0f, 0.5f,
                               180.0f, 90, "STANDARD", 7.5f, 12, 5.0f, 512, 512, 0.7f, -1024, 524288},
                      // The icon's 512-byte pixel data is found first: its length stays, the offset is the slice's.
                      Expected{"icon_first.dcm", Kind::ExplicitLittleEndian, "TEST^PHANTOM1 ", 1.25f, 120, 256.0f,
                               0.75f, 250.0f, 188, "FC13H ", 12.346f, 7, -123.5f, 512, 512, 0.5f, -1024, 512},
                      // A 40000-byte kernel: its 16-bit length reads as negative, so the kernel is empty and the
                      // scan goes on from behind the length field. The texts after it then lie beyond the text
                      // scan limit and read as absent, while the binary finders still reach their elements.
                      Expected{"long_kernel.dcm", Kind::ExplicitLittleEndian, "TEST^PHANTOM1 ", 1.25f, 120, 500.0f,
                               0.75f, 250.0f, 188, "", 12.346f, 0, 0.0f, 512, 512, 0.0f, 0, 524288}),
    [](const ::testing::TestParamInfo<Expected>& info) {
      std::string name = info.param.file;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

TEST(DicomReader, RejectedFileKeepsThePreviousValuesButResetsPositionAndLength) {
  DicomReader reader;
  reader.header().filePath = fixture("explicit_le.dcm");
  ASSERT_EQ(reader.DCMANA(), Kind::ExplicitLittleEndian);
  reader.header().filePath = fixture("jpeg_lossless_syntax.dcm");
  EXPECT_EQ(reader.DCMANA(), Kind::Unrecognised);
  const ParsedHeader& h = reader.header();
  EXPECT_EQ(h.patientName, "TEST^PHANTOM1 ");
  EXPECT_EQ(h.seriesNumber, 7);
  EXPECT_EQ(h.slicePosition, 0.0f);
  EXPECT_EQ(h.pixelDataLength, static_cast<int32_t>(fs::file_size(fixture("jpeg_lossless_syntax.dcm"))));
}

class TemporaryFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("kestrave_reader_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string path(const std::string& name) const { return (folder_ / name).string(); }
  fs::path folder_;
};

using DicomReaderFiles = TemporaryFolder;

TEST_F(DicomReaderFiles, SizeWindowIsInclusiveAndFilesOutsideAreNotLoaded) {
  const std::vector<uint8_t> original = readBytes(fixture("explicit_le.dcm"));
  struct Case {
    size_t length;
    Kind kind;
  };
  for (const Case& c : {Case{399999, Kind::Unrecognised}, Case{400000, Kind::ExplicitLittleEndian},
                        Case{2500000, Kind::ExplicitLittleEndian}, Case{2500001, Kind::Unrecognised}}) {
    std::vector<uint8_t> bytes = original;
    bytes.resize(c.length, 0);  // cuts the pixel data short or pads behind it
    writeBytes(path("sized.dcm"), bytes);
    DicomReader reader;
    reader.header().filePath = path("sized.dcm");
    EXPECT_EQ(reader.DCMANA(), c.kind) << c.length;
    EXPECT_EQ(reader.DicomFileImage().size(), c.kind == Kind::Unrecognised ? 0u : c.length) << c.length;
    if (c.kind == Kind::Unrecognised) {
      EXPECT_EQ(reader.header().pixelDataLength, static_cast<int32_t>(c.length));
    } else {
      EXPECT_EQ(reader.header().patientName, "TEST^PHANTOM1 ");
      EXPECT_EQ(reader.header().pixelDataLength, 524288);
    }
  }
}

TEST_F(DicomReaderFiles, MissingEmptyAndFolderPathsAreRejected) {
  writeBytes(path("empty.dcm"), {});
  for (const std::string& target : {path("absent.dcm"), path("empty.dcm"), folder_.string()}) {
    DicomReader reader;
    reader.header().filePath = target;
    EXPECT_EQ(reader.DCMANA(), Kind::Unrecognised) << target;
    EXPECT_EQ(reader.header().pixelDataLength, 0) << target;
  }
}

TEST(DicomReader, TransferSyntaxIsToldByTheLastFourCharactersWithNulPadding) {
  const std::vector<uint8_t> original = readBytes(fixture("explicit_le.dcm"));
  const std::string uid("1.2.840.10008.1.2.1\0", 20);
  auto at = std::search(original.begin(), original.end(), uid.begin(), uid.end());
  ASSERT_NE(at, original.end());
  const auto uidEnd = static_cast<size_t>(at - original.begin()) + uid.size();

  struct Case {
    const char* ending;
    Kind kind;
  };
  // The UID keeps its length; only its last characters change.
  for (const Case& c : {Case{"2.1", Kind::ExplicitLittleEndian}, Case{"2.2", Kind::ExplicitBigEndian},
                        Case{"1.2", Kind::ImplicitLittleEndian}, Case{"2.3", Kind::Unrecognised}}) {
    std::vector<uint8_t> bytes = original;
    std::copy(c.ending, c.ending + 3, bytes.begin() + static_cast<long>(uidEnd - 4));
    DicomReader reader;
    EXPECT_EQ(reader.DCMANA(bytes), c.kind) << c.ending;
  }
  std::vector<uint8_t> blankPadded = original;
  blankPadded[uidEnd - 1] = ' ';
  DicomReader reader;
  EXPECT_EQ(reader.DCMANA(blankPadded), Kind::Unrecognised);
}

// Builds small byte images element by element for the finders.
class ImageBuilder {
 public:
  explicit ImageBuilder(bool bigEndian = false) : bigEndian_(bigEndian) {}
  ImageBuilder& bytes(const std::string& text) {
    image_.insert(image_.end(), text.begin(), text.end());
    return *this;
  }
  ImageBuilder& fill(size_t count, uint8_t value = 0) {
    image_.insert(image_.end(), count, value);
    return *this;
  }
  ImageBuilder& number(uint64_t value, int size) {
    for (int i = 0; i < size; ++i) {
      const int shift = 8 * (bigEndian_ ? size - 1 - i : i);
      image_.push_back(static_cast<uint8_t>(value >> shift));
    }
    return *this;
  }
  ImageBuilder& tag(DicomTag tag) { return number(tag.group, 2).number(tag.element, 2); }
  ImageBuilder& real(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return number(bits, 8);
  }
  std::vector<uint8_t> build() const { return image_; }
  size_t size() const { return image_.size(); }

 private:
  bool bigEndian_;
  std::vector<uint8_t> image_;
};

constexpr DicomTag kKernelTag{0x0018, 0x1210};
constexpr DicomTag kCtdiTag{0x0018, 0x9345};
constexpr DicomTag kPixelTag{0x7FE0, 0x0010};

TEST(DicomElementFinders, TextValuesAndTheirLengthRules) {
  DicomReader reader;
  // Explicit: tag, VR, 16-bit length, value; padding kept.
  reader.setFileImage(ImageBuilder().fill(6).tag(kKernelTag).bytes("SH").number(6, 2).bytes("FC13H ").fill(40).build());
  EXPECT_EQ(reader.TAGCGET(kKernelTag, Kind::ExplicitLittleEndian), "FC13H ");
  EXPECT_EQ(reader.ParsePosition(), 6 + 8 + 6);

  // A length of 40000 (negative as 16 bits) and 0 read as empty, position behind the length field.
  for (uint64_t length : {40000u, 0u}) {
    reader.setFileImage(ImageBuilder().tag(kKernelTag).bytes("SH").number(length, 2).fill(60, 'x').build());
    reader.setParsePosition(0);
    EXPECT_EQ(reader.TAGCGET(kKernelTag, Kind::ExplicitLittleEndian), "") << length;
    EXPECT_EQ(reader.ParsePosition(), 8) << length;
  }

  // Implicit: 32-bit length, no VR.
  reader.setFileImage(ImageBuilder().tag(kKernelTag).number(4, 4).bytes("B30f").fill(40).build());
  reader.setParsePosition(0);
  EXPECT_EQ(reader.TAGCGET(kKernelTag, Kind::ImplicitLittleEndian), "B30f");
  EXPECT_EQ(reader.ParsePosition(), 12);

  // Big endian: tag and length byte-reversed as whole values.
  reader.setFileImage(ImageBuilder(true).tag(kKernelTag).bytes("SH").number(4, 2).bytes("SOFT").fill(40).build());
  reader.setParsePosition(0);
  EXPECT_EQ(reader.TAGCGET(kKernelTag, Kind::ExplicitBigEndian), "SOFT");
  EXPECT_EQ(reader.TAGCGET(kKernelTag, Kind::ExplicitLittleEndian), "");  // other key, not found
}

TEST(DicomElementFinders, TextScanStaysInTheFirstHalfAtEvenSteps) {
  DicomReader reader;
  // The tag at an odd position is never examined.
  reader.setFileImage(ImageBuilder().fill(1).tag(kKernelTag).bytes("SH").number(2, 2).bytes("AB").fill(100).build());
  EXPECT_EQ(reader.TAGCGET(kKernelTag, Kind::ExplicitLittleEndian), "");
  EXPECT_EQ(reader.ParsePosition(), 0);

  // Windows are examined while p + 2 < file length / 2.
  for (size_t before : {size_t{36}, size_t{38}}) {
    ImageBuilder builder;
    builder.fill(before).tag(kKernelTag).bytes("SH").number(2, 2).bytes("AB");
    const size_t length = 80;
    builder.fill(length - builder.size());
    reader.setFileImage(builder.build());
    reader.setParsePosition(0);
    const bool examined = before + 2 < length / 2;
    EXPECT_EQ(reader.TAGCGET(kKernelTag, Kind::ExplicitLittleEndian), examined ? "AB" : "") << before;
  }
}

TEST(DicomElementFinders, ElementsRunningPastTheEndAreAbsent) {
  enum Finder { Text, Number, Pixel };
  struct Case {
    const char* what;
    Finder finder;
    std::vector<uint8_t> element;
  };
  const std::vector<Case> cases = {
      {"text value cut", Text, ImageBuilder().tag(kKernelTag).bytes("SH").number(30, 2).bytes("0123456789").build()},
      {"text length cut", Text, ImageBuilder().tag(kKernelTag).bytes("SH").number(3, 1).build()},
      {"implicit text length cut", Text, ImageBuilder().tag(kKernelTag).number(4, 3).build()},
      {"number value cut", Number, ImageBuilder().tag(kCtdiTag).bytes("FD").number(8, 2).fill(5).build()},
      {"number length cut", Number, ImageBuilder().tag(kCtdiTag).bytes("FD").build()},
      {"pixel length cut", Pixel, ImageBuilder().tag(kPixelTag).bytes("OW").fill(2).number(7, 2).build()},
      {"pixel reserved cut", Pixel, ImageBuilder().tag(kPixelTag).bytes("OW").build()},
  };
  for (const Case& c : cases) {
    const Kind kind =
        std::string(c.what).rfind("implicit", 0) == 0 ? Kind::ImplicitLittleEndian : Kind::ExplicitLittleEndian;
    auto run = [&](const std::vector<uint8_t>& image) {
      DicomReader reader;
      reader.setFileImage(image);
      switch (c.finder) {
        case Text:
          reader.TAGCGET(kKernelTag, kind);
          break;
        case Number:
          reader.TAGVGET(kCtdiTag, kind);
          break;
        case Pixel:
          reader.TAGIMG(kPixelTag, kind);
          break;
      }
      return reader.ParsePosition();
    };
    EXPECT_EQ(run(c.element), 0) << c.what;
    // The same element made whole is found, so the case above was really examined.
    std::vector<uint8_t> whole = c.element;
    whole.resize(whole.size() + 64, 0);
    EXPECT_GT(run(whole), 0) << c.what;
  }
}

TEST(DicomElementFinders, BinaryValuesByTheirLength) {
  struct Case {
    const char* what;
    bool bigEndian;
    int length;
    uint64_t bits;
    float expected;
  };
  auto realBits = [](double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
  };
  const float most = static_cast<float>(std::numeric_limits<int32_t>::max());
  const std::vector<Case> cases = {
      {"16-bit signed", false, 2, 0xFE00, -512.0f},
      {"32-bit signed", false, 4, 0xFFFFFFFEu, -2.0f},
      {"32-bit big endian", true, 4, 1024, 1024.0f},
      {"8-byte float times 1000", false, 8, realBits(12.34567), 12346.0f},
      {"8-byte half to even", false, 8, realBits(2.0625), 2062.0f},
      {"8-byte big endian", true, 8, realBits(-7.5), -7500.0f},
      {"8-byte beyond 32 bits", false, 8, realBits(1e300), most},
      {"8-byte NaN", false, 8, realBits(std::nan("")), 0.0f},
      {"6 bytes", false, 6, 0x123456789ABCull, 0.0f},
  };
  for (const Case& c : cases) {
    const Kind kind = c.bigEndian ? Kind::ExplicitBigEndian : Kind::ExplicitLittleEndian;
    ImageBuilder builder(c.bigEndian);
    builder.tag(kCtdiTag).bytes("FD").number(static_cast<uint64_t>(c.length), 2).number(c.bits, c.length).fill(8);
    DicomReader reader;
    reader.setFileImage(builder.build());
    EXPECT_EQ(reader.TAGVGET(kCtdiTag, kind), c.expected) << c.what;
    // Numbers of 2, 4 or 8 bytes are consumed; other lengths leave the position behind the length field.
    const bool consumed = c.length == 2 || c.length == 4 || c.length == 8;
    EXPECT_EQ(reader.ParsePosition(), 8 + (consumed ? c.length : 0)) << c.what;
  }
}

TEST(DicomElementFinders, NumberAndPixelScansStopAfterTheirWindowCounts) {
  struct Case {
    int windowsBefore;
    bool number;  // TAGVGET when true, TAGIMG otherwise
    bool found;
  };
  for (const Case& c :
       {Case{32765, true, true}, Case{32766, true, false}, Case{32766, false, true}, Case{32767, false, false}}) {
    ImageBuilder builder;
    builder.fill(2 * static_cast<size_t>(c.windowsBefore));
    if (c.number) {
      builder.tag(kCtdiTag).bytes("US").number(2, 2).number(77, 2);
    } else {
      builder.tag(kPixelTag).bytes("OW").fill(2).number(524288, 4);
    }
    builder.fill(16);
    DicomReader reader;
    reader.setFileImage(builder.build());
    const double result = c.number ? reader.TAGVGET(kCtdiTag, Kind::ExplicitLittleEndian)
                                   : reader.TAGIMG(kPixelTag, Kind::ExplicitLittleEndian);
    EXPECT_EQ(result, c.found ? (c.number ? 77.0 : 524288.0) : 0.0) << c.windowsBefore << " " << c.number;
    const int64_t end = 2 * c.windowsBefore + (c.number ? 10 : 12);
    EXPECT_EQ(reader.ParsePosition(), c.found ? end : 0);
  }
}

// The tag scan jumps between occurrences of the key's first byte; a plain window-by-window
// scan is the reference it must agree with.
TEST(DicomElementFinders, TagScanAgreesWithWindowByWindowReference) {
  std::mt19937 random(7);
  const uint8_t alphabet[] = {0x00, 0x10, 0x7F, 0xE0, 0x18, 0x12};
  for (int round = 0; round < 3000; ++round) {
    const bool bigEndian = round % 3 == 2;
    const Kind kind = bigEndian ? Kind::ExplicitBigEndian
                                : (round % 3 == 1 ? Kind::ImplicitLittleEndian : Kind::ExplicitLittleEndian);
    std::vector<uint8_t> image(8 + random() % 120);
    for (uint8_t& byte : image) byte = alphabet[random() % sizeof alphabet];
    const int64_t start = static_cast<int64_t>(random() % (image.size() + 1));
    const uint8_t key[4] = {
        static_cast<uint8_t>(bigEndian ? 0x7F : 0xE0), static_cast<uint8_t>(bigEndian ? 0xE0 : 0x7F),
        static_cast<uint8_t>(bigEndian ? 0x00 : 0x10), static_cast<uint8_t>(bigEndian ? 0x10 : 0x00)};
    int64_t expected = start;
    for (int64_t p = start; p + 4 <= static_cast<int64_t>(image.size()); p += 2) {
      if (std::equal(key, key + 4, image.begin() + p)) {
        const int64_t lengthAt = p + 4 + (kind == Kind::ImplicitLittleEndian ? 0 : 4);
        if (lengthAt + 4 <= static_cast<int64_t>(image.size())) expected = lengthAt + 4;
        break;
      }
    }
    DicomReader reader;
    reader.setFileImage(image);
    reader.setParsePosition(start);
    reader.TAGIMG(kPixelTag, kind);
    ASSERT_EQ(reader.ParsePosition(), expected) << "round " << round;
  }
}

TEST(DicomElementFinders, ScanMovesForwardOnly) {
  // The kernel stored before the CTDIvol: once the CTDIvol is read, the kernel is not found.
  DicomReader reader;
  reader.setFileImage(ImageBuilder()
                          .tag(kKernelTag)
                          .bytes("SH")
                          .number(4, 2)
                          .bytes("B30f")
                          .tag(kCtdiTag)
                          .bytes("FD")
                          .number(8, 2)
                          .real(3.0)
                          .fill(200)
                          .build());
  EXPECT_EQ(reader.TAGVGET(kCtdiTag, Kind::ExplicitLittleEndian), 3000.0f);
  EXPECT_EQ(reader.TAGCGET(kKernelTag, Kind::ExplicitLittleEndian), "");
  reader.setParsePosition(0);
  EXPECT_EQ(reader.TAGCGET(kKernelTag, Kind::ExplicitLittleEndian), "B30f");
}

TEST(HeaderJson, EscapesPaddingQuotesAndHighBytes) {
  ParsedHeader header;
  header.filePath = "/data/a\"b.dcm";
  header.patientName = std::string("M\xfcLLER\0", 7);
  header.kernel = "B30f\\1";
  header.ctdiVol = 12.346f;
  header.dfov = std::numeric_limits<float>::infinity();
  header.kv = -5;
  const std::string json = headerJson(header, Kind::ExplicitBigEndian);
  EXPECT_NE(json.find("\"filePath\":\"/data/a\\\"b.dcm\",\"transferSyntaxKind\":2,"), std::string::npos) << json;
  EXPECT_NE(json.find("\"patientName\":\"M\xc3\xbcLLER\\u0000\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"kernel\":\"B30f\\\\1\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"ctdiVol\":12.346,"), std::string::npos) << json;
  EXPECT_NE(json.find("\"dfov\":null,"), std::string::npos) << json;
  EXPECT_NE(json.find("\"kv\":-5,"), std::string::npos) << json;
  EXPECT_EQ(json.front(), '{');
  EXPECT_EQ(json.back(), '}');
}

}  // namespace
}  // namespace kestrave::import
