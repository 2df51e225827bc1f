#pragma once
// "Volmake" and "Vol save" on the main window: the caption as progress counter, events let
// run between planes, the section shown in the main view.

#include <QWidget>
#include <functional>

#include "frame/library_exports.h"
#include "frame/operator_dialogs.h"
#include "frame/program_state.h"
#include "volume/volume_make.h"
#include "volume/volume_state.h"

namespace kestrave::volume {

struct VolumeControls {
  QWidget* window = nullptr;        // caption (status line)
  std::function<void()> redisplay;  // the slice buffer in the main view with the current window
};

class VolumeCommands {
 public:
  VolumeCommands(frame::ProgramState& state, VolumeState& volumes, frame::TessikLibrary& tessik,
                 frame::OperatorDialogs& dialogs, VolumeControls controls);

  void VOLMAKEBTN();  // "Volmake"
  void VOLSAVEBTN();  // "Vol save"

  const AssemblyResult& lastAssembly() const { return lastAssembly_; }

 private:
  void setTitle(const std::string& text);

  frame::ProgramState& state_;
  VolumeState& volumes_;
  frame::TessikLibrary& tessik_;
  frame::OperatorDialogs& dialogs_;
  VolumeControls controls_;
  AssemblyResult lastAssembly_;
};

}  // namespace kestrave::volume
