#pragma once
// Moving the comparison viewer through the catalogue: by tens and to the main view's
// slice position.

#include "frame/catalogue.h"

namespace kestrave::display {

// ">>": the next multiple of ten above the 1-based number, at most the last entry.
int nextTenIndex(int index, int count);

// "<<": the previous multiple of ten below the 1-based number, or the first entry.
int previousTenIndex(int index);

// "SameSP": the entry at the main view's slice position, walking from the viewer's entry
// in the direction in which positions approach it. -1 when the viewer stays: it is at
// the last entry or already at that position, the walk leaves the catalogue's start, or
// it reaches the last entry (positions compare exactly, in single precision).
int samePositionIndex(const frame::ImageCatalogue& catalogue, int mainIndex, int viewerIndex);

}  // namespace kestrave::display
