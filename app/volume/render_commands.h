#pragma once
// The commands that load and show a volume: "VR", "Restore", "Ang", "front" and "back".
// Each renders through the dispatcher; none does anything without a loaded volume
// except "VR", which loads one.

#include <functional>

#include "frame/library_exports.h"
#include "frame/operator_dialogs.h"
#include "frame/program_state.h"
#include "volume/render_dispatch.h"
#include "volume/volume_state.h"

namespace kestrave::volume {

class RenderCommands {
 public:
  RenderCommands(VolumeState& volumes, frame::ProgramState& program, frame::OperatorDialogs& dialogs,
                 frame::TessikLibrary& tessik, RenderDispatcher& dispatcher);

  // Draws the colour strip of a freshly built ramp; optional.
  void setColourStripDrawing(std::function<void(const ColourTable&)> draw) { drawColourStrip_ = std::move(draw); }

  // Each answers whether it rendered.
  bool VR();
  bool Restore();
  bool Ang();
  // The two halves of "Ang": the three prompts (false without a volume), then the view at
  // the typed angles.
  bool askAngles();
  bool showTypedAngles();
  bool front();
  bool back();

 private:
  bool showView(const ViewAngles& angles);

  VolumeState& volumes_;
  frame::ProgramState& program_;
  frame::OperatorDialogs& dialogs_;
  frame::TessikLibrary& tessik_;
  RenderDispatcher& dispatcher_;
  std::function<void(const ColourTable&)> drawColourStrip_;
};

}  // namespace kestrave::volume
