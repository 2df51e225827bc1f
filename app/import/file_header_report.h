#pragma once
// What `kestrave-cli header` prints for one file: the JSON object of the reader that took it,
// with the transfer syntax UID, which reader that was and, when neither did, why.

#include <string>

namespace kestrave::import {

struct FileHeaderReport {
  std::string json;       // one line, without its newline
  bool accepted = false;  // one of the readers took the file
};

FileHeaderReport reportFileHeader(const std::string& path);

}  // namespace kestrave::import
