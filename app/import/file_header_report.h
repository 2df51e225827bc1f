#pragma once
// What `kestrave-cli header` prints for one file: the JSON object of the reader that took it,
// with the transfer syntax UID, which reader that was and, when neither did, why.

#include <string>

#include "frame/encoded_dicom_service.h"

namespace kestrave::import {

struct FileHeaderReport {
  std::string json;       // one line, without its newline
  bool accepted = false;  // one of the readers took the file
};

// Files the program's reader rejects are offered to GDCM through the service's worker.
FileHeaderReport reportFileHeader(frame::EncodedDicomService& service, const std::string& path);

}  // namespace kestrave::import
