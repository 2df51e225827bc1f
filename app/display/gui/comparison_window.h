#pragma once
// The comparison window CTDSP2: a second slice picture with its own window, region and
// scroll bar beside the main window. Its procedures are in ComparisonCommands; this
// class builds the controls, holds the viewer's own state and runs the window load.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QWidget>
#include <memory>

#include "display/gui/comparison_commands.h"
#include "display/gui/picture_view.h"
#include "display/gui/slice_view_input.h"
#include "frame/gui/shape_widget.h"
#include "frame/library_exports.h"
#include "frame/operator_dialogs.h"
#include "frame/program_state.h"
#include "measure/gui/region_commands.h"

namespace kestrave::display {

class ComparisonWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHandleSide = 7;  // LH1, RH1

  ComparisonWindow(frame::ProgramState& state, frame::TessikLibrary& tessik, frame::OperatorDialogs& dialogs,
                   ComparisonSettings& settings, MainViewAccess main, QWidget* parent = nullptr);
  ~ComparisonWindow() override;

  ComparisonCommands& commands() { return *commands_; }
  measure::RegionCommands& region() { return *region_; }
  SliceViewInput& input() { return *input_; }
  ViewerState& viewer() { return *viewer_; }
  PictureView& picture() { return *picture_; }
  QScrollBar& scroll() { return *scroll_; }
  QLabel& number() { return *number_; }
  QLineEdit& widthBox() { return *widthBox_; }
  QLineEdit& levelBox() { return *levelBox_; }

 signals:
  // The operator closed the window: it is discarded with its own state.
  void closing();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* createPictureArea();
  QWidget* createControls();
  QPushButton* button(const char* name, const char* caption);
  void load();

  std::unique_ptr<ViewerState> viewer_;
  PictureView* picture_ = nullptr;
  frame::ShapeWidget* outline_ = nullptr;      // SH1
  frame::ShapeWidget* topLeft_ = nullptr;      // LH1
  frame::ShapeWidget* bottomRight_ = nullptr;  // RH1
  QScrollBar* scroll_ = nullptr;               // HS1
  QLabel* number_ = nullptr;                   // Label1
  QLineEdit* widthBox_ = nullptr;              // WWTX
  QLineEdit* levelBox_ = nullptr;              // WCTX
  std::unique_ptr<measure::RegionCommands> region_;
  std::unique_ptr<ComparisonCommands> commands_;
  SliceViewInput* input_ = nullptr;
};

}  // namespace kestrave::display
