/*
 * Builds the report for one file in up to two attempts: the in-process reader first, then GDCM
 * through the service, which is tried only when the syntax stayed unrecognised although the file
 * could be read. Every way out ends in headerJson, so a rejected file still yields a JSON line
 * with its reason.
 */
#include "import/file_header_report.h"

#include "import/dicom_reader.h"
#include "import/encoded_import.h"
#include "import/header_json.h"

namespace kestrave::import {

FileHeaderReport reportFileHeader(frame::EncodedDicomService& service, const std::string& path) {
  FileHeaderReport result;
  // A fresh reader per file, so a rejected file never shows the values of the one before.
  DicomReader reader;
  reader.header().filePath = path;
  const TransferSyntaxKind kind = reader.DCMANA();
  HeaderReport report;
  if (kind != TransferSyntaxKind::Unrecognised) {
    result.accepted = true;
    result.json = headerJson(reader.header(), kind, report);
    return result;
  }
  if (reader.fileUnreadable()) {
    report.reader = "none";
    report.rejection = skipReasonText(SkipReason::Unreadable);
    report.frames = 0;
    result.json = headerJson(reader.header(), kind, report);
    return result;
  }
  const EncodedFileHeaders encoded = readEncodedHeaders(service, path);
  // An accepted result must hold at least one header, because front() on an empty vector is
  // undefined. On rejection the line shows whatever the own reader left in its header.
  ParsedHeader header = encoded.accepted ? encoded.headers.front() : reader.header();
  header.filePath = path;
  if (header.transferSyntaxUid.empty()) header.transferSyntaxUid = encoded.transferSyntaxUid;
  if (encoded.accepted) {
    result.accepted = true;
    report.reader = "gdcm";
    report.frames = encoded.frames;
    if (encoded.frames > 1) {
      for (const ParsedHeader& frame : encoded.headers) report.framePositions.push_back(frame.slicePosition);
    }
  } else {
    report.reader = "none";
    report.frames = 0;
    report.rejection = skipReasonText(encoded.reason);
    if (!encoded.detail.empty()) report.rejection += " (" + encoded.detail + ")";
  }
  result.json = headerJson(header, kind, report);
  return result;
}

}  // namespace kestrave::import
