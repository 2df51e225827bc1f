#pragma once
// A rectangle shape drawn over its parent: an outline or a filled square. It never takes
// the pointer, so presses reach the picture or window beneath it.

#include <QColor>
#include <QWidget>

namespace kestrave::frame {

class ShapeWidget : public QWidget {
  Q_OBJECT

 public:
  enum class Style { Outline, Filled };

  ShapeWidget(Style style, QColor colour, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Style style_;
  QColor colour_;
};

}  // namespace kestrave::frame
