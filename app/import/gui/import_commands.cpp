/*
 * Runs the import commands of the main window and its file drops. Each hands its files to the
 * import functions, which fill the catalogue in the shared program state, then reads the count
 * back to set the scroll range and, depending on the command, sort the new entries and redraw. The
 * folder imports let events run while they work, so they hold importRunning_ up and refused()
 * turns away an import that arrives meanwhile.
 */
#include "import/gui/import_commands.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "frame/number_conventions.h"
#include "frame/scoped_resources.h"
#include "frame/slice_loader.h"
#include "import/catalogue_import.h"
#include "import/folder_listing.h"

namespace kestrave::import {
namespace {

// Local files carried by a drag, in the order given.
std::vector<std::string> droppedFiles(const QMimeData* data) {
  // An empty result covers both missing data and a drag without local files; eventFilter takes it
  // as a drag to leave alone.
  std::vector<std::string> paths;
  if (data == nullptr || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
  }
  return paths;
}

}  // namespace

// The state, dialogs, display and series objects are kept as references and must outlive this
// object.
ImportCommands::ImportCommands(frame::ProgramState& state, frame::OperatorDialogs& dialogs,
                               display::DisplayCommands& display, series::SeriesCommands& series,
                               ImportControls controls, QObject* parent)
    : QObject(parent),
      state_(state),
      dialogs_(dialogs),
      display_(display),
      series_(series),
      controls_(std::move(controls)) {
  // Files are dropped on the picture and on the rest of the window; both are handled here.
  for (QWidget* target : {controls_.picture, controls_.window}) {
    if (target == nullptr) continue;
    target->setAcceptDrops(true);
    target->installEventFilter(this);
  }
}

void ImportCommands::setCaption(const std::string& text) {
  controls_.window->setWindowTitle(QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())));
}

void ImportCommands::setImageRange() {
  // Indexes run from 0 to count - 1; the lower bound of 0 keeps an empty catalogue from giving the
  // range 0 to -1.
  controls_.imageScroll->setRange(0, std::max<int>(state_.imageCatalogue.count - 1, 0));
  if (controls_.comparisonRangeFollows) controls_.comparisonRangeFollows(state_.imageCatalogue.count);
}

void ImportCommands::showFirstEntryIfCurrent() {
  // Entry 0 is redrawn only while it is the current image, since the import and its sort may have
  // changed what it holds. An operator looking at another image keeps that view.
  if (state_.currentImageIndex != 0) return;
  display_.IMGDSP(0);
  display_.OVERLAY();
}

std::string ImportCommands::askFolder(const std::string& chosenPath) {
  // The picked file only supplies the folder offered in the prompt. No answer is treated like an
  // empty one, which stands for the current directory, so it does not stop the import.
  const std::optional<std::string> answer = dialogs_.inputBox(kFolderPrompt, folderOf(chosenPath));
  return importFolderPrefix(answer.value_or(std::string()));
}

void ImportCommands::DSORT() {
  if (refused()) return;
  const std::string chosen = dialogs_.openFileDialog("(*.*)|*.*|");
  if (chosen.empty()) return;
  state_.importFolder = askFolder(chosen);
  int start = 0;
  SkippedFiles skipped;
  {
    // The block limits the running flag to the import itself; the note on skipped files and the
    // sort come after it.
    frame::RunningFlag running(importRunning_);
    ImportProgress progress;
    progress.caption = [this](const std::string& caption) { setCaption(caption); };
    // Keeps the window responsive during a long import. Commands can be triggered from here, which
    // is why the flag above must already be up.
    progress.yield = [] { QCoreApplication::processEvents(); };
    progress.skipped = &skipped;
    start = importDicomFolder(state_, reader_, progress);
  }
  tellSkipped(skipped);
  const int count = state_.imageCatalogue.count;
  if (count == 0) return;
  setImageRange();
  // Sorts from the index the import returned up to the last entry: start 40 with a count of 100
  // passes 40 and 99.
  series_.SSORT(start, count - 1);
  showFirstEntryIfCurrent();
  if (controls_.setRegionShapesVisible) controls_.setRegionShapesVisible(true);
  state_.displayMode = 0;
}

void ImportCommands::Command3() {
  if (refused() || state_.displayMode == 1) return;
  const std::string path = dialogs_.openFileDialog("(*.dcm)|*.dcm|(*.*)|*.*|");
  if (path.empty()) return;
  // The count before the import is the index of the first new frame: with 10 entries and a file of
  // 3 frames, the count becomes 13 and entries 10 to 12 are sorted.
  const int old = state_.imageCatalogue.count;
  const std::string name = fileNameOf(path);
  const FileImport file = importFile(state_, reader_, path, name, false);
  tellSkipped(file, name);
  if (file.added == 0) return;
  const int count = state_.imageCatalogue.count;
  setCaption(frame::writeSignedBlank(count) + " " + name);
  setImageRange();
  // The frames of a multi-frame file are put in order among themselves, as a folder's slices are.
  if (file.added > 1) series_.SSORT(old, count - 1);
  controls_.imageScroll->setValue(count - 1);
  // The index is held in 16 bits, so this relies on the count staying at or below 32768.
  state_.currentImageIndex = static_cast<int16_t>(count - 1);
  if (old == 0) {
    display_.IMGDSP(0);
    display_.OVERLAY();
  }
}

