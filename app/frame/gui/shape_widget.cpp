/*
 * Paints a plain rectangle, filled or outlined, and lets mouse events through to whatever lies
 * beneath.
 */
#include "frame/gui/shape_widget.h"

#include <QPainter>

namespace kestrave::frame {

ShapeWidget::ShapeWidget(Style style, QColor colour, QWidget* parent)
    : QWidget(parent), style_(style), colour_(colour) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
}

void ShapeWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (style_ == Style::Filled) {
    painter.fillRect(rect(), colour_);
  } else {
    painter.setPen(colour_);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline extends one pixel beyond the size given, so a widget 10 wide passes 9.
    painter.drawRect(0, 0, width() - 1, height() - 1);
  }
}

}  // namespace kestrave::frame
