#pragma once
// The main window's side of the comparison viewer: creating its window (hidden at
// start-up and again after the operator closed it), the "Dual" command that opens it
// from the main view, and keeping its scroll bar in step with the catalogue.
//
// Commands that change the catalogue's size call followCatalogueRange(count) wherever they
// set the main scroll bar's range (not the single-file drop on the window), and "Clear"
// calls clearResetIndex() when it moves the main view back to the first entry.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "display/gui/comparison_commands.h"
#include "display/gui/comparison_window.h"
#include "frame/library_exports.h"
#include "frame/operator_dialogs.h"
#include "frame/program_state.h"

namespace kestrave::display {

class ComparisonViewer : public QObject {
  Q_OBJECT

 public:
  ComparisonViewer(frame::ProgramState& state, frame::TessikLibrary& tessik, frame::OperatorDialogs& dialogs,
                   MainViewAccess main, QWidget* mainWindow);
  ~ComparisonViewer() override;

  // Start-up: the window is created, shown without blocking and hidden at once.
  void startUp();

  // "Dual": shows the viewer with the main view's window and slice.
  void DUALBTN();

  // The viewer's scroll bar spans the catalogue (0 .. count - 1).
  void catalogueRangeChanged();
  // The same for a catalogue of `count` entries; an empty one also shows image number 0.
  void followCatalogueRange(int count);
  // "Clear" moved the main view back to the first entry: the viewer follows (its image
  // number reads 0 when nothing is left, whichever of the calls comes last).
  void clearResetIndex();
  // "Clear" emptied the catalogue.
  void catalogueEmptied();

  // The main window ends: the viewer goes with it.
  void unload();

  // The window, created (hidden, through its load) when it was closed.
  ComparisonWindow& window();
  bool windowExists() const { return !window_.isNull(); }

  ComparisonSettings& settings() { return settings_; }

 private:
  frame::ProgramState& state_;
  frame::TessikLibrary& tessik_;
  frame::OperatorDialogs& dialogs_;
  MainViewAccess main_;
  QWidget* mainWindow_;
  ComparisonSettings settings_;
  QPointer<ComparisonWindow> window_;
};

}  // namespace kestrave::display
