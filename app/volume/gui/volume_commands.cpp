/*
 * Runs the assembly and the saving of a volume from their buttons, handing the volume code
 * callbacks for the caption, event processing and redisplay. The outcome of the latest assembly
 * stays in lastAssembly_.
 */
#include "volume/gui/volume_commands.h"

#include <QCoreApplication>

namespace kestrave::volume {

VolumeCommands::VolumeCommands(frame::ProgramState& state, VolumeState& volumes, frame::TessikLibrary& tessik,
                               frame::OperatorDialogs& dialogs, VolumeControls controls)
    : state_(state), volumes_(volumes), tessik_(tessik), dialogs_(dialogs), controls_(std::move(controls)) {}

void VolumeCommands::setTitle(const std::string& text) {
  controls_.window->setWindowTitle(QString::fromStdString(text));
}

void VolumeCommands::VOLMAKEBTN() {
  if (volumes_.assemblyRunning) return;  // pressed again while the planes are made
  VolmakeHooks hooks;
  hooks.setTitle = [this](const std::string& text) { setTitle(text); };
  // Events run while Volmake is still on the stack, so VOLMAKEBTN can be entered again; hence its
  // test on entry.
  hooks.yield = [] { QCoreApplication::processEvents(); };
  hooks.redisplay = controls_.redisplay;
  lastAssembly_ = Volmake(state_, volumes_, tessik_, dialogs_, hooks);
}

void VolumeCommands::VOLSAVEBTN() {
  VOLSAVE(volumes_, dialogs_, [this](const std::string& text) { setTitle(text); });
}

}  // namespace kestrave::volume
