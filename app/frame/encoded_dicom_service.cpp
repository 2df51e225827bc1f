/*
 * Answers requests for decoded frames from a short most-recently-used list, and sends a request to
 * the decoding worker when the list has no match. At most one prefetch is outstanding, and its
 * reply must be read before another request goes out, so loadFrame and ask both start with
 * collectPrefetch. A kept frame matches on path, frame number, file stamp and sample count, so a
 * file whose stamp has changed is decoded again.
 */
#include "frame/encoded_dicom_service.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "frame/program_state.h"
#include "frame/worker_messages.h"

namespace kestrave::frame {

EncodedDicomService::EncodedDicomService(std::string workerExecutable, int timeoutMs)
    : worker_(std::move(workerExecutable)), timeoutMs_(timeoutMs) {}

void EncodedDicomService::collectPrefetch() {
  if (!prefetching_) return;
  // Cleared before the reply is read, so a prefetch that fails is dropped and not waited for
  // twice. Its reason is discarded; a loadFrame of that frame then sends a request of its own.
  prefetching_ = false;
  std::string ignored;
  if (receiveFrame(prefetched_, ignored)) keep(std::move(prefetched_));
}

std::list<EncodedDicomService::Frame>::iterator EncodedDicomService::findKept(const std::string& path, int frame,
                                                                             const FileStamp& stamp, size_t samples) {
  return std::find_if(frames_.begin(), frames_.end(), [&](const Frame& item) {
    return item.path == path && item.frame == frame && item.stamp == stamp && item.samples.size() == samples;
  });
}

void EncodedDicomService::keep(Frame decoded) {
  frames_.push_front(std::move(decoded));
  // Each call adds one frame, so one removal is enough: the 17th frame pushes out the one at the
  // back, unused for longest.
  if (frames_.size() > kFramesKept) frames_.pop_back();
}

std::string EncodedDicomService::frameRequest(const std::string& path, int frame, int side) const {
  MessageWriter request;
  request.put(static_cast<uint8_t>(WorkerRequest::Frame)).putText(path).put(int32_t{frame}).put(int32_t{side});
  return request.take();
}

bool EncodedDicomService::receiveFrame(Frame& decoded, std::string& failure) {
  const std::optional<std::string> reply = worker_.receive(frameTimeoutMs());
  if (!reply) {
    failure = "the decoder stopped on it";
    return false;
  }
  MessageReader answer(*reply);
  uint8_t ok = 0;
  // The caller sizes the samples beforehand, and that size is the length expected: side 512 gives
  // 262144 samples, or 524288 bytes. The reply must hold exactly that many after its first byte.
  const size_t bytes = decoded.samples.size() * sizeof(int16_t);
  if (!answer.get(ok) || (ok != 0 && (!answer.getBytes(decoded.samples.data(), bytes) || !answer.atEnd()))) {
    failure = "the decoder answered wrongly";
    return false;
  }
  if (ok == 0) {
    if (!answer.getText(failure)) failure = "the decoder answered wrongly";
    return false;
  }
  return true;
}

void EncodedDicomService::prefetchFrame(const std::string& path, int frame, int side) {
  if (prefetching_) return;
  const FileStamp stamp = fileStampOf(path);
  const size_t samples = static_cast<size_t>(side) * static_cast<size_t>(side);
  if (stamp.size < 0 || findKept(path, frame, stamp, samples) != frames_.end()) return;
  if (!worker_.send(frameRequest(path, frame, side))) return;
  // Set only once the request has gone out; otherwise collectPrefetch would wait for an answer
  // nobody was asked for.
  prefetching_ = true;
  prefetched_ = Frame{path, frame, stamp, std::vector<int16_t>(samples)};
}

bool EncodedDicomService::loadFrame(const std::string& path, int frame, int side, int16_t* destination,
                                    std::string& failure) {
  // An outstanding prefetch is taken in first: it is most often the frame wanted now.
  collectPrefetch();
  // Taken before decoding, so if the file changes meanwhile the frame is kept under the old stamp
  // and the next lookup misses it.
  const FileStamp stamp = fileStampOf(path);
  if (stamp.size < 0) {
    failure = "cannot be opened";
    return false;
  }
  const size_t samples = static_cast<size_t>(side) * static_cast<size_t>(side);
  const auto kept = findKept(path, frame, stamp, samples);
  if (kept != frames_.end()) {
    // Relinks the list node at the front without copying its samples.
    frames_.splice(frames_.begin(), frames_, kept);
    std::memcpy(destination, frames_.front().samples.data(), samples * sizeof(int16_t));
    return true;
  }
  if (!worker_.send(frameRequest(path, frame, side))) {
    failure = "the decoder cannot be started";
    return false;
  }
  Frame decoded{path, frame, stamp, std::vector<int16_t>(samples)};
  if (!receiveFrame(decoded, failure)) return false;
  // Copied only after success, which leaves the destination untouched on failure, and before the
  // move below empties the buffer.
  std::memcpy(destination, decoded.samples.data(), samples * sizeof(int16_t));
  keep(std::move(decoded));
  return true;
}

std::optional<std::string> EncodedDicomService::ask(const std::string& request, int timeoutMs) {
  collectPrefetch();
  return worker_.exchange(request, timeoutMs);
}

EncodedDicomService& encodedDicomOf(ProgramState& state) {
  if (!state.encodedDicom) state.encodedDicom = std::make_shared<EncodedDicomService>();
  return *state.encodedDicom;
}

}  // namespace kestrave::frame
