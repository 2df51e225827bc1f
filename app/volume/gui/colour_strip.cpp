/*
 * Keeps its own copy of a colour table and paints one column per entry, so later changes to the
 * caller's table appear after another showTable call.
 */
#include "volume/gui/colour_strip.h"

#include <QPainter>

namespace kestrave::volume {

ColourStrip::ColourStrip(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("COLORSTRIP"));
  setFixedSize(256, kStrokeHeight);
}

void ColourStrip::showTable(const ColourTable& table) {
  table_ = table;
  update();
}

QColor ColourStrip::strokeColour(int entry) const {
  // Bounded because QColor accepts channels from 0 to 255.
  const auto channel = [this](size_t index) { return qBound(0, static_cast<int>(table_[index]), 255); };
  const size_t i = static_cast<size_t>(entry);
  return QColor(channel(i), channel(256 + i), channel(512 + i));
}

void ColourStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (int i = 0; i < 256; ++i) {
    painter.setPen(strokeColour(i));
    // Both end points are drawn, hence the height minus one.
    painter.drawLine(i, 0, i, kStrokeHeight - 1);
  }
}

}  // namespace kestrave::volume
