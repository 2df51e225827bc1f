/*
 * Checks kestrave::fanOut, fanOutChunks and fanOutRounds by counting what each part, chunk or
 * round actually did. Tests that need to see or disturb thread creation pass their own starter, a
 * callable that receives a worker body and returns a std::thread; it counts starts, runs the body
 * at once or throws. Workers touch only atomics, slots of their own or data under a mutex, and the
 * expectations are evaluated on the calling thread once the call has returned. The round tests
 * share RoundLog and runCheckedRounds, which collect faults as text while the rounds run and leave
 * the assertions to the test.
 */
#include <gtest/gtest.h>
#include <kestrave/worker_fan_out.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace {

TEST(WorkerFanOut, RunsEveryPartExactlyOnce) {
  for (int count : {1, 2, 8, 16}) {
    // Sized once at construction, because atomics can be neither copied nor moved and the vector
    // could not grow later. The elements start at zero.
    std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
    kestrave::fanOut(count, [&](int part) { runs[static_cast<size_t>(part)]++; });
    for (int part = 0; part < count; ++part)
      EXPECT_EQ(runs[static_cast<size_t>(part)], 1) << "part " << part << " of " << count;
  }
}

TEST(WorkerFanOut, NonPositiveCountStartsNothing) {
  for (int count : {0, -1, -8}) {
    std::atomic<int> runs{0};
    // A plain int is enough only as long as the starter is called from one thread.
    int starts = 0;
    auto countingStarter = [&](auto&& body) {
      ++starts;
      return std::thread(body);
    };
    kestrave::fanOut(
        count, [&](int) { runs++; }, countingStarter);
    EXPECT_EQ(runs, 0) << count;
    EXPECT_EQ(starts, 0) << count;
  }
}

TEST(WorkerFanOut, StartsInOrderOfPart) {
  // A starter that runs each body at once shows the order in which parts are started.
  std::vector<int> order;
  // The body runs on the calling thread before the starter returns, so order needs no lock. The
  // empty thread merely satisfies the return type and gives the fan-out something to join.
  auto inlineStarter = [](auto&& body) {
    body();
    return std::thread([] {});
  };
  kestrave::fanOut(
      5, [&](int part) { order.push_back(part); }, inlineStarter);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(WorkerFanOut, FailedStartStillRunsEveryPartAndJoinsStartedWorkers) {
  std::vector<std::atomic<int>> runs(6);
  std::atomic<int> finished{0};
  int attempts = 0;
  // Attempts 1 and 2 succeed, so two workers already exist when the third start throws
  // std::system_error, the exception std::thread itself throws when no thread can be created.
  auto failingThirdStart = [&](auto&& body) {
    if (++attempts == 3) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::thread(body);
  };
  kestrave::fanOut(
      6,
      [&](int part) {
        runs[static_cast<size_t>(part)]++;
        finished++;
      },
      failingThirdStart);
  // Returning at all proves no joinable thread was destroyed (that would terminate).
  EXPECT_EQ(finished, 6);
  // The total of 6 alone would also fit one part run twice and another left out.
  for (int part = 0; part < 6; ++part) EXPECT_EQ(runs[static_cast<size_t>(part)], 1) << "part " << part;
}

}  // namespace

