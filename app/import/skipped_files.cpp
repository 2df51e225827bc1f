/*
 * Collects the names of files an import passed over and words them for the operator. Each name
 * goes into the list for its reason, with the enum value as the array index, so kSkipReasonCount
 * has to grow with the enum. Counts are taken from the lists on request and cannot drift from the
 * names.
 */
#include "import/skipped_files.h"

namespace kestrave::import {
namespace {

// Names listed per reason in the summary; the rest are counted only.
constexpr size_t kNamesShown = 3;

}  // namespace

const char* skipReasonText(SkipReason reason) {
  switch (reason) {
    case SkipReason::NotDicom:
      return "not DICOM";
    case SkipReason::NotCtImage:
      return "not a CT image";
    case SkipReason::UnreadableEncoding:
      return "an encoding that cannot be read";
    case SkipReason::Unreadable:
      return "unreadable";
  }
  // Reached only by a value outside the enum.
  return "unreadable";
}

void SkippedFiles::add(SkipReason reason, const std::string& name) {
  names_[static_cast<size_t>(reason)].push_back(name);
}

int SkippedFiles::count(SkipReason reason) const {
  return static_cast<int>(names_[static_cast<size_t>(reason)].size());
}

const std::vector<std::string>& SkippedFiles::names(SkipReason reason) const {
  return names_[static_cast<size_t>(reason)];
}

int SkippedFiles::total() const {
  int sum = 0;
  for (const auto& listed : names_) sum += static_cast<int>(listed.size());
  return sum;
}

std::string SkippedFiles::summary() const {
  const int all = total();
  if (all == 0) return std::string();
  std::string text = std::to_string(all) + (all == 1 ? " file" : " files") + " passed over:";
  const char* separator = " ";
  // Walks the reasons in enum order, which is therefore their order in the text.
  for (int r = 0; r < kSkipReasonCount; ++r) {
    const std::vector<std::string>& listed = names_[static_cast<size_t>(r)];
    if (listed.empty()) continue;
    text += separator;
    text += std::to_string(listed.size()) + " " + skipReasonText(static_cast<SkipReason>(r)) + " (";
    for (size_t i = 0; i < listed.size() && i < kNamesShown; ++i) {
      if (i > 0) text += ", ";
      text += listed[i];
    }
    // Five names give "5 not DICOM (a, b, c, ...)", while exactly three are listed without the
    // dots.
    if (listed.size() > kNamesShown) text += ", ...";
    text += ")";
    separator = ", ";
  }
  return text;
}

}  // namespace kestrave::import
