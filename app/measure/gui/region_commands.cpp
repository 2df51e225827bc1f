/*
 * Connects one region rectangle to its marker widgets, its statistics and the places where they
 * are reported. The rectangle belongs to the window and is reached through pointers, while the
 * shape model is owned here. SHDRAW copies between the two in either direction and then moves the
 * widgets, so code that changes the rectangle calls it with 0 afterwards. ROICLC and ROIVALUE only
 * read the rectangle and write the shared result text.
 */
#include "measure/gui/region_commands.h"

#include <QClipboard>
#include <QGuiApplication>
#include <cmath>

#include "measure/roi_statistics.h"
#include "measure/roi_texts.h"

namespace kestrave::measure {

namespace {

QString local(const std::string& text) {
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

int pixel(float coordinate) {
  return static_cast<int>(std::lround(coordinate));
}

// A missing widget is skipped, so a view may leave out any of its markers.
void place(frame::ShapeWidget* widget, const ShapeGeometry& geometry) {
  if (widget != nullptr) {
    widget->setGeometry(pixel(geometry.left), pixel(geometry.top), pixel(geometry.width), pixel(geometry.height));
  }
}

// The largest region whose short result is refreshed on a slice change.
constexpr int kRefreshedSpan = 128;

}  // namespace

// The handles take their sizes from the widgets once, here. Both start as squares with the side of
// the bottom-right widget's width, then the actual sizes replace that where a widget exists.
RegionCommands::RegionCommands(RegionData data, RegionView view)
    : data_(data),
      view_(view),
      shapes_(view.bottomRight != nullptr ? static_cast<float>(view.bottomRight->width()) : 0.0f) {
  if (view_.topLeft != nullptr) {
    shapes_.topLeft.width = static_cast<float>(view_.topLeft->width());
    shapes_.topLeft.height = static_cast<float>(view_.topLeft->height());
  }
  if (view_.bottomRight != nullptr) shapes_.bottomRight.height = static_cast<float>(view_.bottomRight->height());
}

void RegionCommands::presetClicked(int index) {
  *data_.region = presetRegion(index);
  SHDRAW(0);
}

void RegionCommands::SHDRAW(int direction) {
  if (direction == 0) {
    shapesFromRegion(shapes_, *data_.region);
  } else {
    // The rectangle is updated first because the caption reports its rounded size, not the
    // fractional one of the outline.
    regionFromShapes(shapes_, *data_.region);
    view_.window->setWindowTitle(local(sizeCaption(data_.region->width, data_.region->height)));
  }
  placeShapeWidgets();
}

void RegionCommands::placeShapeWidgets() {
  place(view_.outline, shapes_.outline);
  place(view_.topLeft, shapes_.topLeft);
  place(view_.bottomRight, shapes_.bottomRight);
}

void RegionCommands::ROICLC() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  // Measured once, so that caption, clipboard, result text and picture all report the same
  // numbers.
  const RoiStatistics statistics = computeRoiStatistics(*data_.slice, *data_.region, *data_.offset);
  const MeanAndDeviation result{statistics.mean, statistics.deviation};
  view_.window->setWindowTitle(local(statisticsCaption(statistics, *data_.region, *data_.offset)));
  clipboard->setText(local(clipboardText(result, *data_.offset)));
  *data_.resultText = measure::resultText(result, *data_.offset);

  display::PictureView& picture = *view_.picture;
  const QRect& box = view_.resultBox;
  // The old text is erased before the new one is printed. QRect::right() is left + width - 1, so a
  // box 100 wide at 10 passes 109.
  picture.fillBox(box.left(), box.top(), box.right(), box.bottom(), Qt::black);
  picture.setPixel(box.left(), box.top(), Qt::black);
  picture.printLine(local(*data_.resultText));
}

void RegionCommands::ROIVALUE() {
  const frame::RoiRect& region = *data_.region;
  // A side of 129 returns here and leaves the previous result text as it was.
  if (region.width > kRefreshedSpan || region.height > kRefreshedSpan) return;
  *data_.resultText = measure::resultText(computeMeanAndDeviation(*data_.slice, region), *data_.offset);
}

void RegionCommands::nudge(int dx, int dy) {
  frame::RoiRect& region = *data_.region;
  region.x0 = static_cast<int16_t>(region.x0 + dx);
  region.y0 = static_cast<int16_t>(region.y0 + dy);
  SHDRAW(0);
}

}  // namespace kestrave::measure
