#pragma once
// One fan-out primitive for every multi-threaded export of the libraries.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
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

// The processor's cores as the system reports them, at least 1.
inline int availableCores() {
  return static_cast<int>(std::max(1u, std::min(std::thread::hardware_concurrency(), 1024u)));
}

// Runs work(begin, end) over consecutive chunks of `chunk` items that together cover 0 .. itemCount-1 once each.
// threadCount workers (fanOut) take the next chunk as each finishes, so uneven items balance out at the end of
// the call and no more threads need run than there are cores. Which worker runs a chunk varies from call to call,
// so work must not depend on it. With one thread (or one chunk) the calling thread does it all, starting none.
template <typename Work, typename ThreadStarter = StandardThreadStarter>
void fanOutChunks(int threadCount, int itemCount, int chunk, const Work& work,
                  const ThreadStarter& startThread = ThreadStarter()) {
  if (itemCount <= 0 || chunk <= 0 || threadCount <= 0) return;
  const int chunkCount = (itemCount - 1) / chunk + 1;
  std::atomic<int> nextChunk{0};
  auto takeChunks = [&](int) {
    for (int taken; (taken = nextChunk.fetch_add(1, std::memory_order_relaxed)) < chunkCount;) {
      const int begin = taken * chunk;
      work(begin, begin + std::min(chunk, itemCount - begin));
    }
  };
  const int threads = std::min(threadCount, chunkCount);
  if (threads == 1)
    takeChunks(0);
  else
    fanOut(threads, takeChunks, startThread);
}

// Runs roundCount rounds of the same workerCount parts: in round r, work(part, r) for every part, and once all
// of them have finished, between(r) on the calling thread; round r + 1 starts only after that. The workers
// are started once per call (in order of part) and wait between rounds, which costs far less than starting
// threads for every round; all of them are joined (in order) before the call returns. workerCount <= 0 runs
// no part, only the between steps. As in fanOut, a part whose worker cannot be started runs on the calling
// thread in every round, after the started workers have been released into the round.
template <typename Work, typename Between, typename ThreadStarter = StandardThreadStarter>
void fanOutRounds(int workerCount, int roundCount, const Work& work, const Between& between,
                  const ThreadStarter& startThread = ThreadStarter()) {
  if (roundCount <= 0) return;
  if (workerCount < 0) workerCount = 0;
  // More workers than cores: waiting blocks on the condition variables instead of spinning.
  std::mutex mutex;
  std::condition_variable roundStarted, roundFinished;
  int currentRound = -1;  // the round the workers may run; guarded by mutex
  int busy = 0;           // started workers still inside currentRound
  bool finished = false;  // no further rounds

  auto workerLoop = [&](int part) {
    for (int seen = -1;;) {
      int round;
      {
        std::unique_lock<std::mutex> lock(mutex);
        roundStarted.wait(lock, [&] { return finished || currentRound != seen; });
        if (currentRound == seen) return;  // finished, and this worker has run every round
        round = currentRound;
      }
      work(part, round);
      seen = round;
      std::lock_guard<std::mutex> lock(mutex);
      if (--busy == 0) roundFinished.notify_one();
    }
  };

  // Ends the workers and joins them however the calling thread leaves, so no thread outlives the call.
  struct Workers {
    std::mutex& mutex;
    std::condition_variable& roundStarted;
    bool& finished;
    std::vector<std::thread> threads;
    ~Workers() {
      {
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
      }
      roundStarted.notify_all();
      for (std::thread& thread : threads) thread.join();
    }
  } workers{mutex, roundStarted, finished, {}};

  int started = 0;
  try {
    workers.threads.reserve(static_cast<size_t>(workerCount));
    for (; started < workerCount; ++started) {
      const int part = started;
      workers.threads.push_back(startThread([&workerLoop, part] { workerLoop(part); }));
    }
  } catch (...) {
    // Fall through: the parts not started run on the calling thread.
  }

  for (int round = 0; round < roundCount; ++round) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      currentRound = round;
      busy = started;
    }
    roundStarted.notify_all();
    for (int part = started; part < workerCount; ++part) work(part, round);
    {
      std::unique_lock<std::mutex> lock(mutex);
      roundFinished.wait(lock, [&] { return busy == 0; });
    }
    between(round);
  }
}

}  // namespace kestrave
