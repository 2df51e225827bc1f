#include "display/gui/comparison_viewer.h"

#include <algorithm>

#include "frame/number_conventions.h"

namespace kestrave::display {

ComparisonViewer::ComparisonViewer(frame::ProgramState& state, frame::TessikLibrary& tessik,
                                   frame::OperatorDialogs& dialogs, MainViewAccess main, QWidget* mainWindow)
    : QObject(mainWindow), state_(state), tessik_(tessik), dialogs_(dialogs), main_(main), mainWindow_(mainWindow) {}

// The window refers to the settings held here, so it goes first.
ComparisonViewer::~ComparisonViewer() {
  delete window_.data();
}

ComparisonWindow& ComparisonViewer::window() {
  if (window_.isNull()) {
    window_ = new ComparisonWindow(state_, tessik_, dialogs_, settings_, main_, mainWindow_);
    ComparisonWindow* created = window_.data();
    // Closed by the operator: forget it at once (it is deleted later), so the next use
    // builds a fresh one.
    connect(created, &ComparisonWindow::closing, this, [this, created] {
      if (window_.data() == created) window_.clear();
    });
  }
  return *window_;
}

void ComparisonViewer::startUp() {
  ComparisonWindow& viewer = window();
  viewer.show();
  viewer.hide();
}

void ComparisonViewer::DUALBTN() {
  ComparisonWindow& viewer = window();
  viewer.show();
  viewer.raise();
  viewer.scroll().setRange(0, state_.imageCatalogue.count - 1);

  state_.windowWidth = frame::textTo16(main_.widthBox->text().toStdString());
  state_.windowLevel = frame::textTo16(main_.levelBox->text().toStdString());
  viewer.widthBox().setText(QString::fromStdString(frame::writePlain(state_.windowWidth)));
  viewer.levelBox().setText(QString::fromStdString(frame::writePlain(state_.windowLevel)));

  settings_.compareIndex = state_.currentImageIndex;
  settings_.compareWidth = state_.windowWidth;
  settings_.compareLevel = state_.windowLevel;
  if (state_.imageCatalogue.count > 0) {
    viewer.scroll().setValue(settings_.compareIndex);
    viewer.commands().IMGDSP(settings_.compareIndex);
  }
}

void ComparisonViewer::catalogueRangeChanged() {
  window().scroll().setRange(0, state_.imageCatalogue.count - 1);
}

void ComparisonViewer::followCatalogueRange(int count) {
  ComparisonWindow& viewer = window();
  viewer.scroll().setRange(0, count - 1);
  // A shorter range pulls the scroll bar down, but its handler does nothing below two
  // entries: an index left past the last entry would name a slice no longer catalogued.
  const int last = std::max(count - 1, 0);
  if (settings_.compareIndex > last) {
    settings_.compareIndex = static_cast<int16_t>(last);
    viewer.number().setText(QString::number(count > 0 ? last + 1 : 0));
  }
  if (count == 0) catalogueEmptied();
}

void ComparisonViewer::clearResetIndex() {
  ComparisonWindow& viewer = window();
  settings_.compareIndex = 0;
  viewer.scroll().setValue(0);
  viewer.number().setText(state_.imageCatalogue.count > 0 ? QStringLiteral("1") : QStringLiteral("0"));
}

void ComparisonViewer::catalogueEmptied() {
  window().number().setText(QStringLiteral("0"));
}

void ComparisonViewer::unload() {
  if (!window_.isNull()) {
    ComparisonWindow* viewer = window_.data();
    window_.clear();
    viewer->close();
  }
}

}  // namespace kestrave::display
