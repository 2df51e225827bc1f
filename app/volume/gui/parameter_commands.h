#pragma once
// "Param." and "Color": the parameter sets of PARAM.DAT in the ten rendering boxes, and the
// tint of the colour ramp with its strip; also their parts of the start-up.

#include <QLineEdit>
#include <QWidget>
#include <array>
#include <functional>

#include "frame/operator_dialogs.h"
#include "frame/program_state.h"
#include "volume/gui/colour_strip.h"
#include "volume/parameter_file.h"
#include "volume/volume_state.h"

namespace kestrave::volume {

struct ParameterControls {
  std::array<QLineEdit*, kRenderParameterCount> boxes{};  // ANGXTX .. SIKI2TX in box order
  ColourStrip* strip = nullptr;
};

class ParameterCommands {
 public:
  ParameterCommands(frame::ProgramState& state, VolumeState& volumes, frame::OperatorDialogs& dialogs,
                    ParameterControls controls);

  void PARAMSLBTN();  // "Param."
  void COLORBTN();    // "Color"

  // Start-up: the default set into a new or short PARAM.DAT, set 1 into the boxes.
  void loadFirstSet();
  // Builds the colour table from a tint and shows it in the strip.
  void RGBPLTMK(const frame::RenderTint& tint);

  // The final render after "Color"; until the render commands set it, nothing is drawn.
  void setRerender(std::function<void()> rerender) { rerender_ = std::move(rerender); }

  ParameterTexts boxTexts() const;
  void setBoxTexts(const ParameterTexts& texts);

 private:
  void access(int16_t mode);

  frame::ProgramState& state_;
  VolumeState& volumes_;
  frame::OperatorDialogs& dialogs_;
  ParameterControls controls_;
  ParameterFile file_;
  std::function<void()> rerender_;
};

}  // namespace kestrave::volume
