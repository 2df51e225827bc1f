#pragma once
// A file's size and modification time: what tells that a file read before is still the same.

#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace kestrave::frame {

struct FileStamp {
  int64_t size = -1;  // -1: not an ordinary file that can be examined
  int64_t modified = 0;  // nanoseconds
  bool operator==(const FileStamp& other) const { return size == other.size && modified == other.modified; }
  bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

inline FileStamp fileStampOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
  return {static_cast<int64_t>(status.st_size),
          static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

}  // namespace kestrave::frame
