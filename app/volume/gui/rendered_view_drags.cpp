/*
 * Turns presses, moves and releases on a rendered view into new angles, pan or thresholds, and
 * renders the result. The press chooses the drag mode and stores the point from which the first
 * move is measured; moves then render with VRDISP(0) and the release with VRDISP(2). The
 * renderBusy flag in the shared volume state is raised around these renders, and move returns at
 * once while it is set.
 */
#include "volume/gui/rendered_view_drags.h"

#include <QCoreApplication>

#include "frame/number_conventions.h"
#include "volume/gui/busy_cursor.h"
#include "volume/gui/render_view.h"

namespace kestrave::volume {

using display::DragMode;

RenderedViewDrags::RenderedViewDrags(VolumeState& volumes, RenderDispatcher& dispatcher, DragControls controls)
    : volumes_(volumes), dispatcher_(dispatcher), controls_(controls) {}

DragMode RenderedViewDrags::press(DragMode hitMode, Qt::MouseButton button, QPointF position) {
  const PixelPoint point = roundedPoint(static_cast<float>(position.x()), static_cast<float>(position.y()));
  if (button == Qt::RightButton) {
    // Returning hitMode unchanged leaves the press to whatever the hit test had decided.
    if (chosenPictureMode(pictureMode_) != PictureMode::kShaded) return hitMode;
    lastPoint_ = point;
    // The boxes are read only here; later moves continue from threshold_ and write the boxes
    // without reading them back.
    threshold_ = startThresholdDrag(controls_.ct1->text().toStdString(), controls_.ct2->text().toStdString());
    return display::kDragThreshold;
  }
  if (button == Qt::LeftButton && hitMode == display::kPressedOutside && volumes_.renderBusy == 0) {
    pressPoint_ = point;
    lastPoint_ = point;
    return display::kDragWindow;
  }
  return hitMode;
}

void RenderedViewDrags::move(DragMode mode, QPointF position) {
  if (volumes_.renderBusy != 0 || volumes_.volumeLoaded != 1) return;
  const float x = static_cast<float>(position.x());
  const float y = static_cast<float>(position.y());
  if (mode == display::kDragWindow) {
    volumes_.renderBusy = 1;
    RotationKind kind = RotationKind::SpinTilt;
    // Pan is tested first, so it wins when both boxes are ticked.
    if (controls_.pan->isChecked()) {
      kind = RotationKind::Pan;
    } else if (controls_.roll->isChecked()) {
      kind = RotationKind::Roll;
    }
    rotationStep(kind, x, y, lastPoint_, pressPoint_, volumes_.viewAngles, volumes_.renderPan);
    dispatcher_.VRDISP(0);
    volumes_.renderBusy = 0;
    // Advanced only by handled moves, so the next step also covers the distance of moves dropped
    // meanwhile.
    lastPoint_ = roundedPoint(x, y);
    // Comes after the flag is cleared and lastPoint_ is updated, so a move delivered in here
    // starts from the right point.
    QCoreApplication::processEvents();
  } else if (mode == display::kDragThreshold) {
    // Busy as well, so that moves delivered while the preview is shown are dropped rather
    // than nesting renders.
    volumes_.renderBusy = 1;
    const Thresholds thresholds = thresholdStep(threshold_, x, y, lastPoint_);
    // Written before VRDISP so that a render reading the boxes finds the new thresholds.
    controls_.ct1->setText(QString::fromStdString(frame::writePlain(thresholds.ct1)));
    controls_.ct2->setText(QString::fromStdString(frame::writePlain(thresholds.ct2)));
    dispatcher_.VRDISP(0);
    volumes_.renderBusy = 0;
    lastPoint_ = roundedPoint(x, y);
  }
}

void RenderedViewDrags::release(DragMode endedMode) {
  // Drags that press did not start in one of these two modes end without a render.
  if (endedMode != display::kDragWindow && endedMode != display::kDragThreshold) return;
  if (volumes_.volumeLoaded != 1) return;
  BusyCursor busy;
  volumes_.renderBusy = 1;
  dispatcher_.VRDISP(2);
  volumes_.renderBusy = 0;
}

}  // namespace kestrave::volume
