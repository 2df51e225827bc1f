/*
 * Writes a parsed header as one JSON object by appending to a single string, field after field in
 * a fixed order. Both public overloads go through writeHeaderJson and differ only in whether the
 * report's fields follow the path. The field template chooses the text or number writer from the
 * value's type at compile time.
 */
#include "import/header_json.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <type_traits>

namespace kestrave::import {
namespace {

void appendText(std::string& out, const std::string& text) {
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else if (byte < 0x80) {
      out += c;
    } else {
      // Latin-1 from 0x80 up takes two bytes in UTF-8: the top two bits go into the first and the
      // low six into the second, so 0xE9 becomes 0xC3 0xA9.
      out += static_cast<char>(0xC0 | (byte >> 6));
      out += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  out += '"';
}

void appendNumber(std::string& out, float value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char digits[32];
  // Gives the shortest text that reads back as the same float, with a point in any locale: 0.1f
  // becomes 0.1. The buffer holds any finite float, so the error code is not needed.
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

void appendNumber(std::string& out, long value) {
  out += std::to_string(value);
}

template <typename Value>
void field(std::string& out, const char* name, const Value& value) {
  // A length above 1 means something already follows the opening brace, so the first field gets no
  // comma.
  if (out.size() > 1) out += ',';
  out += '"';
  // Names are not escaped, so they must be free of quotes and backslashes.
  out += name;
  out += "\":";
  if constexpr (std::is_same_v<Value, std::string>) {
    appendText(out, value);
  } else if constexpr (std::is_floating_point_v<Value>) {
    appendNumber(out, value);
  } else {
    appendNumber(out, static_cast<long>(value));
  }
}

std::string writeHeaderJson(const ParsedHeader& header, TransferSyntaxKind kind, const HeaderReport& report,
                            bool withReport) {
  std::string out = "{";
  field(out, "filePath", header.filePath);
  if (withReport) {
    field(out, "transferSyntaxUid", header.transferSyntaxUid);
    field(out, "reader", report.reader);
    if (!report.rejection.empty()) field(out, "rejection", report.rejection);
    field(out, "frames", report.frames);
    if (!report.framePositions.empty()) {
      // field writes single values only, so the array is put together by hand, including the comma
      // before its name.
      out += ",\"framePositions\":[";
      for (size_t i = 0; i < report.framePositions.size(); ++i) {
        if (i > 0) out += ',';
        appendNumber(out, report.framePositions[i]);
      }
      out += ']';
    }
  }
  field(out, "transferSyntaxKind", static_cast<int>(kind));
  field(out, "patientName", header.patientName);
  field(out, "sliceThickness", header.sliceThickness);
  field(out, "kv", header.kv);
  field(out, "dfov", header.dfov);
  field(out, "exposureTime", header.exposureTime);
  field(out, "tubeCurrent", header.tubeCurrent);
  field(out, "exposure", header.exposure);
  field(out, "kernel", header.kernel);
  field(out, "ctdiVol", header.ctdiVol);
  field(out, "seriesNumber", header.seriesNumber);
  field(out, "slicePosition", header.slicePosition);
  field(out, "rows", header.rows);
  field(out, "columns", header.columns);
  field(out, "pixelSpacing", header.pixelSpacing);
  field(out, "rescaleIntercept", header.rescaleIntercept);
  field(out, "pixelDataOffset", header.pixelDataOffset);
  field(out, "pixelDataLength", header.pixelDataLength);
  out += '}';
  return out;
}

}  // namespace

std::string headerJson(const ParsedHeader& header, TransferSyntaxKind kind) {
  return writeHeaderJson(header, kind, HeaderReport{}, false);
}

std::string headerJson(const ParsedHeader& header, TransferSyntaxKind kind, const HeaderReport& report) {
  return writeHeaderJson(header, kind, report, true);
}

}  // namespace kestrave::import
