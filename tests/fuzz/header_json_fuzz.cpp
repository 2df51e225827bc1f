// libFuzzer target for the JSON writer of `kestrave-cli header`: the reader's output for the
// input taken as a file (and as the head of a file of the smallest accepted size), and a
// header whose every field comes straight from the input (texts of any bytes, any float bit
// pattern). The output must be one strict JSON object (checked by the validator below, not
// by the writer's own rules) whose texts decode back to the bytes read, one code point per
// byte, and whose numbers read back as the values written.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "import/dicom_reader.h"
#include "import/header_json.h"

using kestrave::import::DicomReader;
using kestrave::import::ParsedHeader;
using kestrave::import::TransferSyntaxKind;

namespace {

// A strict reader of one JSON text (RFC 8259): UTF-8 throughout, no control characters in
// strings, only the defined escapes, surrogates only in pairs, numbers in the JSON grammar.
class JsonValidator {
 public:
  struct Value {
    bool isString = false;
    std::u32string text;  // decoded code points of a string
    std::string number;   // the literal of a number, "null", "true" or "false"
  };

  explicit JsonValidator(const std::string& json) : json_(json) {}

  // Parses the whole text as one object of scalar members; false on any departure.
  bool parseObject(std::map<std::string, Value>& members) {
    skipBlanks();
    if (!take('{')) return false;
    skipBlanks();
    if (take('}')) return finish();
    do {
      skipBlanks();
      std::u32string name;
      if (!parseString(name)) return false;
      skipBlanks();
      if (!take(':')) return false;
      skipBlanks();
      Value value;
      if (peek() == '"') {
        value.isString = true;
        if (!parseString(value.text)) return false;
      } else if (!parseLiteral(value.number)) {
        return false;
      }
      std::string key(name.begin(), name.end());
      if (members.count(key) != 0) return false;  // a repeated name is legal JSON but a writer fault
      members[key] = value;
      skipBlanks();
    } while (take(','));
    if (!take('}')) return false;
    return finish();
  }

 private:
  int peek() const { return at_ < json_.size() ? static_cast<unsigned char>(json_[at_]) : -1; }
  bool take(char c) {
    if (peek() != static_cast<unsigned char>(c)) return false;
    ++at_;
    return true;
  }
  void skipBlanks() {
    while (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r') ++at_;
  }
  bool finish() {
    skipBlanks();
    return at_ == json_.size();
  }

  bool hex4(uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
      int c = peek();
      int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (digit < 0) return false;
      value = value * 16 + static_cast<uint32_t>(digit);
      ++at_;
    }
    return true;
  }

  // One UTF-8 sequence, shortest form, no surrogates, at most U+10FFFF.
  bool utf8(uint32_t& point) {
    const int lead = peek();
    int extra = 0;
    uint32_t minimum = 0;
    if (lead < 0x80) {
      point = static_cast<uint32_t>(lead);
    } else if ((lead & 0xE0) == 0xC0) {
      point = lead & 0x1F, extra = 1, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      point = lead & 0x0F, extra = 2, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      point = lead & 0x07, extra = 3, minimum = 0x10000;
    } else {
      return false;
    }
    ++at_;
    for (int i = 0; i < extra; ++i) {
      int c = peek();
      if (c < 0 || (c & 0xC0) != 0x80) return false;
      point = (point << 6) | static_cast<uint32_t>(c & 0x3F);
      ++at_;
    }
    return point >= minimum && point <= 0x10FFFF && !(point >= 0xD800 && point <= 0xDFFF);
  }

  bool parseString(std::u32string& text) {
    if (!take('"')) return false;
    for (;;) {
      const int c = peek();
      if (c < 0 || c < 0x20) return false;
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c != '\\') {
        uint32_t point = 0;
        if (!utf8(point)) return false;
        text += static_cast<char32_t>(point);
        continue;
      }
      ++at_;
      const int escape = peek();
      ++at_;
      switch (escape) {
        case '"': text += U'"'; break;
        case '\\': text += U'\\'; break;
        case '/': text += U'/'; break;
        case 'b': text += U'\b'; break;
        case 'f': text += U'\f'; break;
        case 'n': text += U'\n'; break;
        case 'r': text += U'\r'; break;
        case 't': text += U'\t'; break;
        case 'u': {
          uint32_t unit = 0;
          if (!hex4(unit)) return false;
          if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
          if (unit >= 0xD800 && unit <= 0xDBFF) {
            uint32_t low = 0;
            if (!take('\\') || !take('u') || !hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
          }
          text += static_cast<char32_t>(unit);
          break;
        }
        default:
          return false;
      }
    }
  }

  // A number in the JSON grammar, or true, false, null.
  bool parseLiteral(std::string& literal) {
    for (const char* word : {"true", "false", "null"}) {
      if (json_.compare(at_, std::strlen(word), word) == 0) {
        literal = word;
        at_ += std::strlen(word);
        return true;
      }
    }
    const size_t begin = at_;
    take('-');
    if (take('0')) {
    } else if (peek() >= '1' && peek() <= '9') {
      while (peek() >= '0' && peek() <= '9') ++at_;
    } else {
      return false;
    }
    if (take('.')) {
      if (!(peek() >= '0' && peek() <= '9')) return false;
      while (peek() >= '0' && peek() <= '9') ++at_;
    }
    if (take('e') || take('E')) {
      if (!take('+')) take('-');
      if (!(peek() >= '0' && peek() <= '9')) return false;
      while (peek() >= '0' && peek() <= '9') ++at_;
    }
    literal = json_.substr(begin, at_ - begin);
    return true;
  }

