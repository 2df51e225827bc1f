/*
 * Fills a new volume from the catalogue, previews it in the slice buffer, offers to save it and
 * then gives the memory back. Volmake passes its guards, swaps in a freshly allocated buffer, has
 * assembleVolume fill it and hands it to VOLSAVE, which works just as well alone on whatever
 * working volume is present. Caption, redraw and event handling reach the window through the
 * caller's hooks.
 */
#include "volume/volume_make.h"

#include "frame/number_conventions.h"
#include "frame/scoped_resources.h"
#include "volume/volume_file.h"

namespace kestrave::volume {

AssemblyResult Volmake(frame::ProgramState& state, VolumeState& volumes, frame::TessikLibrary& tessik,
                       frame::OperatorDialogs& dialogs, const VolmakeHooks& hooks) {
  AssemblyResult result;
  if (volumes.assemblyRunning) {
    result.message = "Volmake is running.";
    return result;
  }
  result.message = assemblyRefusal(state);
  if (!result.message.empty()) {
    dialogs.messageBox(result.message);
    return result;
  }
  // The new volume first: when it cannot be had, the old one stays as it was.
  std::unique_ptr<VolumeBuffer> fresh = VolumeBuffer::create();
  if (!fresh) {
    result.message = volumeMemoryMessage(1);
    dialogs.messageBox(result.message);
    return result;
  }
  volumes.workingVolume = std::move(fresh);

  // The guard at the top tests this same flag, so a second Volmake arriving while hooks.yield lets
  // events run leaves the volume alone.
  frame::RunningFlag running(volumes.assemblyRunning);
  AssemblyProgress progress;
  progress.planeStarted = [&hooks](int plane) {
    if (hooks.setTitle) hooks.setTitle(frame::writePlain(plane));
  };
  progress.planeDone = hooks.yield;
  result = assembleVolume(state, *volumes.workingVolume, tessik, dialogs, progress);
  volumes.workingVolume->markChanged();
  // This outcome keeps the new buffer with whatever was written to it, so markChanged has to come
  // before the return.
  if (result.outcome == AssemblyResult::Outcome::SpacingTooWide) return result;
  volumes.volumeLoaded = 0;
  if (result.outcome == AssemblyResult::Outcome::Refused) {
    volumes.workingVolume.reset();
    return result;
  }
  sectionPreview(*volumes.workingVolume, state.sliceBuffer);
  state.pixelOffset = 0;
  if (hooks.redisplay) hooks.redisplay();
  if (hooks.setTitle) hooks.setTitle("Done!");
  VOLSAVE(volumes, dialogs, hooks.setTitle);
  // The buffer of 2^27 samples, 256 MiB, is released whether or not VOLSAVE wrote a file.
  volumes.workingVolume.reset();
  return result;
}

bool VOLSAVE(const VolumeState& volumes, frame::OperatorDialogs& dialogs,
             const std::function<void(const std::string&)>& setTitle) {
  if (!volumes.workingVolume) {
    dialogs.messageBox("There is no volume to save.");
    return false;
  }
  const std::string path = dialogs.saveFileDialog(kVolumeFileFilter);
  if (path.empty()) return false;
  std::string failure;
  if (!writeVolumeFile(path, *volumes.workingVolume, &failure)) {
    dialogs.messageBox("Could not save " + path + ": " + failure + ". An earlier file of that name is unchanged.");
    return false;
  }
  if (setTitle) setTitle("saving done");
  return true;
}

}  // namespace kestrave::volume
