#include "import/decoder_requests.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "frame/encoded_dicom.h"
#include "frame/encoded_dicom_service.h"
#include "frame/worker_messages.h"
#include "import/encoded_import.h"

namespace kestrave::import {
namespace {

std::string failed(const std::string& why) {
  frame::MessageWriter reply;
  reply.put(uint8_t{0}).putText(why);
  return reply.take();
}

bool readAll(int descriptor, char* data, size_t count) {
  while (count > 0) {
    const ssize_t got = ::read(descriptor, data, count);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    data += got;
    count -= static_cast<size_t>(got);
  }
  return true;
}

bool writeAll(int descriptor, const char* data, size_t count) {
  while (count > 0) {
    const ssize_t sent = ::write(descriptor, data, count);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    data += sent;
    count -= static_cast<size_t>(sent);
  }
  return true;
}

// Requests larger than this are not believed (a path and three numbers).
constexpr uint32_t kLargestRequest = 1u << 20;

// GDCM believes the lengths written in a file and allocates them: a damaged length of a few
// GiB in a file of a few hundred bytes would take the machine's memory and seconds. The
// worker's address space is held to what reading the file can need (the libraries, the file,
// its decoded frames), so such an allocation fails at once and the file is passed over.
constexpr uint64_t kAddressSpaceBase = uint64_t{1} << 30;
constexpr uint64_t kAddressSpacePerFileByte = 6;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KESTRAVE_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KESTRAVE_SANITIZED_BUILD 1
#endif
#endif

void limitAddressSpaceFor(const frame::FileStamp& file) {
#ifdef KESTRAVE_SANITIZED_BUILD
  (void)file;  // the sanitizers reserve far more address space than they use
#else
  const uint64_t size = file.size > 0 ? static_cast<uint64_t>(file.size) : 0;
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) != 0) return;
  const uint64_t wanted = kAddressSpaceBase + kAddressSpacePerFileByte * size;
  limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min<uint64_t>(wanted, limit.rlim_max);
  ::setrlimit(RLIMIT_AS, &limit);
#endif
}

}  // namespace

DecoderRequests::DecoderRequests() = default;
DecoderRequests::~DecoderRequests() = default;

std::string DecoderRequests::answer(const std::string& request) {
  frame::MessageReader in(request);
  uint8_t kind = 0;
  std::string path;
  if (!in.get(kind) || !in.getText(path)) return std::string();
  const frame::FileStamp stamp = frame::fileStampOf(path);
  limitAddressSpaceFor(stamp);
  if (kind == static_cast<uint8_t>(frame::WorkerRequest::Headers) && in.atEnd()) {
    return packHeaders(readEncodedHeadersInProcess(path));
  }
  int32_t frame = 0;
  int32_t side = 0;
  if (kind == static_cast<uint8_t>(frame::WorkerRequest::Frame) && in.get(frame) && in.get(side) && in.atEnd()) {
    return decodeFrame(path, stamp, frame, side);
  }
  return std::string();
}

std::string DecoderRequests::decodeFrame(const std::string& path, const frame::FileStamp& stamp, int frame,
                                         int side) {
  if (side != 512 && side != 768 && side != 1024) return failed("no such matrix");
  if (stamp.size < 0) return failed("cannot be opened");
  if (!openFile_ || openPath_ != path || openStamp_ != stamp) {
    openFile_.reset();
    frame::EncodedDicom::OpenOutcome outcome = frame::EncodedDicom::OpenOutcome::Unreadable;
    openFile_ = frame::EncodedDicom::open(path, outcome);
    if (!openFile_) return failed("cannot be read");
    openPath_ = path;
    openStamp_ = stamp;
  }
  const frame::EncodedImageAttributes& attributes = openFile_->attributes();
  if (attributes.rows != side || attributes.columns != side) {
    return failed("is no longer a " + std::to_string(side) + " x " + std::to_string(side) + " image");
  }
  std::vector<int16_t> samples(static_cast<size_t>(side) * static_cast<size_t>(side));
  std::string failure;
  if (!openFile_->decodeFrame(frame, samples.data(), failure)) return failed(failure);
  frame::MessageWriter reply;
  reply.put(uint8_t{1}).putBytes(samples.data(), samples.size() * sizeof(int16_t));
  return reply.take();
}

int serveDecoderRequests() {
  DecoderRequests requests;
  for (;;) {
    uint32_t length = 0;
    if (!readAll(STDIN_FILENO, reinterpret_cast<char*>(&length), sizeof length)) return 0;
    if (length > kLargestRequest) return 1;
    std::string request(length, '\0');
    if (!readAll(STDIN_FILENO, request.data(), length)) return 0;
    const std::string reply = requests.answer(request);
    const auto replyLength = static_cast<uint32_t>(reply.size());
    if (!writeAll(STDOUT_FILENO, reinterpret_cast<const char*>(&replyLength), sizeof replyLength) ||
        !writeAll(STDOUT_FILENO, reply.data(), reply.size())) {
      return 0;
    }
  }
}

}  // namespace kestrave::import
