#pragma once
// The slices an assembly will need, read from their files on a thread of its own a few slices ahead of the
// planes being made, so that reading and interpolating overlap. Only entries stored as they are (see
// frame::readStoredSlice) are read ahead; the caller loads any other entry itself.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frame/catalogue.h"
#include "frame/program_state.h"

namespace kestrave::volume {

class SliceReadAhead {
 public:
  struct Request {
    int index = 0;                // catalogue entry
    frame::CatalogueEntry entry;  // a copy: the reading thread never looks at the program state
  };

  // Reads the requests in order (ascending entries), some `depth` slices ahead of those taken. When the
  // thread cannot be started nothing is read ahead.
  SliceReadAhead(std::vector<Request> requests, std::string scratchFilePath, int depth = 4);
  ~SliceReadAhead();  // stops reading and joins the thread
  SliceReadAhead(const SliceReadAhead&) = delete;
  SliceReadAhead& operator=(const SliceReadAhead&) = delete;

  // The pixels of entry `index`, waiting for them if they are still being read; null when the entry was not
  // requested, could not be read in full, or was passed over (slices read ahead of it are dropped). Entries
  // are taken in ascending order.
  std::unique_ptr<frame::SliceBuffer> take(int index);

  // A buffer back into circulation (any slice buffer will do). A caller that keeps the buffers it took still
  // gets every slice: a new buffer is made when the reading would wait for one.
  void giveBack(std::unique_ptr<frame::SliceBuffer> buffer);

 private:
  struct ReadSlice {
    int index;
    bool complete;
    std::unique_ptr<frame::SliceBuffer> pixels;
  };

  void readAll();

  const std::vector<Request> requests_;
  const std::string scratchFilePath_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::unique_ptr<frame::SliceBuffer>> spare_;  // guarded by mutex_
  std::deque<ReadSlice> ready_;                             // guarded by mutex_
  size_t requestsDone_ = 0;                                 // guarded by mutex_
  bool stopping_ = false;                                   // guarded by mutex_
  std::thread reader_;
};

}  // namespace kestrave::volume
