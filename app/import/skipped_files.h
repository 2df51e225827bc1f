#pragma once
// Files an import passed over, by reason, so the operator learns how many and why once the
// import has ended.

#include <array>
#include <string>
#include <vector>

namespace kestrave::import {

enum class SkipReason {
  NotDicom,            // no DICOM data set
  NotCtImage,          // no image, or one the catalogue cannot take (colour, 8 bits, odd matrix)
  UnreadableEncoding,  // a transfer syntax not read here, or a damaged compressed stream
  Unreadable,          // could not be opened or read, or cut short
};
constexpr int kSkipReasonCount = 4;

// The reason as the operator reads it: "not DICOM", "not a CT image", ...
const char* skipReasonText(SkipReason reason);

class SkippedFiles {
 public:
  void add(SkipReason reason, const std::string& name);
  int total() const;
  int count(SkipReason reason) const;
  const std::vector<std::string>& names(SkipReason reason) const;

  // One line for the operator, "" when nothing was passed over, e.g.
  // "2 files passed over: 1 not DICOM (notes.txt), 1 not a CT image (DICOMDIR)".
  std::string summary() const;

 private:
  std::array<std::vector<std::string>, kSkipReasonCount> names_;
};

}  // namespace kestrave::import
