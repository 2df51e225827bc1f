/*
 * Runs a child process and exchanges length-prefixed messages with it over one stream socket pair.
 * A request goes out through send(), which starts the child if none is held, and its reply must be
 * fetched with receive() before the next send(); exchange() does both in turn. Each message is a
 * 4-byte length in the machine's byte order followed by that many bytes. A failure in either
 * direction ends in stop(), which closes the socket and collects the child, so the next request
 * begins with a fresh process and no half-read reply.
 */
#include "frame/decoder_worker.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <vector>

extern char** environ;

namespace kestrave::frame {
namespace {

using Clock = std::chrono::steady_clock;

bool sendAll(int socket, const char* data, size_t count) {
  while (count > 0) {
    // MSG_NOSIGNAL makes a write to an ended worker fail with an error; otherwise SIGPIPE would by
    // default end the whole program.
    const ssize_t sent = ::send(socket, data, count, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    data += sent;
    count -= static_cast<size_t>(sent);
  }
  return true;
}

// The deadline is one fixed moment, so a reply that trickles in piece by piece cannot stretch the
// wait.
bool receiveAll(int socket, char* data, size_t count, Clock::time_point deadline) {
  while (count > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd wanted{socket, POLLIN, 0};
    const int ready = ::poll(&wanted, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t got = ::recv(socket, data, count, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    data += got;
    count -= static_cast<size_t>(got);
  }
  return true;
}

// Replies larger than this are not believed (a 1024 x 1024 frame is 2 MiB).
constexpr uint32_t kLargestReply = 64u << 20;
// How long a worker that is ending (its input closed, or failed) is given before it is killed.
constexpr int kEndingGraceMs = 2000;

}  // namespace

DecoderWorker::DecoderWorker(std::string executable) : executable_(std::move(executable)) {}

DecoderWorker::~DecoderWorker() {
  stop(kEndingGraceMs);
}

bool DecoderWorker::start() {
  int ends[2] = {-1, -1};
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The worker reads requests on its standard input and answers on its standard output.
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
  // Both ends are close-on-exec but the copies made by dup2 are not. The worker therefore holds no
  // copy of the program's end, which would keep it from ever seeing its input close.
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  std::vector<char> path(executable_.begin(), executable_.end());
  path.push_back('\0');
  char* arguments[] = {path.data(), nullptr};
  pid_t child = -1;
  const int spawned = ::posix_spawn(&child, path.data(), &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  if (spawned != 0) {
    ::close(ends[0]);
    return false;
  }
  pid_ = child;
  socket_ = ends[0];
  return true;
}

void DecoderWorker::stop(int graceMs) {
  awaiting_ = false;
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
  if (pid_ > 0) {
    // Closing its input ends a healthy worker, and one that failed is ending already: both are
    // given a moment to do so; one that hangs is killed.
    int status = 0;
    // With WNOHANG a result of 0 means still running. A grace of 2000 ms allows up to 400 sleeps
    // of 5 ms, a grace of 0 none.
    pid_t ended = ::waitpid(pid_, &status, WNOHANG);
    for (int waited = 0; ended == 0 && waited < graceMs; waited += 5) {
      ::usleep(5000);
      ended = ::waitpid(pid_, &status, WNOHANG);
    }
    if (ended == 0) {
      ::kill(pid_, SIGKILL);
      ended = ::waitpid(pid_, &status, 0);
    }
    if (ended == pid_) lastEndStatus_ = status;
  }
  pid_ = -1;
}

bool DecoderWorker::send(const std::string& request) {
  if (awaiting_) return false;
  if (pid_ <= 0 && !start()) return false;
  const auto length = static_cast<uint32_t>(request.size());
  if (!sendAll(socket_, reinterpret_cast<const char*>(&length), sizeof length) ||
      !sendAll(socket_, request.data(), request.size())) {
    stop(kEndingGraceMs);
    return false;
  }
  awaiting_ = true;
  return true;
}

std::optional<std::string> DecoderWorker::receive(int timeoutMs) {
  if (!awaiting_) return std::nullopt;
  awaiting_ = false;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  uint32_t length = 0;
  std::string reply;
  // The order matters: the length is checked before the string is resized to it, so a nonsense
  // length never causes a huge allocation.
  const bool answered = receiveAll(socket_, reinterpret_cast<char*>(&length), sizeof length, deadline) &&
                        length <= kLargestReply &&
                        (reply.resize(length), receiveAll(socket_, reply.data(), length, deadline));
  if (!answered) {
    // A failure before the deadline means a closed connection or an unacceptable length, so the
    // worker gets its grace; after a timeout it is killed without waiting.
    stop(Clock::now() < deadline ? kEndingGraceMs : 0);
    return std::nullopt;
  }
  return reply;
}

std::optional<std::string> DecoderWorker::exchange(const std::string& request, int timeoutMs) {
  if (!send(request)) return std::nullopt;
  return receive(timeoutMs);
}

std::string decoderWorkerBesideProgram() {
  std::error_code error;
  // The link is resolved to the real executable, so starting the program through a symbolic link
  // still gives the folder it is installed in.
  const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", error);
  return (self.parent_path() / "kestrave-dicom-worker").string();
}

}  // namespace kestrave::frame
