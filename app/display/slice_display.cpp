#include "display/slice_display.h"

namespace kestrave::display {

void transferSlice(frame::ProgramState& state, frame::TessikLibrary& tessik) {
  tessik.ct2trn(state.sliceBuffer.data(), state.displayPicture.pixels.data(), state.windowWidth, state.windowLevel,
                state.pixelOffset);
}

DisplayOutcome prepareImageDisplay(frame::ProgramState& state, frame::TessikLibrary& tessik, int index) {
  DisplayOutcome outcome;
  if (index == 9999) {
    tessik.var2clr(state.sliceBuffer.data(), 0, frame::kSliceSamples);
  } else if (index >= 0 && index < frame::kCatalogueCapacity) {
    outcome.loadedEntry = true;
    outcome.load = frame::LoadCatalogueSlice(state, index);
    if (outcome.load.outcome != frame::SliceLoadResult::Outcome::Unreadable) {
      state.pixelSpacing = state.imageCatalogue.entries[static_cast<size_t>(index)].dfov / 512.0f;
    }
    // A compressed series is mostly stepped through forwards (going back finds the slices kept):
    // the next one is decoded while this one is drawn.
    frame::PrefetchCatalogueSlice(state, index + 1);
  } else if (index != -1) {
    return outcome;
  }
  transferSlice(state, tessik);
  outcome.drawn = true;
  return outcome;
}

}  // namespace kestrave::display
