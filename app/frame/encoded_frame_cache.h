#pragma once
// Decoded frames of encoded DICOM files, kept for scrolling back and forth through a series:
// the catalogue names a file and a frame, and pixels are decoded only when a slice is shown
// or used.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace kestrave::frame {

class EncodedDicom;

class EncodedFrameCache {
 public:
  // Frames kept: a few steps either way of a 512 x 512 series (8 MiB).
  static constexpr size_t kFramesKept = 16;

  EncodedFrameCache();
  ~EncodedFrameCache();
  EncodedFrameCache(const EncodedFrameCache&) = delete;
  EncodedFrameCache& operator=(const EncodedFrameCache&) = delete;

  // Frame `frame` of the file as side x side stored values. False with the reason when the file
  // cannot be read, is not that size, or its stream does not decode; the destination is then
  // untouched. A file changed on disk since it was cached is read again.
  bool load(const std::string& path, int frame, int side, int16_t* destination, std::string& failure);

 private:
  struct FileStamp {
    int64_t size = -1;
    int64_t modified = 0;  // nanoseconds
    bool operator==(const FileStamp& other) const { return size == other.size && modified == other.modified; }
  };
  struct Frame {
    std::string path;
    int frame = 0;
    FileStamp stamp;
    std::vector<int16_t> samples;
  };
  static FileStamp stampOf(const std::string& path);

  std::list<Frame> frames_;  // most recently used first
  // The file last opened, kept while its frames are read one after another.
  std::string openPath_;
  FileStamp openStamp_;
  std::unique_ptr<EncodedDicom> openFile_;
};

}  // namespace kestrave::frame
