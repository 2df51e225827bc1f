#pragma once
// The DICOM decoding worker: a process of its own beside the program, so a hostile or damaged
// file that brings GDCM down (Debian's build stops the process on a failed internal check,
// e.g. for a file cut short in its meta group) takes only the worker with it. The worker is
// started at the first request and again after it ended.

#include <sys/types.h>

#include <optional>
#include <string>

namespace kestrave::frame {

class DecoderWorker {
 public:
  explicit DecoderWorker(std::string executable);
  ~DecoderWorker();
  DecoderWorker(const DecoderWorker&) = delete;
  DecoderWorker& operator=(const DecoderWorker&) = delete;

  // Sends one request and waits for its reply. nullopt when the worker could not be started,
  // ended, or gave no answer within timeoutMs (it is then stopped).
  std::optional<std::string> exchange(const std::string& request, int timeoutMs);

  // The two halves of an exchange, so the program can work while the worker decodes. At most
  // one request is outstanding; send() answers false (and sends nothing) while one is.
  bool send(const std::string& request);
  std::optional<std::string> receive(int timeoutMs);
  bool awaitingReply() const { return awaiting_; }

  // The wait status of the worker that ended last (-1 while none has).
  int lastEndStatus() const { return lastEndStatus_; }

 private:
  bool start();
  void stop(int graceMs);

  std::string executable_;
  pid_t pid_ = -1;
  int socket_ = -1;
  int lastEndStatus_ = -1;
  bool awaiting_ = false;
};

// The worker executable beside the running program.
std::string decoderWorkerBesideProgram();

}  // namespace kestrave::frame
