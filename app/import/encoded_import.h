#pragma once
// Reading a file the program's own reader rejected through GDCM: whether the catalogue can take
// it, and the header values of each of its frames, taken from the same elements as the own
// reader takes them.

#include <string>
#include <vector>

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
// syntax read through GDCM, each frame's compressed stream whole.
EncodedFileHeaders readEncodedHeaders(const std::string& path);

}  // namespace kestrave::import
