#pragma once
// Reading a file the program's own reader rejected through GDCM: whether the catalogue can take
// it, and the header values of each of its frames, taken from the same elements as the own
// reader takes them.

#include <string>
#include <vector>

#include "frame/encoded_dicom_service.h"
#include "import/parsed_header.h"
#include "import/skipped_files.h"

namespace kestrave::import {

struct EncodedFileHeaders {
  bool accepted = false;
  SkipReason reason = SkipReason::Unreadable;  // when not accepted
  std::string detail;                          // why, in a few words, when not accepted
  std::string transferSyntaxUid;
  int frames = 0;                    // frames in the file
  std::vector<ParsedHeader> headers;  // one per frame read (at most the catalogue's capacity)
};

// Accepted: a monochrome image of 16 bits allocated, a square matrix of 512, 768 or 1024, in a
// syntax read through GDCM, each frame's compressed stream whole. Read by the decoding worker;
// a file the worker stops on is unreadable.
EncodedFileHeaders readEncodedHeaders(frame::EncodedDicomService& service, const std::string& path);

// The same, read in this process (the worker's side).
EncodedFileHeaders readEncodedHeadersInProcess(const std::string& path);

// The verdict as the worker sends it, and back.
std::string packHeaders(const EncodedFileHeaders& headers);
bool unpackHeaders(const std::string& message, EncodedFileHeaders& headers);

}  // namespace kestrave::import
