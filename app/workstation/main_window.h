#pragma once
// The main window CTDSPF: builds the controls, runs the start-up sequence and hands every
// event to the command object of the subsystem that owns it. It is the one place that wires
// every room together, so nothing else in the program includes it.

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "display/gui/comparison_viewer.h"
#include "display/gui/comparison_window.h"
#include "display/gui/display_commands.h"
#include "display/gui/picture_view.h"
#include "display/gui/slice_view_input.h"
#include "frame/gui/shape_widget.h"
#include "frame/gui/text_box.h"
#include "frame/library_exports.h"
#include "frame/operator_dialogs.h"
#include "frame/program_state.h"
#include "measure/gui/region_commands.h"
#include "import/gui/import_commands.h"
#include "series/gui/series_commands.h"
#include "volume/gui/parameter_commands.h"
#include "volume/gui/volume_commands.h"
#include "volume/gui/render_controls.h"
#include "volume/volume_state.h"

class QGroupBox;

namespace kestrave::workstation {

using frame::LumraLibrary;
using frame::ShapeWidget;
using frame::TextBox;
using frame::OperatorDialogs;
using frame::ProgramState;
using frame::TessikLibrary;

struct ProgramServices {
  std::string appFolder;      // the program's folder: "TAVRIN.INI", "ATEMP", "PARAM.DAT"
  std::string libraryFolder;  // where libtessik.so and liblumra.so lie (beside the program)
  OperatorDialogs* dialogs = nullptr;
  // Told the text naming a library or export found missing during a command. The program
  // shows it and ends; when empty, that is what happens.
  std::function<void(const std::string&)> onMissingExport;
};

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHandleSide = 7;  // the region's corner handles LH1, RH1

  explicit MainWindow(ProgramServices services, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The start-up sequence, run once before the window is first shown. False when a
  // library or one of its exports is missing (already reported): the program ends.
  bool runStartup();

  ProgramState& state() { return *state_; }
  TessikLibrary& tessik() { return tessik_; }
  LumraLibrary& lumra() { return lumra_; }
  OperatorDialogs& dialogs() { return *services_.dialogs; }
  display::DisplayCommands& displayCommands() { return *displayCommands_; }
  display::PictureView& picture() { return *picture_; }
  display::ComparisonWindow& comparisonWindow() { return comparisonViewer_->window(); }
  display::ComparisonViewer& comparisonViewer() { return *comparisonViewer_; }
  measure::RegionCommands& regionCommands() { return *regionCommands_; }
  display::SliceViewInput& sliceInput() { return *sliceInput_; }
  series::SeriesCommands& seriesCommands() { return *seriesCommands_; }
  import::ImportCommands& importCommands() { return *importCommands_; }
  volume::VolumeState& volumeState() { return *volumeState_; }
  volume::VolumeCommands& volumeCommands() { return *volumeCommands_; }
  volume::ParameterCommands& parameterCommands() { return *parameterCommands_; }
  volume::RenderControls& renderControls() { return *renderControls_; }

  // Places the region outline and its handles from the region rectangle.
  void placeRegionShapes();
  void setRegionShapesVisible(bool visible);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void reportMissingExport(const std::string& message);

  QGroupBox* createImportGroup();
  QGroupBox* createSeriesGroup();
  QGroupBox* createWindowGroup();
  QGroupBox* createViewGroup();
  QGroupBox* createVolumeGroup();
  QGroupBox* createRenderGroup();
  QGroupBox* createCutGroup();
  QWidget* createPictureArea();
  void createDisplayCommands();
  void createRegionAndViewerCommands();
  void createCatalogueCommands();
  void createVolumeCommands();
  void createRenderCommands();

  QPushButton* button(const char* name, const char* caption);
  QCheckBox* checkBox(const char* name, const char* caption);
  QRadioButton* optionButton(const char* name, const char* caption);
  TextBox* textBox(const char* name, const char* text, int width = 44);
  QLabel* label(const char* name, const char* caption);

  ProgramServices services_;
  std::unique_ptr<ProgramState> state_;
  std::unique_ptr<volume::VolumeState> volumeState_;  // outlives the commands that use it
  TessikLibrary tessik_;
  LumraLibrary lumra_;

  display::PictureView* picture_ = nullptr;
  ShapeWidget* regionOutline_ = nullptr;      // SH1
  ShapeWidget* topLeftHandle_ = nullptr;      // LH1
  ShapeWidget* bottomRightHandle_ = nullptr;  // RH1
  QScrollBar* imageScroll_ = nullptr;         // HS1
  QLabel* imageNumber_ = nullptr;             // Label1
  TextBox* widthBox_ = nullptr;               // WWTX
  TextBox* levelBox_ = nullptr;               // WCTX
  QCheckBox* memorise_ = nullptr;             // MEMOWWCK
  QRadioButton* sortOptions_[4] = {};         // OP1(0..3)

  std::unique_ptr<display::DisplayCommands> displayCommands_;
  std::unique_ptr<measure::RegionCommands> regionCommands_;
  display::SliceViewInput* sliceInput_ = nullptr;
  display::ComparisonViewer* comparisonViewer_ = nullptr;
  std::unique_ptr<series::SeriesCommands> seriesCommands_;
  std::unique_ptr<import::ImportCommands> importCommands_;

  volume::ColourStrip* colourStrip_ = nullptr;
  std::unique_ptr<volume::VolumeCommands> volumeCommands_;
  std::unique_ptr<volume::ParameterCommands> parameterCommands_;
  volume::RenderControls* renderControls_ = nullptr;
};

}  // namespace kestrave::workstation