  const std::string& json_;
  size_t at_ = 0;
};

// Every byte of the text is one code point of the same value.
bool decodesTo(const JsonValidator::Value& value, const std::string& bytes) {
  if (!value.isString || value.text.size() != bytes.size()) return false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (value.text[i] != static_cast<unsigned char>(bytes[i])) return false;
  }
  return true;
}

bool readsBackAs(const JsonValidator::Value& value, float expected) {
  if (!std::isfinite(expected)) return value.number == "null";
  if (value.isString || value.number == "null") return false;
  const float read = std::strtof(value.number.c_str(), nullptr);
  return read == expected && std::signbit(read) == std::signbit(expected);
}

bool readsBackAs(const JsonValidator::Value& value, long expected) {
  if (value.isString || value.number.find_first_of(".eE") != std::string::npos) return false;
  return std::strtol(value.number.c_str(), nullptr, 10) == expected;
}

void checkJson(const ParsedHeader& header, TransferSyntaxKind kind) {
  const std::string json = kestrave::import::headerJson(header, kind);
  std::map<std::string, JsonValidator::Value> members;
  if (!JsonValidator(json).parseObject(members)) {
    std::fprintf(stderr, "not valid JSON: %s\n", json.c_str());
    std::abort();
  }
  FUZZ_REQUIRE(json.find('\n') == std::string::npos);  // one object per line
  FUZZ_REQUIRE(members.size() == 19);
  FUZZ_REQUIRE(decodesTo(members["filePath"], header.filePath));
  FUZZ_REQUIRE(decodesTo(members["patientName"], header.patientName));
  FUZZ_REQUIRE(decodesTo(members["kernel"], header.kernel));
  FUZZ_REQUIRE(readsBackAs(members["transferSyntaxKind"], static_cast<long>(kind)));
  FUZZ_REQUIRE(readsBackAs(members["sliceThickness"], header.sliceThickness));
  FUZZ_REQUIRE(readsBackAs(members["kv"], static_cast<long>(header.kv)));
  FUZZ_REQUIRE(readsBackAs(members["dfov"], header.dfov));
  FUZZ_REQUIRE(readsBackAs(members["exposureTime"], header.exposureTime));
  FUZZ_REQUIRE(readsBackAs(members["tubeCurrent"], header.tubeCurrent));
  FUZZ_REQUIRE(readsBackAs(members["exposure"], static_cast<long>(header.exposure)));
  FUZZ_REQUIRE(readsBackAs(members["ctdiVol"], header.ctdiVol));
  FUZZ_REQUIRE(readsBackAs(members["seriesNumber"], static_cast<long>(header.seriesNumber)));
  FUZZ_REQUIRE(readsBackAs(members["slicePosition"], header.slicePosition));
  FUZZ_REQUIRE(readsBackAs(members["rows"], static_cast<long>(header.rows)));
  FUZZ_REQUIRE(readsBackAs(members["columns"], static_cast<long>(header.columns)));
  FUZZ_REQUIRE(readsBackAs(members["pixelSpacing"], header.pixelSpacing));
  FUZZ_REQUIRE(readsBackAs(members["rescaleIntercept"], static_cast<long>(header.rescaleIntercept)));
  FUZZ_REQUIRE(readsBackAs(members["pixelDataOffset"], static_cast<long>(header.pixelDataOffset)));
  FUZZ_REQUIRE(readsBackAs(members["pixelDataLength"], static_cast<long>(header.pixelDataLength)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The reader over the input as a file head: padded to the smallest accepted size, so every
  // element is read when the syntax is recognised.
  static std::vector<uint8_t> padded;
  padded.assign(std::max(size, static_cast<size_t>(DicomReader::kMinimumFileLength)), 0);
  std::copy(data, data + size, padded.begin());
  DicomReader reader;
  reader.header().filePath = std::string(reinterpret_cast<const char*>(data), std::min<size_t>(size, 24));
  reader.DCMANA(std::move(padded));
  checkJson(reader.header(), reader.kind());
  padded = reader.takeFileImage();

  // A header of arbitrary values.
  FuzzedDataProvider input(data, size);
  ParsedHeader header;
  header.filePath = input.ConsumeRandomLengthString(64);
  header.patientName = input.ConsumeRandomLengthString(64);
  header.kernel = input.ConsumeRandomLengthString(32);
  for (float* field : {&header.sliceThickness, &header.dfov, &header.exposureTime, &header.tubeCurrent, &header.ctdiVol,
                       &header.slicePosition, &header.pixelSpacing}) {
    const uint32_t bits = input.ConsumeIntegral<uint32_t>();
    std::memcpy(field, &bits, sizeof bits);
  }
  header.kv = input.ConsumeIntegral<int16_t>();
  header.exposure = input.ConsumeIntegral<int16_t>();
  header.seriesNumber = input.ConsumeIntegral<int32_t>();
  header.rows = input.ConsumeIntegral<int16_t>();
  header.columns = input.ConsumeIntegral<int16_t>();
  header.rescaleIntercept = input.ConsumeIntegral<int16_t>();
  header.pixelDataOffset = input.ConsumeIntegral<int32_t>();
  header.pixelDataLength = input.ConsumeIntegral<int32_t>();
  checkJson(header, static_cast<TransferSyntaxKind>(input.ConsumeIntegralInRange<int16_t>(0, 3)));
  return 0;
}
