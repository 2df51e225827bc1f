#pragma once
// The window/level transfer of the slice in work into the 8-bit display picture.

#include "frame/library_exports.h"
#include "frame/program_state.h"
#include "frame/slice_loader.h"

namespace kestrave::display {

// What IMGDSP did before the picture goes to the view.
struct DisplayOutcome {
  bool drawn = false;           // the display picture was refreshed and should be shown
  frame::SliceLoadResult load;  // for indices 0 .. 2047: how the entry's pixels were read
  bool loadedEntry = false;     // an entry index was given (as opposed to a redraw or clear)
};

// The slice in work through the current window into the display picture (bottom-up).
void transferSlice(frame::ProgramState& state, frame::TessikLibrary& tessik);

// The picture-independent part of IMGDSP: index 0 .. 2047 loads that entry (and takes
// its pixel spacing from the field of view); -1 only redraws; 9999 clears the slice to 0;
// every other index does nothing. Entries that cannot be read leave the slice as it was
// and are still drawn, so the view shows the previous pixels.
DisplayOutcome prepareImageDisplay(frame::ProgramState& state, frame::TessikLibrary& tessik, int index);

}  // namespace kestrave::display
