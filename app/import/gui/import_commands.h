#pragma once
// The five import paths of the main window: "Read", "1-File", "RawRead", files dropped on the
// picture and a file dropped on the window.

#include <QObject>
#include <QScrollBar>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "display/gui/display_commands.h"
#include "frame/operator_dialogs.h"
#include "frame/program_state.h"
#include "import/catalogue_import.h"
#include "import/dicom_reader.h"
#include "series/gui/series_commands.h"

namespace kestrave::import {

struct ImportControls {
  QWidget* window = nullptr;          // caption (status line); takes the window drop
  QWidget* picture = nullptr;         // PIC1; takes the picture drop
  QScrollBar* imageScroll = nullptr;  // HS1
  std::function<void(bool)> setRegionShapesVisible;
  // The comparison window follows the main image range (given the new count).
  std::function<void(int count)> comparisonRangeFollows;
  // True while another command reads the catalogue between its yields: imports wait.
  std::function<bool()> catalogueBusy;
};

class ImportCommands : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kFolderPrompt = "Folder name (including \\)=";

  ImportCommands(frame::ProgramState& state, frame::OperatorDialogs& dialogs, display::DisplayCommands& display,
                 series::SeriesCommands& series, ImportControls controls, QObject* parent = nullptr);

  void DSORT();     // "Read"
  void Command3();  // "1-File"
  void RAWRD();     // "RawRead"
  void dropOnPicture(const std::vector<std::string>& paths);
  void dropOnWindow(const std::vector<std::string>& paths);

  // True while a folder import runs (it lets events run between files).
  bool importRunning() const { return importRunning_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setCaption(const std::string& text);
  void setImageRange();
  void showFirstEntryIfCurrent();
  std::string askFolder(const std::string& chosenPath);
  // After an import: the files passed over, as a note that does not stop the operator.
  void tellSkipped(const SkippedFiles& skipped);
  void tellSkipped(const FileImport& file, const std::string& name);
  bool refused() const { return importRunning_ || (controls_.catalogueBusy && controls_.catalogueBusy()); }

  frame::ProgramState& state_;
  frame::OperatorDialogs& dialogs_;
  display::DisplayCommands& display_;
  series::SeriesCommands& series_;
  ImportControls controls_;
  DicomReader reader_;
  bool importRunning_ = false;
};

}  // namespace kestrave::import
