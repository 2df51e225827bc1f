/*
 * Carries a window or slice change through to the screen: new values go into the program state,
 * the slice is transferred into the 8-bit display picture, and that picture is drawn over the
 * whole surface. Drawing wipes earlier text, so OVERLAY has to follow it wherever the text lines
 * are wanted. While a projection is shown, presets and box edits go to its callback instead of the
 * slice.
 */
#include "display/gui/display_commands.h"

#include <QClipboard>
#include <QGuiApplication>

#include "display/overlay_text.h"
#include "display/slice_display.h"
#include "frame/number_conventions.h"

namespace kestrave::display {

using frame::textTo16;
using frame::writePlain;

DisplayCommands::DisplayCommands(frame::ProgramState& state, frame::TessikLibrary& tessik,
                                 frame::OperatorDialogs& dialogs, DisplayControls controls)
    : state_(state), tessik_(tessik), dialogs_(dialogs), controls_(std::move(controls)) {}

void DisplayCommands::drawCurrentSlice() {
  controls_.picture->drawBottomUpPicture(state_.displayPicture.pixels.data(), state_.displayPicture.palette.data());
}

void DisplayCommands::showWindowInBoxes() {
  controls_.widthBox->setText(QString::fromStdString(writePlain(state_.windowWidth)));
  controls_.levelBox->setText(QString::fromStdString(writePlain(state_.windowLevel)));
}

void DisplayCommands::IMGDSP(int index) {
  DisplayOutcome outcome = prepareImageDisplay(state_, tessik_, index);
  if (outcome.loadedEntry) {
    // Reset only when an entry was loaded: a redraw (-1) or a clear (9999) leaves an earlier
    // failure caption standing for OVERLAY.
    loadFailureCaption_.clear();
    if (outcome.load.outcome == frame::SliceLoadResult::Outcome::Unreadable) {
      loadFailureCaption_ =
          QStringLiteral("Cannot read ") + QString::fromLocal8Bit(outcome.load.unreadablePath.c_str());
      if (!outcome.load.failure.empty()) {
        loadFailureCaption_ += QStringLiteral(": ") + QString::fromStdString(outcome.load.failure);
      }
      controls_.window->setWindowTitle(loadFailureCaption_);
    }
  }
  // The surface keeps what is drawn, so text printed later sits on the picture and a
  // repaint shows both.
  if (outcome.drawn) drawCurrentSlice();
}

// Takes the boxes as the source, so a caller that has changed the width or level in the state must
// run showWindowInBoxes first, or its values are overwritten here.
void DisplayCommands::WWDSP() {
  state_.windowWidth = textTo16(controls_.widthBox->text().toStdString());
  state_.windowLevel = textTo16(controls_.levelBox->text().toStdString());
  transferSlice(state_, tessik_);
  drawCurrentSlice();
}

void DisplayCommands::OVERLAY() {
  PictureView& picture = *controls_.picture;
  // Called for the text position it sets: the next printLine starts at the top left corner.
  picture.setPixel(0, 0, Qt::black);
  controls_.window->setWindowTitle(QString::fromLatin1(kOverlayCaption));
  int index = state_.currentImageIndex;
  if (index >= 0 && index < frame::kCatalogueCapacity) {
    const frame::CatalogueEntry& entry = state_.imageCatalogue.entries[static_cast<size_t>(index)];
    for (const std::string& line : overlayLines(informationLine(index, entry), entry.fileName)) {
      picture.printLine(QString::fromLocal8Bit(line.data(), static_cast<qsizetype>(line.size())));
    }
  }
  // Row 496 leaves 16 rows above the bottom edge for the region text, which is printed even when
  // the index lies outside the catalogue.
  picture.setPixel(0, 496, Qt::black);
  picture.printLine(QString::fromLocal8Bit(state_.roiText.data(), static_cast<qsizetype>(state_.roiText.size())));
  // An entry that could not be read shows the previous pixels under its own line; the
  // caption says which file was missing instead of the column header.
  if (!loadFailureCaption_.isEmpty()) controls_.window->setWindowTitle(loadFailureCaption_);
}

void DisplayCommands::presetClicked(int preset) {
  const bool projection = projectionShown_ && projectionShown_();
  // Mode 1 blocks the presets unless a projection is there to receive them; imageScrollChanged
  // sets the mode back to 0.
  if (state_.displayMode == 1 && !projection) return;
  if (preset < 0 || preset >= static_cast<int>(state_.windowPresets.size())) return;
  frame::WindowPreset& stored = state_.windowPresets[static_cast<size_t>(preset)];
  // With the box ticked, the click stores the typed values in the preset and then applies them as
  // usual. The tick is removed so that the next click recalls a preset instead of overwriting it.
  if (controls_.memorise->isChecked()) {
    stored.width = textTo16(controls_.widthBox->text().toStdString());
    stored.level = textTo16(controls_.levelBox->text().toStdString());
    controls_.memorise->setChecked(false);
  }
  state_.windowWidth = stored.width;
  state_.windowLevel = stored.level;
  showWindowInBoxes();
  if (projection) {
    applyToProjection_();
    return;
  }
  WWDSP();
  OVERLAY();
}

void DisplayCommands::WWSET() {
  if (state_.displayMode == 1) return;
  state_.windowWidth = frame::answerTo16(dialogs_.inputBox(" WW = ", frame::writeSignedBlank(state_.windowWidth)));
  state_.windowLevel = frame::answerTo16(dialogs_.inputBox(" WC = ", frame::writeSignedBlank(state_.windowLevel)));
  showWindowInBoxes();
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  WWDSP();
  // WWDSP has just redrawn the whole surface, so the copied picture has the new window and no text
  // lines.
  clipboard->setImage(controls_.picture->surface());
}

void DisplayCommands::windowBoxDoubleClicked() {
  if (projectionShown_ && projectionShown_()) {
    state_.windowWidth = textTo16(controls_.widthBox->text().toStdString());
    state_.windowLevel = textTo16(controls_.levelBox->text().toStdString());
    applyToProjection_();
    return;
  }
  WWDSP();
}

void DisplayCommands::imageScrollChanged(int value) {
  if (state_.imageCatalogue.count < 2) return;
  if (value < 0 || value >= frame::kCatalogueCapacity) return;
  controls_.imageNumber->setText(QString::number(value + 1));
  state_.currentImageIndex = static_cast<int16_t>(value);
  // Set before IMGDSP, because the transfer to display pixels uses this offset.
  state_.pixelOffset = state_.imageCatalogue.entries[static_cast<size_t>(value)].rescaleIntercept;
  IMGDSP(state_.currentImageIndex);
  // Has to run before OVERLAY, which prints the region text as it then stands in the state.
  if (regionValueRefresh_) regionValueRefresh_();
  OVERLAY();
  state_.displayMode = 0;
  if (controls_.setRegionShapesVisible) controls_.setRegionShapesVisible(true);
}

}  // namespace kestrave::display
