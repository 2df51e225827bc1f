#pragma once
// The commands "Volmake" and "Vol save" without their widgets: assembly, section preview,
// save dialog and writing, with the window's caption and redraw passed in.

#include <functional>
#include <string>

#include "frame/library_exports.h"
#include "frame/operator_dialogs.h"
#include "frame/program_state.h"
#include "volume/volume_assembly.h"
#include "volume/volume_state.h"

namespace kestrave::volume {

constexpr const char* kVolumeFileFilter = "(*.dat)|*.dat|";

struct VolmakeHooks {
  std::function<void(const std::string&)> setTitle;  // the window caption
  std::function<void()> yield;                       // let pending events run
  std::function<void()> redisplay;                   // show the slice buffer with the current window
};

// "Volmake": assembles the working volume from the catalogue, shows the section through
// row 256, asks for a file name, saves and releases the working volume. Refused (nothing
// changed) while an assembly runs, for an unsound catalogue, or when the volume cannot be
// allocated (a message names the memory needed).
AssemblyResult Volmake(frame::ProgramState& state, VolumeState& volumes, frame::TessikLibrary& tessik,
                       frame::OperatorDialogs& dialogs, const VolmakeHooks& hooks);

// "Vol save": the save dialog, then the whole working volume to the chosen file, the
// caption "saving done". Cancelling writes nothing; a failed write says why and leaves any
// earlier file whole. True when a file was written.
bool VOLSAVE(const VolumeState& volumes, frame::OperatorDialogs& dialogs,
             const std::function<void(const std::string&)>& setTitle);

}  // namespace kestrave::volume
