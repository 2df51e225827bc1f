#pragma once
// The pointer drags on a rendered view: the left button outside the region turns it (or
// pans it, or turns it about the third axis), the right button drags the opacity
// thresholds. Each handled move renders the quick preview; the release renders the final
// picture once. Moves that arrive while a render runs are dropped.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "display/gui/slice_view_input.h"
#include "volume/render_dispatch.h"
#include "volume/view_drags.h"
#include "volume/volume_state.h"

namespace kestrave::volume {

struct DragControls {
  QCheckBox* pan = nullptr;   // SHIFTCK "Shift   Mag."
  QCheckBox* roll = nullptr;  // VRROTACK "rota."
  QLineEdit* ct1 = nullptr;   // SIKI1TX
  QLineEdit* ct2 = nullptr;   // SIKI2TX
};

class RenderedViewDrags : public display::RenderedViewGestures {
 public:
  RenderedViewDrags(VolumeState& volumes, RenderDispatcher& dispatcher, DragControls controls);

  display::DragMode press(display::DragMode hitMode, Qt::MouseButton button, QPointF position) override;
  void move(display::DragMode mode, QPointF position) override;
  void release(display::DragMode endedMode) override;
  // With a projection chosen, the threshold drag does nothing (projections have no opacity thresholds).
  void setPictureModeSelector(const QComboBox* selector) { pictureMode_ = selector; }

 private:
  VolumeState& volumes_;
  RenderDispatcher& dispatcher_;
  DragControls controls_;
  PixelPoint pressPoint_;
  PixelPoint lastPoint_;
  ThresholdDrag threshold_;
  const QComboBox* pictureMode_ = nullptr;
};

}  // namespace kestrave::volume
