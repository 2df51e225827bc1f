#pragma once
// One fan-out primitive for every multi-threaded export of the libraries.

#include <thread>
#include <utility>
#include <vector>

namespace kestrave {

// Starts a worker on its own std::thread.
struct StandardThreadStarter {
  template <typename Body>
  std::thread operator()(Body&& body) const {
    return std::thread(std::forward<Body>(body));
  }
};

// Runs work(k) for k = 0 .. workerCount-1, each on its own thread, started in
// order of k and joined in the same order; returns when all have finished.
// workerCount <= 0 starts nothing. The exports have no error channel, so a
// worker that cannot be started runs on the calling thread instead (after the
// ones already started are under way) and every started worker is joined.
template <typename Work, typename ThreadStarter = StandardThreadStarter>
void fanOut(int workerCount, const Work& work, const ThreadStarter& startThread = ThreadStarter()) {
  if (workerCount <= 0) return;
  std::vector<std::thread> workers;
  int started = 0;
  try {
    workers.reserve(static_cast<size_t>(workerCount));
    for (; started < workerCount; ++started) {
      const int part = started;
      workers.push_back(startThread([&work, part] { work(part); }));
    }
  } catch (...) {
    // Fall through: the parts not started run below.
  }
  for (int part = started; part < workerCount; ++part) work(part);
  for (std::thread& worker : workers) worker.join();
}

}  // namespace kestrave
