#pragma once
// Where renders read their settings and put their pictures: the parameter boxes, the zoom
// box and "Photo Real" of the main window; the picture box PIC1 and the clipboard.

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QWidget>
#include <array>

#include "display/gui/picture_view.h"
#include "frame/program_state.h"
#include "volume/gui/render_picture.h"
#include "volume/render_dispatch.h"
#include "volume/volume_state.h"

namespace kestrave::volume {

struct RenderWidgets {
  display::PictureView* picture = nullptr;                     // PIC1
  std::array<QLineEdit*, kRenderParameterCount> parameters{};  // ANGXTX .. SIKI2TX in box order
  QLineEdit* magnification = nullptr;                          // RMAGTX
  QCheckBox* photoReal = nullptr;                              // LUMRAHQCK
  QComboBox* pictureMode = nullptr;                            // Shaded, MIP, MinIP, Average, Section
  QLineEdit* slabThickness = nullptr;                          // depth range of the projections
};

// The picture mode chosen in the selector (the shaded picture when there is none).
PictureMode chosenPictureMode(const QComboBox* selector);

class RenderView : public RenderPanel {
 public:
  RenderView(VolumeState& volumes, frame::ProgramState& program, RenderWidgets widgets);

  ParameterTexts parameterTexts() override;
  std::string magnificationText() override;
  bool photoReal() override;
  void clearClipboard() override;
  void showRenderBuffer() override;
  void copyPictureToClipboard() override;
  // The mode, the slab (centre from VS1 or the gauge, thickness from its box) and the slices' window.
  ProjectionSettings projectionSettings() override;

 private:
  VolumeState& volumes_;
  frame::ProgramState& program_;
  RenderWidgets widgets_;
};

}  // namespace kestrave::volume