namespace {

// What the parts of a round fan-out did, checked by the between step of every round.
struct RoundLog {
  // Everything the workers write is allocated up front, so no write can move another's slot. With
  // 8 parts, part 1 of round 2 counts in element 2 * 8 + 1 = 17.
  explicit RoundLog(int parts, int rounds)
      : runs(static_cast<size_t>(parts) * rounds), partThreads(static_cast<size_t>(parts)) {}
  std::vector<std::atomic<int>> runs;  // [round * parts + part]
  // Each part overwrites its own element every round, so what remains is the thread that ran its
  // last round.
  std::vector<std::thread::id> partThreads;
  std::vector<int> betweenRounds;
  std::vector<std::string> faults;
};

// Runs `rounds` rounds of `parts` parts, checking after each round that every part ran it exactly once and
// none ran the next one yet, and that each part sees what the between step of the round before wrote.
template <typename Starter>
void runCheckedRounds(int parts, int rounds, RoundLog& log, const Starter& starter) {
  // Starts at -1 so that round 0 passes the same test as the others. Keep it a plain int: its
  // visibility to the parts must come from fanOutRounds, and an atomic would hide a missing
  // synchronisation from a race detector.
  int written = -1;  // written by the between steps only, read by the parts without any atomics of their own
  std::mutex faultMutex;
  kestrave::fanOutRounds(
      parts, rounds,
      [&](int part, int round) {
        // In round 3 a part must read 2: a smaller value is stale, a larger one means a between
        // step ran too early.
        if (written != round - 1) {
          // Several parts may report at once. The between step appends without this lock, relying
          // on no part running meanwhile.
          std::lock_guard<std::mutex> lock(faultMutex);
          log.faults.push_back("part " + std::to_string(part) + " in round " + std::to_string(round) + " saw " +
                               std::to_string(written));
        }
        log.partThreads[static_cast<size_t>(part)] = std::this_thread::get_id();
        log.runs[static_cast<size_t>(round) * parts + part]++;
      },
      [&](int round) {
        log.betweenRounds.push_back(round);
        for (int part = 0; part < parts; ++part) {
          if (log.runs[static_cast<size_t>(round) * parts + part] != 1)
            log.faults.push_back("part " + std::to_string(part) + " ran round " + std::to_string(round) + " " +
                                 std::to_string(log.runs[static_cast<size_t>(round) * parts + part]) + " times");
          // The bound keeps the last round from indexing past the end: with 6 parts and 40 rounds,
          // round 40 would start at element 240 of 240.
          if (round + 1 < rounds && log.runs[static_cast<size_t>(round + 1) * parts + part] != 0)
            log.faults.push_back("part " + std::to_string(part) + " began round " + std::to_string(round + 1) +
                                 " before the step after round " + std::to_string(round));
        }
        written = round;
      },
      starter);
}

std::vector<int> firstRounds(int rounds) {
  std::vector<int> order(static_cast<size_t>(rounds));
  for (int round = 0; round < rounds; ++round) order[static_cast<size_t>(round)] = round;
  return order;
}

TEST(WorkerFanOutChunks, CoversEveryItemOnceInWholeChunksOnNoMoreThreadsThanChunks) {
  struct Case {
    // The expected starts are the smaller of threads and chunks: 20 items in chunks of 8 make 3
    // chunks, so 8 threads shrink to 3.
    int threads, items, chunk, expectedStarts;
  };
  // One thread or one chunk: the calling thread does the work.
  for (const Case c : {Case{2, 100, 8, 2}, Case{8, 3, 8, 0}, Case{8, 20, 8, 3}, Case{1, 17, 4, 0}, Case{4, 16, 16, 0},
                       Case{3, 0, 8, 0}, Case{2, 10, 0, 0}, Case{0, 10, 4, 0}}) {
    std::vector<std::atomic<int>> runs(static_cast<size_t>(std::max(c.items, 0)));
    std::atomic<int> badChunks{0};
    std::atomic<int> starts{0};
    auto countingStarter = [&](auto&& body) {
      ++starts;
      return std::thread(body);
    };
    kestrave::fanOutChunks(
        c.threads, c.items, c.chunk,
        [&](int begin, int end) {
          // Only the last chunk may be short: 20 items by 8 give 0..8, 8..16 and 16..20. With
          // chunk 0 the body must not be called at all, as the modulo would divide by zero.
          if (begin % c.chunk != 0 || end <= begin || end - begin > c.chunk || end > c.items) badChunks++;
          for (int item = begin; item < end; ++item) runs[static_cast<size_t>(item)]++;
        },
        countingStarter);
    const std::string label =
        std::to_string(c.threads) + " threads, " + std::to_string(c.items) + " items, chunk " + std::to_string(c.chunk);
    EXPECT_EQ(badChunks, 0) << label;
    EXPECT_EQ(starts, c.expectedStarts) << label;
    for (int item = 0; item < c.items; ++item)
      EXPECT_EQ(runs[static_cast<size_t>(item)], c.chunk > 0 && c.threads > 0 ? 1 : 0) << label << ", item " << item;
  }
}

TEST(WorkerFanOutChunks, ChunksStillAllRunWhenNoThreadCanStart) {
  std::vector<std::atomic<int>> runs(50);
  // The return type is spelled out because a lambda that only throws would deduce void.
  auto failingStarter = [](auto&&) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  kestrave::fanOutChunks(
      4, 50, 7,
      [&](int begin, int end) {
        for (int item = begin; item < end; ++item) runs[static_cast<size_t>(item)]++;
      },
      failingStarter);
  for (int item = 0; item < 50; ++item) EXPECT_EQ(runs[static_cast<size_t>(item)], 1) << item;
}

TEST(WorkerFanOutRounds, RoundsRunStrictlyInOrderAndEveryWorkerSeesEveryRound) {
  for (int parts : {1, 3, 8}) {
    const int rounds = 200;
    RoundLog log(parts, rounds);
    int starts = 0;
    auto countingStarter = [&](auto&& body) {
      ++starts;
      return std::thread(body);
    };
    runCheckedRounds(parts, rounds, log, countingStarter);
    EXPECT_EQ(log.faults, std::vector<std::string>()) << parts << " parts";
    EXPECT_EQ(log.betweenRounds, firstRounds(rounds)) << parts << " parts";
    // One thread per part for the whole call, each part on its own.
    EXPECT_EQ(starts, parts);
    // Even a single part gets a worker here, unlike a single chunk in fanOutChunks. The ids can be
    // compared because the workers live side by side through the rounds; an ended thread's id
    // could be reused.
    for (int part = 0; part < parts; ++part) {
      EXPECT_NE(log.partThreads[static_cast<size_t>(part)], std::this_thread::get_id()) << "part " << part;
      for (int other = 0; other < part; ++other)
        EXPECT_NE(log.partThreads[static_cast<size_t>(part)], log.partThreads[static_cast<size_t>(other)])
            << "parts " << other << " and " << part;
    }
  }
}

TEST(WorkerFanOutRounds, PartsWhoseWorkerFailsToStartRunOnTheCallingThreadEveryRound) {
  const int parts = 6, rounds = 40;
  RoundLog log(parts, rounds);
  int attempts = 0;
  auto failingThirdStart = [&](auto&& body) {
    if (++attempts == 3) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::thread(body);
  };
  runCheckedRounds(parts, rounds, log, failingThirdStart);
  EXPECT_EQ(log.faults, std::vector<std::string>());
  EXPECT_EQ(log.betweenRounds, firstRounds(rounds));
  // Only attempt 3 throws, so a later start would have succeeded. Finding parts 3 to 5 on the
  // calling thread as well shows that the first failure ends the starting of workers.
  for (int part = 0; part < parts; ++part)
    EXPECT_EQ(log.partThreads[static_cast<size_t>(part)] == std::this_thread::get_id(), part >= 2) << "part " << part;
}

TEST(WorkerFanOutRounds, WithoutWorkersOnlyTheBetweenStepsRun) {
  for (int parts : {0, -3}) {
    int starts = 0, partRuns = 0;
    std::vector<int> betweenRounds;
    auto countingStarter = [&](auto&& body) {
      ++starts;
      return std::thread(body);
    };
    kestrave::fanOutRounds(
        parts, 5, [&](int, int) { ++partRuns; }, [&](int round) { betweenRounds.push_back(round); }, countingStarter);
    EXPECT_EQ(starts, 0) << parts;
    EXPECT_EQ(partRuns, 0) << parts;
    EXPECT_EQ(betweenRounds, firstRounds(5)) << parts;
  }
}

TEST(WorkerFanOutRounds, WorkersAreJoinedWhenTheBetweenStepThrows) {
  std::atomic<int> partRuns{0};
  int between = 0;
  EXPECT_THROW(kestrave::fanOutRounds(
                   4, 10, [&](int, int) { partRuns++; },
                   [&](int round) {
                     // Counted before the throw, so the failing step is included: rounds 0, 1 and
                     // 2 make 3.
                     ++between;
                     if (round == 2) throw std::runtime_error("between");
                   }),
               std::runtime_error);
  // Returning at all proves every worker was joined; no round after the failed step ran.
  EXPECT_EQ(between, 3);
  // Four parts times the three rounds begun. Workers waiting for round 3 have to be released
  // without running it, or the join would hang.
  EXPECT_EQ(partRuns, 12);
}

}  // namespace
