/*
 * Filters the picture's mouse and key events and turns them into one drag at a time. The press
 * chooses the mode, each move acts on it, and the release ends it and triggers the follow-up work.
 * Region and handle drags change the shared region shapes and redraw them, while window drags and
 * rendered-view drags are handed to the hooks or the gesture object.
 */
#include "display/gui/slice_view_input.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "frame/number_conventions.h"

namespace kestrave::display {

namespace {

bool isArrow(int key) {
  return key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down;
}

}  // namespace

SliceViewInput::SliceViewInput(PictureView* picture, measure::RegionCommands& region, SliceViewHooks hooks)
    : QObject(picture), picture_(picture), region_(region), hooks_(std::move(hooks)) {
  // The picture is also this object's parent, so the filter is deleted along with the view it
  // watches.
  picture_->installEventFilter(this);
}

bool SliceViewInput::eventFilter(QObject* watched, QEvent* event) {
  if (watched != picture_) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      press(static_cast<const QMouseEvent&>(*event));
      return true;
    case QEvent::MouseButtonDblClick:
      return true;  // the second click of a double click starts no gesture
    case QEvent::MouseMove:
      move(static_cast<const QMouseEvent&>(*event));
      return true;
    case QEvent::MouseButtonRelease:
      release();
      return true;
    case QEvent::KeyPress:
      return keyDown(static_cast<const QKeyEvent&>(*event));
    case QEvent::KeyRelease:
      return keyUp(static_cast<const QKeyEvent&>(*event));
    default:
      return false;
  }
}

void SliceViewInput::press(const QMouseEvent& event) {
  const QPointF position = event.position();
  const float x = static_cast<float>(position.x());
  const float y = static_cast<float>(position.y());
  pressPoint_ = QPoint(frame::roundHalfEven16(x), frame::roundHalfEven16(y));
  mode_ = hitTest(region_.shapes(), x, y);
  if (hooks_.showsSlice()) {
    // On a slice the right button overrides the hit test, so a window drag can start on top of the
    // region. The values at the press are kept because each step is computed from them, not from
    // the previous step.
    if (event.button() == Qt::RightButton) {
      widthAtPress_ = hooks_.windowWidth();
      levelAtPress_ = hooks_.windowLevel();
      mode_ = kDragWindow;
    }
  } else if (renderedGestures_ != nullptr) {
    mode_ = renderedGestures_->press(mode_, event.button(), position);
  }
}

void SliceViewInput::move(const QMouseEvent& event) {
  const float x = static_cast<float>(event.position().x());
  const float y = static_cast<float>(event.position().y());
  // The shape drags come before the test for a slice, so they also work over a rendered picture if
  // the press left such a mode.
  switch (mode_) {
    case kDragRegion:
      if (moveRegion(region_.shapes(), x, y)) region_.SHDRAW(1);
      return;
    case kDragTopLeft:
      dragTopLeftHandle(region_.shapes(), x, y);
      region_.SHDRAW(1);
      return;
    case kDragBottomRight:
      dragBottomRightHandle(region_.shapes(), x, y);
      region_.SHDRAW(1);
      return;
    default:
      break;
  }
  if (hooks_.showsSlice()) {
    if (mode_ == kDragWindow) {
      // Horizontal movement sets the width and vertical movement the level.
      hooks_.dragWindow(windowDragValue(x, static_cast<int16_t>(pressPoint_.x()), widthAtPress_),
                        windowDragValue(y, static_cast<int16_t>(pressPoint_.y()), levelAtPress_));
    }
  } else if (renderedGestures_ != nullptr && (mode_ == kDragWindow || mode_ == kDragThreshold)) {
    renderedGestures_->move(mode_, event.position());
  }
}

void SliceViewInput::release() {
  // The mode goes idle before any callback runs, so code called from here sees the drag as ended.
  // The release after a double click finds it idle already and does nothing on a slice.
  const DragMode ended = mode_;
  mode_ = kDragIdle;
  if (hooks_.showsSlice()) {
    if (ended == kDragWindow) {
      hooks_.windowDragEnded();
    } else if (ended != kDragIdle && ended != kDragThreshold) {
      // Reached after region and handle drags, and also after a plain click beside the region,
      // since kPressedOutside is not excluded.
      region_.ROICLC();
    }
  } else if (renderedGestures_ != nullptr && (ended == kDragWindow || ended == kDragThreshold)) {
    renderedGestures_->release(ended);
  }
}

bool SliceViewInput::keyDown(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Left:
      // Screen rows grow downwards, so Up is -1 and Down is +1 in the second argument.
      region_.nudge(-1, 0);
      return true;
    case Qt::Key_Up:
      region_.nudge(0, -1);
      return true;
    case Qt::Key_Right:
      region_.nudge(1, 0);
      return true;
    case Qt::Key_Down:
      region_.nudge(0, 1);
      return true;
    default:
      return false;
  }
}

bool SliceViewInput::keyUp(const QKeyEvent& event) {
  if (!isArrow(event.key())) return false;
  // A held key repeats as press and release pairs on some platforms: only the real
  // release measures, so holding a key computes the statistics once.
  if (!event.isAutoRepeat()) region_.ROICLC();
  // Repeats are consumed too, although they measure nothing.
  return true;
}

}  // namespace kestrave::display
