#pragma once
// The text printed over the main view: one line of acquisition values per slice.

#include <string>
#include <vector>

#include "frame/catalogue.h"

namespace kestrave::display {

// Caption of the main window while the information line is shown: its column header.
constexpr const char* kOverlayCaption = "No. Ser pos kV mA mAs s/rot thick kernel DFOV CTDI Pname File";

// A line is split off the file name once line and name together reach this length.
constexpr size_t kOverlayLineLimit = 80;

// The information line of entry `index` (0-based), without the file name.
std::string informationLine(int index, const frame::CatalogueEntry& entry);

// The lines to print: the line and file name together when shorter than 80 characters,
// else the line and then the file name (its last 80 characters when longer).
std::vector<std::string> overlayLines(const std::string& line, const std::string& fileName);

}  // namespace kestrave::display
