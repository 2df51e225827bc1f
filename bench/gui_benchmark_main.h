#pragma once
// For the benchmarks that drive the program's windows: a window kept across benchmarks must be destroyed while
// the Qt application still exists, so its owner hands over its release here.

#include <functional>

namespace kestrave::bench {

// `release` runs once the benchmarks are done and before the application object is destroyed; releases run in
// the reverse order of their registration.
void releaseBeforeApplicationEnds(std::function<void()> release);

}  // namespace kestrave::bench
