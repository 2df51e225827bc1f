/*
 * Loads a volume or sets the view angles, then leaves the picture to the dispatcher. Loading sizes
 * the render buffer, builds the colour table and resets the view before the first render; the view
 * commands store new angles in the shared volume state and render again. The volumeLoaded flag
 * links them: it becomes 1 here once a file has been read and the render buffer is in place, and
 * the other commands return false while it is 0.
 */
#include "volume/render_commands.h"

#include "frame/number_conventions.h"
#include "volume/colour_table.h"
#include "volume/render_arguments.h"
#include "volume/volume_file.h"

namespace kestrave::volume {

RenderCommands::RenderCommands(VolumeState& volumes, frame::ProgramState& program, frame::OperatorDialogs& dialogs,
                               frame::TessikLibrary& tessik, RenderDispatcher& dispatcher)
    : volumes_(volumes), program_(program), dialogs_(dialogs), tessik_(tessik), dispatcher_(dispatcher) {}

bool RenderCommands::VR() {
  // The assembly reads the catalogue and fills a volume between its yields.
  if (volumes_.assemblyRunning) return false;
  // The old volumes are discarded here, so whatever follows, none is loaded until a file
  // has been read.
  volumes_.volumeLoaded = 0;
  // New volumes, in the buffers already there if both are: the load then leaves them as
  // newly created ones would be.
  const bool reused = volumes_.workingVolume && volumes_.backupVolume;
  if (!reused && !CreateVolumes(volumes_, dialogs_)) return false;
  volumes_.volumeFileName = dialogs_.openFileDialog("(*.dat)|*.dat|");
  if (volumes_.volumeFileName.empty()) {
    // Reused buffers still hold the previous volume, so a cancelled dialog clears them; buffers
    // created by this call need no clearing.
    if (reused) ClearVolumes(volumes_);
    return false;
  }
  if (!LoadVolumeFile(volumes_.volumeFileName, volumes_, tessik_, dialogs_, LoadInto::kEmptyVolumes)) return false;

  volumes_.renderWidth = kRenderSide;
  volumes_.renderHeight = kRenderSide;
  volumes_.renderDib = BIH3SET(kRenderSide, kRenderSide);
  volumes_.renderBuffer.assign(size_t{4} * kRenderSide * kRenderSide, 0);
  volumes_.colourTable = RGBPLTMK(kDefaultTint);
  if (drawColourStrip_) drawColourStrip_(volumes_.colourTable);
  // Set before the render, whose procedures draw nothing while it is 0.
  volumes_.volumeLoaded = 1;
  program_.displayMode = 1;
  volumes_.viewAngles = ViewAngles{};
  dispatcher_.VRDISP(2);
  return true;
}

bool RenderCommands::Restore() {
  if (volumes_.volumeLoaded == 0) return false;
  if (!LoadVolumeFile(volumes_.volumeFileName, volumes_, tessik_, dialogs_)) return false;
  // Mode 1 draws the quick preview first and then the final picture; the other commands go
  // straight to the final one with mode 2.
  dispatcher_.VRDISP(1);
  return true;
}

bool RenderCommands::Ang() {
  return askAngles() && showTypedAngles();
}

bool RenderCommands::askAngles() {
  if (volumes_.volumeLoaded == 0) return false;
  float* typed[3] = {&volumes_.typedAngles.spin, &volumes_.typedAngles.tilt, &volumes_.typedAngles.rotation};
  const char* const prompts[3] = {"ang spin = ", "ang tilt = ", "ang rot. = "};
  for (int i = 0; i < 3; ++i) {
    // A cancelled prompt stores 0, not the earlier angle. Each answer is stored at once and is the
    // text offered next time.
    std::optional<std::string> answer = dialogs_.inputBox(prompts[i], frame::writeSignedBlankSingle(*typed[i]));
    *typed[i] = answer ? static_cast<float>(frame::leadingNumber(*answer)) : 0.0f;
  }
  return true;
}

bool RenderCommands::showTypedAngles() {
  if (volumes_.volumeLoaded == 0) return false;
  return showView(volumes_.typedAngles);
}

bool RenderCommands::front() {
  if (volumes_.volumeLoaded == 0) return false;
  return showView(ViewAngles{0.0f, 0.0f, 0.0f});
}

bool RenderCommands::back() {
  if (volumes_.volumeLoaded == 0) return false;
  return showView(ViewAngles{180.0f, 0.0f, 0.0f});
}

bool RenderCommands::showView(const ViewAngles& angles) {
  // The dispatcher is given no angles: a render finds them in the volume state, so they must be
  // stored first.
  volumes_.viewAngles = angles;
  program_.displayMode = 1;
  dispatcher_.VRDISP(2);
  return true;
}

}  // namespace kestrave::volume
