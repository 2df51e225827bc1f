#pragma once
// Small owners used by commands that let events run or hold files open: a flag raised for
// the life of a scope, and a file descriptor closed when it goes out of scope.

#include <unistd.h>

namespace kestrave::frame {

// Raises the flag for as long as the scope lasts, however the scope is left.
class RunningFlag {
 public:
  explicit RunningFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~RunningFlag() { flag_ = false; }
  RunningFlag(const RunningFlag&) = delete;
  RunningFlag& operator=(const RunningFlag&) = delete;

 private:
  bool& flag_;
};

// Owns a POSIX file descriptor (negative: none).
class FileDescriptor {
 public:
  explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
  ~FileDescriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return descriptor_; }

  // Closes now and tells whether the close succeeded (a delayed write error shows here).
  bool close() {
    const int descriptor = descriptor_;
    descriptor_ = -1;
    return ::close(descriptor) == 0;
  }

 private:
  int descriptor_;
};

}  // namespace kestrave::frame
