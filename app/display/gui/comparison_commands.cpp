/*
 * Carries out what the operator does in the comparison viewer, on a slice, window and region kept
 * apart from those of the main view. Steps by tens and the position match only set the index and
 * move the scroll bar; its change signal leads to scrollChanged, which loads the slice, draws it,
 * updates the region and prints the text. Window changes travel through the two text boxes, which
 * WWDSP reads back before drawing. The display picture in the program state is shared with the
 * main view and serves only as a drawing buffer here.
 */
#include "display/gui/comparison_commands.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

#include "display/comparison_navigation.h"
#include "display/overlay_text.h"
#include "frame/number_conventions.h"
#include "frame/slice_loader.h"

namespace kestrave::display {

using frame::textTo16;
using frame::writePlain;

namespace {

QString local(const std::string& text) {
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

ComparisonCommands::ComparisonCommands(frame::ProgramState& state, frame::TessikLibrary& tessik,
                                       frame::OperatorDialogs& dialogs, ComparisonSettings& settings,
                                       ViewerState& viewer, measure::RegionCommands& region,
                                       ComparisonControls controls, MainViewAccess main)
    : state_(state),
      tessik_(tessik),
      dialogs_(dialogs),
      settings_(settings),
      viewer_(viewer),
      region_(region),
      controls_(controls),
      main_(main) {}

void ComparisonCommands::IMGDSP(int index) {
  // An index outside the catalogue skips the load and only redraws the present slice; dragWindow
  // passes -1 for this.
  if (index >= 0 && index < frame::kCatalogueCapacity) {
    // An entry that cannot be read leaves the viewer's slice and offset as they were.
    frame::LoadCatalogueSliceInto(state_, index, viewer_.compareSlice, viewer_.pixelOffset);
  }
  WWDSP();
}

// The boxes decide, not the settings: whatever they hold overwrites the stored width and level.
// Code that changes the settings must therefore call showWindowInBoxes first, or its values are
// lost here.
void ComparisonCommands::WWDSP() {
  settings_.compareWidth = textTo16(controls_.widthBox->text().toStdString());
  settings_.compareLevel = textTo16(controls_.levelBox->text().toStdString());
  // Both windows transfer into the one display picture just before drawing it.
  tessik_.ct2trn(viewer_.compareSlice.data(), state_.displayPicture.pixels.data(), settings_.compareWidth,
                 settings_.compareLevel, viewer_.pixelOffset);
  controls_.picture->drawBottomUpPicture(state_.displayPicture.pixels.data(), viewer_.palette.data());
}

void ComparisonCommands::OVERLAY() {
  PictureView& picture = *controls_.picture;
  picture.setPixel(0, 0, Qt::black);
  controls_.window->setWindowTitle(QString::fromLatin1(kOverlayCaption));
  const int index = settings_.compareIndex;
  if (index >= 0 && index < frame::kCatalogueCapacity) {
    const frame::CatalogueEntry& entry = state_.imageCatalogue.entries[static_cast<size_t>(index)];
    for (const std::string& line : overlayLines(informationLine(index, entry), entry.fileName)) {
      picture.printLine(local(line));
    }
  }
  picture.setPixel(0, 500, Qt::black);
  picture.printLine(local(viewer_.roiText));
}

void ComparisonCommands::scrollChanged(int value) {
  if (state_.imageCatalogue.count < 2) return;
  if (value < 0 || value >= frame::kCatalogueCapacity) return;
  controls_.number->setText(QString::number(value + 1));
  settings_.compareIndex = static_cast<int16_t>(value);
  viewer_.pixelOffset = state_.imageCatalogue.entries[static_cast<size_t>(value)].rescaleIntercept;
  // The order counts: the region works on the slice just loaded, and the text lines go on last
  // because IMGDSP has redrawn the picture beneath them.
  IMGDSP(settings_.compareIndex);
  region_.ROIVALUE();
  OVERLAY();
}

void ComparisonCommands::FFIMG() {
  if (state_.imageCatalogue.count == 0) return;
  // The index is stored before the scroll bar moves. Qt signals only a real change of value, so at
  // the last entry, where nextTenIndex returns the same index, nothing is loaded or redrawn.
  settings_.compareIndex = static_cast<int16_t>(nextTenIndex(settings_.compareIndex, state_.imageCatalogue.count));
  controls_.scroll->setValue(settings_.compareIndex);
}

void ComparisonCommands::REWIMG() {
  if (state_.imageCatalogue.count == 0) return;
  settings_.compareIndex = static_cast<int16_t>(previousTenIndex(settings_.compareIndex));
  controls_.scroll->setValue(settings_.compareIndex);
}

void ComparisonCommands::SAMESP() {
  const int index = samePositionIndex(state_.imageCatalogue, state_.currentImageIndex, settings_.compareIndex);
  if (index < 0) return;
  settings_.compareIndex = static_cast<int16_t>(index);
  controls_.scroll->setValue(index);
}

void ComparisonCommands::SAMEWW() {
  settings_.compareWidth = state_.windowWidth;
  settings_.compareLevel = state_.windowLevel;
  showWindowInBoxes();
  WWDSP();
}

void ComparisonCommands::SAMEROI() {
  viewer_.roiRect = state_.roiRect;
  region_.SHDRAW(0);
  region_.ROICLC();
}

void ComparisonCommands::WWSET() {
  settings_.compareWidth =
      frame::answerTo16(dialogs_.inputBox(" WW = ", frame::writeSignedBlank(settings_.compareWidth)));
  settings_.compareLevel =
      frame::answerTo16(dialogs_.inputBox(" WC = ", frame::writeSignedBlank(settings_.compareLevel)));
  showWindowInBoxes();
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  WWDSP();
  // Copied after WWDSP, so the clipboard gets the picture in the new window.
  clipboard->setImage(controls_.picture->surface());
}

void ComparisonCommands::CLIPBTN() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  QCoreApplication::processEvents();
  clipboard->setImage(controls_.picture->surface());
}

// Only the drawn surface is replaced. The viewer keeps its own slice, index and window, so the
// next WWDSP draws that slice again.
void ComparisonCommands::PIC1TO2BTN() {
  controls_.picture->replaceSurface(main_.picture->surface());
}

void ComparisonCommands::dragWindow(int16_t width, int16_t level) {
  // A drag that arrives at -30 is stored as width 0; the level may be negative.
  settings_.compareWidth = width < 0 ? int16_t{0} : width;
  settings_.compareLevel = level;
  showWindowInBoxes();
  // Lets the boxes repaint during the drag, before the picture is redrawn.
  QCoreApplication::processEvents();
  IMGDSP(-1);
}

void ComparisonCommands::showWindowInBoxes() {
  controls_.widthBox->setText(QString::fromStdString(writePlain(settings_.compareWidth)));
  controls_.levelBox->setText(QString::fromStdString(writePlain(settings_.compareLevel)));
}

}  // namespace kestrave::display
