#pragma once
// The program's side of encoded DICOM files: requests to the decoding worker, and the decoded
// frames kept for scrolling back and forth through a series. The catalogue names a file and a
// frame; pixels are decoded only when a slice is shown or used.

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "frame/decoder_worker.h"
#include "frame/file_stamp.h"

namespace kestrave::frame {

struct ProgramState;

// Requests the worker answers; the first byte of every request.
enum class WorkerRequest : uint8_t {
  Headers = 'H',  // path → the file's verdict and the header values of its frames
  Frame = 'D',    // path, frame, side → ok and side x side samples, or the reason it failed
};

// Longest waits for the worker's answer before it is taken as hung.
constexpr int kHeadersTimeoutMs = 15000;
constexpr int kFrameTimeoutMs = 30000;

class EncodedDicomService {
 public:
  // Frames kept: a few steps either way of a 512 x 512 series (8 MiB).
  static constexpr size_t kFramesKept = 16;

  explicit EncodedDicomService(std::string workerExecutable = decoderWorkerBesideProgram(), int timeoutMs = 0);

  // The longest wait for any one answer (0: kHeadersTimeoutMs and kFrameTimeoutMs).
  void setTimeout(int timeoutMs) { timeoutMs_ = timeoutMs; }
  int headersTimeoutMs() const { return timeoutMs_ > 0 ? timeoutMs_ : kHeadersTimeoutMs; }
  int frameTimeoutMs() const { return timeoutMs_ > 0 ? timeoutMs_ : kFrameTimeoutMs; }

  // One request to the worker; nullopt when it failed on it (it is started again for the next).
  std::optional<std::string> ask(const std::string& request, int timeoutMs);

  // Frame `frame` of the file as side x side stored values. False with the reason when the file
  // cannot be read, is not that size, or its stream does not decode; the destination is then
  // untouched. A file changed on disk since it was cached is decoded again.
  bool loadFrame(const std::string& path, int frame, int side, int16_t* destination, std::string& failure);

  // Asks the worker to decode a frame now, while the program goes on; a later loadFrame of it
  // takes the answer. Nothing happens when the frame is kept already or the worker is busy.
  void prefetchFrame(const std::string& path, int frame, int side);

  const DecoderWorker& worker() const { return worker_; }

 private:
  struct Frame {
    std::string path;
    int frame = 0;
    FileStamp stamp;
    std::vector<int16_t> samples;
  };
  // Takes in the answer to an outstanding prefetch, keeping the frame when it decoded.
  void collectPrefetch();
  // The reply to a frame request (sent already) as a kept frame; false with the reason.
  bool receiveFrame(Frame& decoded, std::string& failure);
  std::list<Frame>::iterator findKept(const std::string& path, int frame, const FileStamp& stamp, size_t samples);
  void keep(Frame decoded);
  std::string frameRequest(const std::string& path, int frame, int side) const;

  DecoderWorker worker_;
  int timeoutMs_ = 0;
  // The frame a prefetch asked for, while its answer is outstanding.
  bool prefetching_ = false;
  Frame prefetched_;
  std::list<Frame> frames_;  // most recently used first
};

// The state's service, made at its first use.
EncodedDicomService& encodedDicomOf(ProgramState& state);

}  // namespace kestrave::frame
