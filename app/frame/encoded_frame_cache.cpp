/*
 * Decodes frames in-process and keeps them in a most-recently-used list, together with the one
 * file last opened. A load tries the list first, then the open file, and opens the path afresh
 * only when neither fits. Both are checked against a stamp taken at the start of each load, so a
 * changed size or modification time makes them stale.
 */
#include "frame/encoded_frame_cache.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "frame/encoded_dicom.h"

namespace kestrave::frame {

EncodedFrameCache::EncodedFrameCache() = default;
EncodedFrameCache::~EncodedFrameCache() = default;

EncodedFrameCache::FileStamp EncodedFrameCache::stampOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
  // Seconds are scaled to nanoseconds before the remainder is added: 2 s and 5 ns give 2000000005.
  return {static_cast<int64_t>(status.st_size),
          static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

bool EncodedFrameCache::load(const std::string& path, int frame, int side, int16_t* destination,
                             std::string& failure) {
  const FileStamp stamp = stampOf(path);
  if (stamp.size < 0) {
    failure = "cannot be opened";
    return false;
  }
  const size_t samples = static_cast<size_t>(side) * static_cast<size_t>(side);
  const auto cached = std::find_if(frames_.begin(), frames_.end(), [&](const Frame& item) {
    return item.path == path && item.frame == frame && item.stamp == stamp && item.samples.size() == samples;
  });
  if (cached != frames_.end()) {
    frames_.splice(frames_.begin(), frames_, cached);
    std::memcpy(destination, frames_.front().samples.data(), samples * sizeof(int16_t));
    return true;
  }

  if (!openFile_ || openPath_ != path || !(openStamp_ == stamp)) {
    // After a failed open this pointer stays null, so the next load tries again whatever path and
    // stamp were stored.
    openFile_.reset();
    EncodedDicom::OpenOutcome outcome = EncodedDicom::OpenOutcome::Unreadable;
    openFile_ = EncodedDicom::open(path, outcome);
    if (!openFile_) {
      failure = "cannot be read";
      return false;
    }
    openPath_ = path;
    openStamp_ = stamp;
  }
  const EncodedImageAttributes attributes = openFile_->attributes();
  // Checked before decoding because the buffer below is sized from the side asked for, not from
  // the file.
  if (attributes.rows != side || attributes.columns != side) {
    failure = "is no longer a " + std::to_string(side) + " x " + std::to_string(side) + " image";
    return false;
  }
  // Decoding into a separate buffer keeps a failure halfway from reaching the destination.
  Frame decoded{path, frame, stamp, std::vector<int16_t>(samples)};
  if (!openFile_->decodeFrame(frame, decoded.samples.data(), failure)) return false;
  std::memcpy(destination, decoded.samples.data(), samples * sizeof(int16_t));
  frames_.push_front(std::move(decoded));
  if (frames_.size() > kFramesKept) frames_.pop_back();
  return true;
}

}  // namespace kestrave::frame
