#pragma once
// The main view's window/level commands: showing a slice, redrawing after a window
// change, the text overlay, the preset buttons, the window prompt and the image change.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>

#include "display/gui/picture_view.h"
#include "frame/library_exports.h"
#include "frame/operator_dialogs.h"
#include "frame/program_state.h"

namespace kestrave::display {

// The main window's controls the display commands read and write.
struct DisplayControls {
  QWidget* window = nullptr;  // its caption is the status line
  PictureView* picture = nullptr;
  QLineEdit* widthBox = nullptr;      // WWTX
  QLineEdit* levelBox = nullptr;      // WCTX
  QCheckBox* memorise = nullptr;      // MEMOWWCK
  QLabel* imageNumber = nullptr;      // Label1
  QScrollBar* imageScroll = nullptr;  // HS1
  std::function<void(bool)> setRegionShapesVisible;
};

class DisplayCommands {
 public:
  // Preset indices of the four preset buttons.
  static constexpr int kHeadPreset = 0;
  static constexpr int kAbdomenPreset = 2;
  static constexpr int kChestPreset = 3;
  static constexpr int kBonePreset = 4;

  DisplayCommands(frame::ProgramState& state, frame::TessikLibrary& tessik, frame::OperatorDialogs& dialogs,
                  DisplayControls controls);

  // Refreshes the region's mean and deviation for the new slice (ROIVALUE) when the image
  // changes; set by the measurement commands.
  void setRegionValueRefresh(std::function<void()> refresh) { regionValueRefresh_ = std::move(refresh); }
  // While `shown` answers true, the presets and the window boxes apply to the projection on the picture
  // box (through `apply`) instead of drawing the slice.
  void setProjectionWindowing(std::function<bool()> shown, std::function<void()> apply) {
    projectionShown_ = std::move(shown);
    applyToProjection_ = std::move(apply);
  }

  void IMGDSP(int index);
  void WWDSP();
  void OVERLAY();

  void presetClicked(int preset);
  void WWSET();
  void windowBoxDoubleClicked();
  void imageScrollChanged(int value);

  // The caption naming the file that could not be read, empty after a good load.
  const QString& loadFailureCaption() const { return loadFailureCaption_; }

 private:
  void drawCurrentSlice();
  void showWindowInBoxes();

  frame::ProgramState& state_;
  frame::TessikLibrary& tessik_;
  frame::OperatorDialogs& dialogs_;
  DisplayControls controls_;
  std::function<void()> regionValueRefresh_;
  std::function<bool()> projectionShown_;
  std::function<void()> applyToProjection_;
  QString loadFailureCaption_;
};

}  // namespace kestrave::display
