/*
 * Splits paths at their last separator and lists the files of a folder by pattern. The pieces join
 * by plain concatenation: a folder prefix is either empty or ends in its separator, so prefix plus
 * listed name is a path.
 */
#include "import/folder_listing.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace kestrave::import {
namespace {

bool isSeparator(char c) {
  return c == '/' || c == '\\';
}

bool matchesPattern(const std::string& name, const std::string& pattern) {
  if (pattern == "*.*" || pattern == "*") return true;
  if (pattern.size() < 2 || pattern.compare(0, 2, "*.") != 0) return name == pattern;
  const std::string extension = pattern.substr(1);
  if (name.size() < extension.size()) return false;
  // The dot is part of the comparison: "*.dcm" takes "A.DCM" but not "xdcm". The length test above
  // keeps the start of the tail inside the name.
  return std::equal(extension.begin(), extension.end(), name.end() - static_cast<long>(extension.size()),
                    [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                    });
}

}  // namespace

std::string fileNameOf(const std::string& path) {
  const auto at = std::find_if(path.rbegin(), path.rend(), isSeparator);
  // base() points one past the separator found, so "a/b.dcm" gives "b.dcm" here and "a/" in
  // folderOf. Without a separator the whole path is the name.
  return std::string(at.base(), path.end());
}

std::string folderOf(const std::string& path) {
  const auto at = std::find_if(path.rbegin(), path.rend(), isSeparator);
  return std::string(path.begin(), at.base());
}

std::string importFolderPrefix(const std::string& typed) {
  std::string folder = typed;
  std::replace(folder.begin(), folder.end(), '\\', '/');
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::vector<std::string> listFolder(const std::string& folderPrefix, const std::string& pattern) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code error;
  fs::directory_iterator entries(folderPrefix.empty() ? fs::path(".") : fs::path(folderPrefix), error);
  // Stepping with an error code: a folder changing under the listing ends it instead of
  // throwing.
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    const fs::directory_entry& entry = *entries;
    std::error_code typeError;
    // A failed type query gives false and passes over this entry alone; its error is kept apart
    // because the loop ends on the other one.
    if (!entry.is_regular_file(typeError)) continue;
    std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.' || !matchesPattern(name, pattern)) continue;
    names.push_back(std::move(name));
  }
  // The listing order of the file system is arbitrary here; by name it is the same every time.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kestrave::import
