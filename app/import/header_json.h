#pragma once
// One parsed file as a single-line JSON object, for the command-line companion.

#include <string>
#include <vector>

#include "import/parsed_header.h"

namespace kestrave::import {

// Texts are taken byte by byte as Latin-1 and written as UTF-8 with JSON escapes, so padding
// (blanks, NULs) stays visible; non-finite numbers are written as null.
std::string headerJson(const ParsedHeader& header, TransferSyntaxKind kind);

// Which reader took the file, and why none did.
struct HeaderReport {
  std::string reader = "own";  // "own", "gdcm" or "none"
  std::string rejection;       // "" when a reader took the file
  int frames = 1;
  std::vector<float> framePositions;  // every frame's slice position, for a multi-frame file
};

// The same object with the transfer syntax UID and the report after the file's path.
std::string headerJson(const ParsedHeader& header, TransferSyntaxKind kind, const HeaderReport& report);

}  // namespace kestrave::import
