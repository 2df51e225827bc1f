#pragma once
// The main window's volume view and cut controls wired to their commands: "VR",
// "Restore", "Ang", "front", "back", "Photo Real", "cut roi", "to mem", "fix", the depth
// bar VS1 and the depth gauge VH1 with its marker LN1, and the drags on the rendered view.

#include <QCheckBox>
#include <QObject>
#include <QPointF>
#include <QPushButton>
#include <QScrollBar>
#include <memory>

#include "frame/library_exports.h"
#include "frame/operator_dialogs.h"
#include "frame/program_state.h"
#include "volume/cutting.h"
#include "volume/gui/render_view.h"
#include "volume/gui/rendered_view_drags.h"
#include "volume/lumra_calls.h"
#include "volume/render_commands.h"
#include "volume/render_dispatch.h"
#include "volume/volume_state.h"

namespace kestrave::volume {

struct RenderControlWidgets {
  QWidget* window = nullptr;  // its caption is the status line
  RenderWidgets render;
  DragControls drags;
  QCheckBox* fix = nullptr;        // ANGFIXCK
  QScrollBar* depthBar = nullptr;  // VS1
  QWidget* gauge = nullptr;        // VH1
  QWidget* marker = nullptr;       // LN1, a child of the gauge
};

class RenderControls : public QObject {
  Q_OBJECT

 public:
  RenderControls(VolumeState& volumes, frame::ProgramState& program, frame::OperatorDialogs& dialogs,
                 frame::TessikLibrary& tessik, frame::LumraLibrary& lumra, RenderControlWidgets widgets,
                 QObject* parent = nullptr);
  ~RenderControls() override;

  RenderDispatcher& dispatcher() { return *dispatcher_; }
  RenderCommands& commands() { return *commands_; }
  RenderedViewDrags& drags() { return *drags_; }

  // Button handlers; the long ones show the wait cursor.
  void VR();
  void Restore();
  void Ang();
  void front();
  void back();
  void photoRealClicked();
  void cutRegion();
  void toMemory();
  void depthBarChanged(int value);
  // A new choice in the picture-mode selector, or a new slab thickness: the view is drawn again.
  void pictureModeChanged();
  void slabThicknessChanged();
  // Whether a projection is shown, and showing it again through the slices' window after that changed.
  bool showsProjection() const { return dispatcher_->showsProjection(); }
  void rewindowProjection() { dispatcher_->rewindowProjection(); }
  // The final render after a change of the colour ramp.
  void renderFinal();

  // A press on the main window outside the picture, in the window's units.
  void windowPressed(QPointF position);

  // The gauge and the height of its marker, in the window's units.
  GaugeRectangle gaugeRectangle() const;
  float markerHeight() const { return markerY_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CUTGO();
  bool projectionChosen() const { return chosenPictureMode(widgets_.render.pictureMode) != PictureMode::kShaded; }
  // VS1 or the gauge chose a new slab centre: a quick picture while the bar is dragged (sections are quick
  // anyway), else the final one.
  void walkSlab(float centre, bool dragging);

  VolumeState& volumes_;
  frame::ProgramState& program_;
  RenderControlWidgets widgets_;
  std::unique_ptr<LumraCalls> lumra_;
  std::unique_ptr<RenderView> view_;
  std::unique_ptr<RenderDispatcher> dispatcher_;
  std::unique_ptr<RenderCommands> commands_;
  std::unique_ptr<Cutting> cutting_;
  std::unique_ptr<RenderedViewDrags> drags_;
  float markerY_ = 0;  // LN1.Y1 = LN1.Y2
};

}  // namespace kestrave::volume
