#pragma once
// The decoding worker's side: answers one request of the program (the headers of a file, or
// one decoded frame). The file last decoded stays open, so the frames of a multi-frame file
// are parsed once.

#include <memory>
#include <string>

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
  std::string decodeFrame(const std::string& path, int frame, int side);

  std::string openPath_;
  int64_t openSize_ = -1;
  int64_t openModified_ = 0;
  std::unique_ptr<frame::EncodedDicom> openFile_;
};

// The worker's loop over its standard input and output; returns when the input ends.
int serveDecoderRequests();

}  // namespace kestrave::import
