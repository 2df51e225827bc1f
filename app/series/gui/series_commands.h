#pragma once
// The "Series" group of the main window: the sort controls read by every import's sort, the
// tenth-step buttons, the image-number click and "Clear".

#include <QCheckBox>
#include <QLabel>
#include <QObject>
#include <QRadioButton>
#include <QScrollBar>
#include <QWidget>
#include <array>
#include <functional>

#include "display/gui/display_commands.h"
#include "frame/operator_dialogs.h"
#include "frame/program_state.h"
#include "series/series_sort.h"

namespace kestrave::series {

struct SeriesControls {
  QWidget* window = nullptr;                   // its caption is the status line
  QScrollBar* imageScroll = nullptr;           // HS1
  QLabel* imageNumber = nullptr;               // Label1
  std::array<QRadioButton*, 4> sortOptions{};  // OP1(0..3)
  QCheckBox* series = nullptr;                 // SRSORTCK
  QCheckBox* order = nullptr;                  // ORDER
  // The comparison window follows the main image range (given the new count; 0 also sets its
  // image number to "0"), and resets its own image to the first one.
  std::function<void(int count)> comparisonRangeFollows;
  std::function<void()> comparisonReset;
  // True while an import runs: catalogue commands are refused until it ends.
  std::function<bool()> catalogueBusy;
};

class SeriesCommands : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kClearPrompt = "Clear image (0..all image or keep no. or clear range: -1 )";

  SeriesCommands(frame::ProgramState& state, frame::OperatorDialogs& dialogs, display::DisplayCommands& display,
                 SeriesControls controls, QObject* parent = nullptr);

  // The sort choice as the controls show it now.
  SortSettings sortSettings() const;

  // Sorts entries start .. end of the catalogue as the controls ask.
  void SSORT(int start, int end);

  void ORDERClicked();
  void NXTSR();
  void PRVSR();
  void imageNumberClicked();
  void CLRIMG();

  float LastClearAnswer() const { return lastClearAnswer_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Moves the main scroll bar (its change handler shows the entry) and the current image.
  void scrollTo(int index);
  void resetToFirstImage();

  frame::ProgramState& state_;
  frame::OperatorDialogs& dialogs_;
  display::DisplayCommands& display_;
  SeriesControls controls_;
  float lastClearAnswer_ = 0.0f;
};

}  // namespace kestrave::series
