#pragma once
// Ordering the catalogue: an exchange sort by one key over a range of entries, and the
// series sort that groups a range by series number before ordering each series by the key.
//
// Entry is the catalogue's entry type; it needs seriesNumber, fileNumber, slicePosition,
// patientNumber and kernelNumber. Entries are always exchanged as wholes.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace kestrave::series {

// The option buttons of the "Sort" frame, in their order.
enum class SortKey { FileName = 0, SlicePosition = 1, PatientName = 2, Kernel = 3 };

// The sort controls as they stand when the sort starts (nothing can change them during it).
struct SortSettings {
  SortKey key = SortKey::SlicePosition;  // "SlicePos" is selected at start-up
  bool bySeries = true;                  // "Series" is ticked at start-up
  int16_t SortDescending = 0;            // 1 while "Order" is ticked
};

// Called where the sort moves the main scroll bar (and the current image) to an index.
using ScrollTo = std::function<void(int index)>;

// The run table of the series sort holds this many runs; the runs beyond the last of them are
// sorted together as one more run.
constexpr int kMaximumSeriesRuns = 255;

template <typename Entry>
float sortKeyOf(const Entry& entry, SortKey key, bool bySeries) {
  // The 32-bit sort numbers are compared as single-precision values.
  if (bySeries) return static_cast<float>(entry.seriesNumber);
  switch (key) {
    case SortKey::FileName:
      return static_cast<float>(entry.fileNumber);
    case SortKey::SlicePosition:
      return entry.slicePosition;
    case SortKey::PatientName:
      return static_cast<float>(entry.patientNumber);
    case SortKey::Kernel:
      return static_cast<float>(entry.kernelNumber);
  }
  return 0.0f;
}

// Exchange sort of entries start .. end (inclusive) by the series number (bySeries) or the
// selected key; ascending, or descending when SortDescending is 1. Equal keys are never
// exchanged directly. Without bySeries the scroll bar is then moved to start.
template <typename Entry>
void FSORT(Entry* entries, int start, int end, bool bySeries, const SortSettings& settings, const ScrollTo& scrollTo) {
  for (int i = start; i < end; ++i) {
    for (int j = i + 1; j <= end; ++j) {
      float ki = sortKeyOf(entries[i], settings.key, bySeries);
      float kj = sortKeyOf(entries[j], settings.key, bySeries);
      if (settings.SortDescending == 1) std::swap(ki, kj);
      if (ki > kj) std::swap(entries[i], entries[j]);
    }
  }
  if (!bySeries && scrollTo) scrollTo(start);
}

// First index of every run of equal series numbers in start .. end (entries already grouped).
// A new run begins where the series number differs from that of the run in progress; after
// the table's last run the remaining entries form one more run whatever their series.
template <typename Entry>
std::vector<int> seriesRunStarts(const Entry* entries, int start, int end) {
  std::vector<int> starts{start};
  for (int index = start; index <= end; ++index) {
    if (static_cast<int>(starts.size()) > kMaximumSeriesRuns) break;
    if (entries[index].seriesNumber != entries[starts.back()].seriesNumber) starts.push_back(index);
  }
  return starts;
}

// Sorts entries start .. end as the controls ask: by the key alone, or by series and then by
// the key within each series. Nothing happens when start >= end.
template <typename Entry>
void SSORT(Entry* entries, int start, int end, const SortSettings& settings, const ScrollTo& scrollTo) {
  if (start >= end) return;
  if (!settings.bySeries) {
    FSORT(entries, start, end, false, settings, scrollTo);
    return;
  }
  FSORT(entries, start, end, true, settings, scrollTo);
  const std::vector<int> starts = seriesRunStarts(entries, start, end);
  for (size_t run = 0; run < starts.size(); ++run) {
    const int runEnd = run + 1 < starts.size() ? starts[run + 1] - 1 : end;
    FSORT(entries, starts[run], runEnd, false, settings, scrollTo);
  }
  if (scrollTo) scrollTo(start);
}

}  // namespace kestrave::series
