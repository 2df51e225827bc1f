/*
 * Gives the program state its starting values and folders, and tries both libraries once, stopping
 * at the first that fails.
 */
#include "frame/startup.h"

#include <cmath>

namespace kestrave::frame {

void initialiseProgramState(ProgramState& state, const std::string& appFolder) {
  state.versionText = kVersionText;
  state.appFolder = appFolder;
  // The path methods append file names directly, so the folder must end in '/'; an empty folder
  // becomes "/".
  if (state.appFolder.empty() || state.appFolder.back() != '/') state.appFolder += '/';
  state.displayPicture.fillHeaderAndPalette();
  state.windowWidth = 500;
  state.windowLevel = 30;
  state.pi = 4.0f * std::atan(1.0f);
  state.twoPi = 2.0f * state.pi;
  state.roiRect = RoiRect{};
  state.renderTint = RenderTint{};
}

void settleFilePlaces(ProgramState& state, const FilePlaces& places, OperatorDialogs& dialogs) {
  state.configFolder = places.configFolder;
  state.cacheFolder = places.cacheFolder;
  state.filesWritable = places.writable;
  if (!places.notice.empty()) dialogs.messageBox(places.notice);
}

bool libraryPresenceCalls(ProgramState& state, TessikLibrary& tessik, LumraLibrary& lumra, std::string* failure) {
  // Each export is bound before it is called; when this one fails, the second library is not
  // tried.
  if (!tessik.var2trn.bind(failure)) return false;
  tessik.var2trn(state.sliceBuffer.data(), state.workSliceBuffer.data(), 1);
  if (!lumra.vr3dtst.bind(failure)) return false;
  int32_t destination = 0;
  const int32_t source = 0;
  lumra.vr3dtst(&destination, &source);
  return true;
}

}  // namespace kestrave::frame
