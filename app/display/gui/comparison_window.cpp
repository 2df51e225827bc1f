#include "display/gui/comparison_window.h"

namespace kestrave::display {

ComparisonWindow::ComparisonWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("CTDSP2"));
  setWindowTitle(QStringLiteral("CTDSP2"));
}

}  // namespace kestrave::display
