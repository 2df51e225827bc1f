/*
 * Runs a producer and a consumer around one mutex and one condition variable. The reading thread
 * takes an empty buffer from spare_, fills it outside the lock and queues it in ready_; take()
 * hands finished slices out in ascending order, and giveBack() returns buffers to spare_.
 * requestsDone_ tells take() whether an entry can still arrive. After a null from take() the
 * caller has to load the slice itself.
 */
#include "volume/slice_read_ahead.h"

#include <new>
#include <system_error>
#include <utility>

#include "frame/slice_loader.h"

namespace kestrave::volume {

SliceReadAhead::SliceReadAhead(std::vector<Request> requests, std::string scratchFilePath, int depth)
    : requests_(std::move(requests)), scratchFilePath_(std::move(scratchFilePath)) {
  // No thread is started for an empty list, and take() then returns null at once because 0 >= 0.
  if (requests_.empty()) return;
  for (int i = 0; i < depth; ++i) spare_.push_back(std::make_unique<frame::SliceBuffer>());
  try {
    reader_ = std::thread([this] { readAll(); });
  } catch (const std::system_error&) {
    // No thread: every slice is loaded by the caller.
    requestsDone_ = requests_.size();
  }
}

SliceReadAhead::~SliceReadAhead() {
  {
    // Set under the lock so that the reader cannot miss the wake-up between testing its condition
    // and going to sleep.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (reader_.joinable()) reader_.join();
}

void SliceReadAhead::readAll() {
  for (const Request& request : requests_) {
    std::unique_ptr<frame::SliceBuffer> buffer;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return stopping_ || !spare_.empty(); });
      if (stopping_) return;
      buffer = std::move(spare_.back());
      spare_.pop_back();
    }
    const bool complete = frame::readStoredSlice(request.entry, scratchFilePath_, buffer->data());
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ready_.push_back({request.index, complete, std::move(buffer)});
      ++requestsDone_;
    }
    changed_.notify_all();
  }
}

std::unique_ptr<frame::SliceBuffer> SliceReadAhead::take(int index) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    bool recycled = false;
    // With 5, 6 and 7 ready, take(7) drops 5 and 6 and frees their buffers for the reader.
    while (!ready_.empty() && ready_.front().index < index) {
      spare_.push_back(std::move(ready_.front().pixels));
      ready_.pop_front();
      recycled = true;
    }
    if (recycled) changed_.notify_all();
    if (!ready_.empty()) {
      if (ready_.front().index != index) return nullptr;  // never requested
      ReadSlice slice = std::move(ready_.front());
      ready_.pop_front();
      if (slice.complete) return std::move(slice.pixels);
      spare_.push_back(std::move(slice.pixels));
      changed_.notify_all();
      return nullptr;
    }
    // Nothing read yet: wait only when the entry is still to come, and never for a buffer the caller keeps.
    if (requestsDone_ >= requests_.size() || requests_[requestsDone_].index > index) return nullptr;
    // The caller may hold all the buffers; without a new one both threads would wait for each
    // other.
    if (spare_.empty()) {
      try {
        spare_.push_back(std::make_unique<frame::SliceBuffer>());
      } catch (const std::bad_alloc&) {
        return nullptr;
      }
      changed_.notify_all();
    }
    changed_.wait(lock);
  }
}

void SliceReadAhead::giveBack(std::unique_ptr<frame::SliceBuffer> buffer) {
  if (!buffer) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    spare_.push_back(std::move(buffer));
  }
  changed_.notify_all();
}

}  // namespace kestrave::volume
