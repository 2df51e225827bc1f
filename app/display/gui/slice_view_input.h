#pragma once
// Pointer and arrow keys on a slice picture: a press picks the drag by the hit test (or
// the window drag with the right button), moves drag the region, its handles or the
// window, the release measures the region or redraws the text lines. The arrows move the
// region one pixel per key-down and measure it when the key comes up.

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <cstdint>
#include <functional>

#include "display/gui/picture_view.h"
#include "display/slice_gestures.h"
#include "measure/gui/region_commands.h"

class QKeyEvent;
class QMouseEvent;

namespace kestrave::display {

// What the picture's window provides to the gestures.
struct SliceViewHooks {
  // True while the picture shows a slice (the main view may show a rendered picture).
  std::function<bool()> showsSlice;
  std::function<int16_t()> windowWidth;
  std::function<int16_t()> windowLevel;
  // A window drag step: take the values, show them, let pending events run, redraw.
  std::function<void(int16_t width, int16_t level)> dragWindow;
  // The window drag ended: the text lines are printed again.
  std::function<void()> windowDragEnded;
};

// The drags of a rendered view (rotation, pan, thresholds) that the rendering commands
// provide; while none are set, such presses drag nothing.
class RenderedViewGestures {
 public:
  virtual ~RenderedViewGestures() = default;
  // The drag a press starts, given the hit test's choice.
  virtual DragMode press(DragMode hitMode, Qt::MouseButton button, QPointF position) = 0;
  virtual void move(DragMode mode, QPointF position) = 0;
  // Called with the drag already ended (the mode is idle again).
  virtual void release(DragMode endedMode) = 0;
};

class SliceViewInput : public QObject {
  Q_OBJECT

 public:
  SliceViewInput(PictureView* picture, measure::RegionCommands& region, SliceViewHooks hooks);

  void setRenderedViewGestures(RenderedViewGestures* gestures) { renderedGestures_ = gestures; }

  DragMode dragMode() const { return mode_; }
  QPoint pressPoint() const { return pressPoint_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void press(const QMouseEvent& event);
  void move(const QMouseEvent& event);
  void release();
  bool keyDown(const QKeyEvent& event);
  bool keyUp(const QKeyEvent& event);

  PictureView* picture_;
  measure::RegionCommands& region_;
  SliceViewHooks hooks_;
  RenderedViewGestures* renderedGestures_ = nullptr;

  DragMode mode_ = kDragIdle;
  QPoint pressPoint_;
  int16_t widthAtPress_ = 0;
  int16_t levelAtPress_ = 0;
};

}  // namespace kestrave::display
