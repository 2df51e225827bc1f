#pragma once
// The texts that report a region: the caption of the full statistics, the clipboard
// line, the short result printed at the foot of the picture and the size caption shown
// while the region is dragged.

#include <cstdint>
#include <string>

#include "frame/program_state.h"
#include "measure/roi_statistics.h"

namespace kestrave::measure {

// "Ave=<mean> Center=<c> max=<max> mini=<min> SD=<sd> <w>x <h>pixels <x0> <y0>": mean
// and centre with the offset added, mean and deviation with two decimals.
std::string statisticsCaption(const RoiStatistics& statistics, const frame::RoiRect& region, int16_t offset);

// Mean (offset added) and deviation with two decimals, separated by a tab, for pasting
// into a table.
std::string clipboardText(const MeanAndDeviation& result, int16_t offset);

// "ave <mean> sd <sd>", the text kept under the picture.
std::string resultText(const MeanAndDeviation& result, int16_t offset);

// "<w>x <h>pixels", each number with a leading blank when not negative.
std::string sizeCaption(int width, int height);

}  // namespace kestrave::measure
