#pragma once
// The decoding worker's side: answers one request of the program (the headers of a file, or
// one decoded frame). The file last decoded stays open, so the frames of a multi-frame file
// are parsed once.

#include <memory>
#include <string>

#include "frame/file_stamp.h"

namespace kestrave::frame {
class EncodedDicom;
}

namespace kestrave::import {

class DecoderRequests {
 public:
  DecoderRequests();
  ~DecoderRequests();
  DecoderRequests(const DecoderRequests&) = delete;
  DecoderRequests& operator=(const DecoderRequests&) = delete;

  // The reply to one request; an unknown or damaged request gets an empty reply.
  std::string answer(const std::string& request);

 private:
  std::string decodeFrame(const std::string& path, const frame::FileStamp& stamp, int frame, int side);

  std::string openPath_;
  frame::FileStamp openStamp_;
  std::unique_ptr<frame::EncodedDicom> openFile_;
};

// The worker's loop over its standard input and output; returns when the input ends.
int serveDecoderRequests();

}  // namespace kestrave::import
