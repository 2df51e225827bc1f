#pragma once
// One parsed file as a single-line JSON object, for the command-line companion.

#include <string>

#include "import/parsed_header.h"

namespace kestrave::import {

// Texts are taken byte by byte as Latin-1 and written as UTF-8 with JSON escapes, so padding
// (blanks, NULs) stays visible; non-finite numbers are written as null.
std::string headerJson(const ParsedHeader& header, TransferSyntaxKind kind);

}  // namespace kestrave::import
