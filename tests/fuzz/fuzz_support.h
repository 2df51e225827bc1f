#pragma once
// Helpers shared by the libFuzzer targets: a failed expectation aborts with its text (the
// sanitizers then print the stack), and a private scratch folder holds the files a loader reads.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#define FUZZ_REQUIRE(condition)                                                               \
  do {                                                                                        \
    if (!(condition)) {                                                                       \
      std::fprintf(stderr, "expectation failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                                           \
    }                                                                                         \
  } while (false)

namespace kestrave::fuzzing {

// A folder of this process, in memory where the machine offers one, removed at exit.
class ScratchFolder {
 public:
  static ScratchFolder& instance() {
    static ScratchFolder folder;
    return folder;
  }

  // The folder followed by "/".
  const std::string& prefix() const { return prefix_; }
  std::string path(const std::string& name) const { return prefix_ + name; }

  // Removes every file in the folder.
  void empty() const {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
      std::filesystem::remove_all(entry.path(), error);
    }
  }

  ~ScratchFolder() {
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
  }

 private:
  ScratchFolder() {
    std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path().string();
    std::string pattern = base + "/kestrave-fuzz-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) std::abort();
    folder_ = buffer.data();
    prefix_ = folder_ + "/";
  }

  std::string folder_;
  std::string prefix_;
};

// Writes a file of `length` bytes: `bytes` from byte `at` on (as far as they fit), zeros
// elsewhere. The zeros are a hole, so large files cost nothing to write.
inline void writeSparseFile(const std::string& path, uint64_t length, uint64_t at, const std::vector<uint8_t>& bytes) {
  int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (descriptor < 0) std::abort();
  if (::ftruncate(descriptor, static_cast<off_t>(length)) != 0) std::abort();
  if (at < length && !bytes.empty()) {
    size_t count = static_cast<size_t>(std::min<uint64_t>(bytes.size(), length - at));
    if (::pwrite(descriptor, bytes.data(), count, static_cast<off_t>(at)) != static_cast<ssize_t>(count)) std::abort();
  }
  ::close(descriptor);
}

inline void writeFile(const std::string& path, const uint8_t* data, size_t size) {
  writeSparseFile(path, size, 0, std::vector<uint8_t>(data, data + size));
}

// The byte of a sparse file at `position`.
inline uint8_t byteOfSparseFile(uint64_t position, uint64_t at, const std::vector<uint8_t>& bytes) {
  if (position < at || position - at >= bytes.size()) return 0;
  return bytes[static_cast<size_t>(position - at)];
}

}  // namespace kestrave::fuzzing
