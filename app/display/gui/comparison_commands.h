#pragma once
// The comparison viewer's procedures: showing a catalogue entry with the viewer's own
// window, its text lines, the scroll bar, the steps by tens, the Same... commands that
// copy from the main view, the window prompt and the two picture copies.

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QWidget>
#include <array>
#include <cstdint>
#include <string>

#include "display/gui/picture_view.h"
#include "frame/library_exports.h"
#include "frame/operator_dialogs.h"
#include "frame/program_state.h"
#include "measure/gui/region_commands.h"

namespace kestrave::display {

// Values of the viewer that outlive its window; "Dual" sets them from the main view.
struct ComparisonSettings {
  int16_t compareIndex = 0;
  int16_t compareWidth = 0;
  int16_t compareLevel = 0;
};

// The viewer's own state, discarded with its window.
struct ViewerState {
  frame::SliceBuffer compareSlice{};
  int16_t pixelOffset = 0;
  frame::RoiRect roiRect;
  std::string roiText;
  std::array<uint8_t, 40> header{};     // bottom-up 512 x 512 8-bit picture
  std::array<uint8_t, 1024> palette{};  // linear grey
};

// The main view's controls the viewer reads.
struct MainViewAccess {
  QLineEdit* widthBox = nullptr;   // main WWTX
  QLineEdit* levelBox = nullptr;   // main WCTX
  PictureView* picture = nullptr;  // main PIC1
};

struct ComparisonControls {
  QWidget* window = nullptr;  // its caption is the viewer's information line
  PictureView* picture = nullptr;
  QScrollBar* scroll = nullptr;   // HS1
  QLabel* number = nullptr;       // Label1
  QLineEdit* widthBox = nullptr;  // WWTX
  QLineEdit* levelBox = nullptr;  // WCTX
};

class ComparisonCommands {
 public:
  ComparisonCommands(frame::ProgramState& state, frame::TessikLibrary& tessik, frame::OperatorDialogs& dialogs,
                     ComparisonSettings& settings, ViewerState& viewer, measure::RegionCommands& region,
                     ComparisonControls controls, MainViewAccess main);

  // 0 .. 2047 loads that entry into the viewer's slice; every index then redraws.
  void IMGDSP(int index);
  void WWDSP();
  void OVERLAY();

  void scrollChanged(int value);
  void FFIMG();
  void REWIMG();
  void SAMESP();
  void SAMEWW();
  void SAMEROI();
  void WWSET();
  void CLIPBTN();
  void PIC1TO2BTN();

  // A window drag step: a negative width becomes 0.
  void dragWindow(int16_t width, int16_t level);

  // Writes the viewer's window into its two boxes.
  void showWindowInBoxes();

 private:
  frame::ProgramState& state_;
  frame::TessikLibrary& tessik_;
  frame::OperatorDialogs& dialogs_;
  ComparisonSettings& settings_;
  ViewerState& viewer_;
  measure::RegionCommands& region_;
  ComparisonControls controls_;
  MainViewAccess main_;
};

}  // namespace kestrave::display