void ImportCommands::RAWRD() {
  if (refused() || state_.displayMode == 1) return;
  const std::string chosen = dialogs_.openFileDialog("(*.raw)|*.raw|");
  if (chosen.empty()) return;
  state_.importFolder = askFolder(chosen);
  state_.pixelSpacing =
      static_cast<float>(frame::leadingNumber(dialogs_.inputBox(" Pixel size = ", "0.5").value_or(std::string())));
  // The pixel size times 512, so the offered 0.5 gives 256. It must be set before the import
  // below, which is given this value.
  state_.dfov = state_.pixelSpacing * 512.0f;
  const auto increment =
      static_cast<float>(frame::leadingNumber(dialogs_.inputBox(" Increment  = ", "0.5").value_or(std::string())));
  int start = 0;
  {
    frame::RunningFlag running(importRunning_);
    ImportProgress progress;
    progress.caption = [this](const std::string& caption) { setCaption(caption); };
    progress.yield = [] { QCoreApplication::processEvents(); };
    start = importRawFolder(state_, increment, state_.dfov, progress);
  }
  const int count = state_.imageCatalogue.count;
  if (count == 0) return;
  setImageRange();
  series_.SSORT(start, count - 1);
  showFirstEntryIfCurrent();
}

void ImportCommands::dropOnPicture(const std::vector<std::string>& paths) {
  if (refused()) return;
  // Unlike the folder imports, this one sets no yield callback and does not raise importRunning_.
  ImportProgress progress;
  progress.caption = [this](const std::string& caption) { setCaption(caption); };
  SkippedFiles skipped;
  progress.skipped = &skipped;
  const int start = importDroppedFiles(state_, reader_, paths, progress);
  tellSkipped(skipped);
  const int count = state_.imageCatalogue.count;
  if (count == 0) return;
  setImageRange();
  // Several files, or one file that brought several frames, are sorted; a single file that added
  // one frame or none selects the last entry instead. The inner test avoids an inverted range when
  // nothing was added: start 5 and count 5 would pass 5 and 4.
  if (paths.size() > 1 || count - start > 1) {
    if (count > start) series_.SSORT(start, count - 1);
  } else {
    controls_.imageScroll->setValue(count - 1);
    state_.currentImageIndex = static_cast<int16_t>(count - 1);
  }
  if (start == 0) {
    display_.IMGDSP(0);
    display_.OVERLAY();
  }
}

void ImportCommands::dropOnWindow(const std::vector<std::string>& paths) {
  if (refused() || paths.empty()) return;
  // Only the first of the dropped files is read.
  const std::string& path = paths.front();
  setCaption(path);
  // A big-endian file is taken too; its entry keeps the byte order for later loads.
  const int old = state_.imageCatalogue.count;
  const FileImport file = importFile(state_, reader_, path, fileNameOf(path), true);
  tellSkipped(file, fileNameOf(path));
  if (file.added == 0) return;
  const int count = state_.imageCatalogue.count;
  controls_.imageScroll->setRange(0, count - 1);
  // A multi-frame file shows its first frame.
  const int shown = file.added > 1 ? old : count - 1;
  // The series number replaces the path in the caption only once a frame is in; after a rejected
  // file the path stays there.
  setCaption("SERIES=" +
             frame::writeSignedBlank(state_.imageCatalogue.entries[static_cast<size_t>(shown)].seriesNumber));
  frame::LoadCatalogueSlice(state_, shown);
  // Drawn with the current window; the current image, the overlay and the mode stay as they were.
  display_.IMGDSP(-1);
}

void ImportCommands::tellSkipped(const SkippedFiles& skipped) {
  const std::string summary = skipped.summary();
  if (!summary.empty()) dialogs_.notice(summary);
}

void ImportCommands::tellSkipped(const FileImport& file, const std::string& name) {
  if (!file.skipped) return;
  std::string text = name + " was not read: " + skipReasonText(file.reason);
  if (!file.detail.empty()) text += " (" + file.detail + ")";
  dialogs_.notice(text);
}

// Returning true ends the handling of the event here; false lets the widget itself still receive
// it, as for a drag without local files.
bool ImportCommands::eventFilter(QObject* watched, QEvent* event) {
  const bool isTarget = watched == controls_.picture || watched == controls_.window;
  if (!isTarget) return QObject::eventFilter(watched, event);
  if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
    // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both event types.
    auto* drag = static_cast<QDragMoveEvent*>(event);
    if (!droppedFiles(drag->mimeData()).empty()) {
      drag->acceptProposedAction();
      return true;
    }
    return false;
  }
  if (event->type() == QEvent::Drop) {
    auto* drop = static_cast<QDropEvent*>(event);
    const std::vector<std::string> paths = droppedFiles(drop->mimeData());
    if (paths.empty()) return false;
    drop->acceptProposedAction();
    if (watched == controls_.picture) {
      dropOnPicture(paths);
    } else {
      dropOnWindow(paths);
    }
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace kestrave::import
