#include <kestrave/worker_fan_out.h>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace {

TEST(WorkerFanOut, RunsEveryPartExactlyOnce) {
  for (int count : {1, 2, 8, 16}) {
    std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
    kestrave::fanOut(count, [&](int part) { runs[static_cast<size_t>(part)]++; });
    for (int part = 0; part < count; ++part) EXPECT_EQ(runs[static_cast<size_t>(part)], 1) << "part " << part << " of " << count;
  }
}

TEST(WorkerFanOut, NonPositiveCountStartsNothing) {
  for (int count : {0, -1, -8}) {
    std::atomic<int> runs{0};
    int starts = 0;
    auto countingStarter = [&](auto&& body) {
      ++starts;
      return std::thread(body);
    };
    kestrave::fanOut(count, [&](int) { runs++; }, countingStarter);
    EXPECT_EQ(runs, 0) << count;
    EXPECT_EQ(starts, 0) << count;
  }
}

TEST(WorkerFanOut, StartsInOrderOfPart) {
  // A starter that runs each body at once shows the order in which parts are started.
  std::vector<int> order;
  auto inlineStarter = [](auto&& body) {
    body();
    return std::thread([] {});
  };
  kestrave::fanOut(5, [&](int part) { order.push_back(part); }, inlineStarter);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(WorkerFanOut, FailedStartStillRunsEveryPartAndJoinsStartedWorkers) {
  std::vector<std::atomic<int>> runs(6);
  std::atomic<int> finished{0};
  int attempts = 0;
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
  for (int part = 0; part < 6; ++part) EXPECT_EQ(runs[static_cast<size_t>(part)], 1) << "part " << part;
}

}  // namespace
