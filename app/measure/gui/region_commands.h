#pragma once
// The region of interest of one picture: its size presets, keeping the rectangle and the
// marker shapes in step (SHDRAW), the full statistics (ROICLC) and the short result
// refreshed on a slice change (ROIVALUE). The main window and the comparison viewer each
// own one, over their own slice, offset, rectangle and result text.

#include <QRect>
#include <QWidget>
#include <string>

#include "display/gui/picture_view.h"
#include "frame/gui/shape_widget.h"
#include "frame/program_state.h"
#include "measure/region_shapes.h"

namespace kestrave::measure {

// The data a region works on; all of it belongs to the window.
struct RegionData {
  frame::RoiRect* region = nullptr;
  std::string* resultText = nullptr;
  const frame::SliceBuffer* slice = nullptr;
  const int16_t* offset = nullptr;
};

// Where a region shows itself.
struct RegionView {
  QWidget* window = nullptr;  // its caption reports sizes and statistics
  display::PictureView* picture = nullptr;
  frame::ShapeWidget* outline = nullptr;      // SH1
  frame::ShapeWidget* topLeft = nullptr;      // LH1
  frame::ShapeWidget* bottomRight = nullptr;  // RH1
  QRect resultBox;                            // erased before the result is printed at its top-left corner
};

class RegionCommands {
 public:
  RegionCommands(RegionData data, RegionView view);

  // The size presets 256, 128, 64 (ROIS index 0, 1, 2): no statistics.
  void presetClicked(int index);

  // 0: rectangle to shapes. Otherwise shapes to rectangle with the size in the caption.
  void SHDRAW(int direction);

  // Full statistics into the caption, the clipboard, the result text and the picture.
  void ROICLC();

  // Mean and deviation into the result text, for regions of at most 128 x 128.
  void ROIVALUE();

  // Moves the rectangle by whole pixels (the arrow keys), then shows it.
  void nudge(int dx, int dy);

  RegionShapes& shapes() { return shapes_; }
  const frame::RoiRect& region() const { return *data_.region; }
  const std::string& resultText() const { return *data_.resultText; }

  // Places the marker widgets where the shape model says.
  void placeShapeWidgets();

 private:
  RegionData data_;
  RegionView view_;
  RegionShapes shapes_;
};

}  // namespace kestrave::measure
