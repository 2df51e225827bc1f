/*
 * Saves a picture as a PNG under a name the operator chooses, either directly or through a Ctrl+S
 * shortcut that fetches the picture at the moment the key is pressed.
 */
#include "display/gui/picture_export.h"

#include <QFileInfo>
#include <QKeySequence>
#include <QShortcut>
#include <string>
#include <utility>

namespace kestrave::display {

bool exportPicture(const QImage& picture, frame::OperatorDialogs& dialogs) {
  std::string path = dialogs.saveFileDialog(kPictureFileFilter);
  if (path.empty()) return false;
  if (picture.isNull()) {
    dialogs.messageBox("No picture to save.");
    return false;
  }
  // "slice" becomes "slice.png", while "slice.v2" counts as having an extension and stays as
  // typed.
  if (QFileInfo(QString::fromLocal8Bit(path.c_str())).suffix().isEmpty()) path += ".png";
  if (!picture.save(QString::fromLocal8Bit(path.c_str()), "PNG")) {
    dialogs.messageBox("Cannot write " + path);
    return false;
  }
  return true;
}

void addPictureExportShortcut(QWidget* window, frame::OperatorDialogs& dialogs, std::function<QImage()> shown) {
  auto* shortcut = new QShortcut(QKeySequence::Save, window);
  shortcut->setContext(Qt::WindowShortcut);
  // The dialogs are captured by reference and must outlive the window; the picture callback is
  // moved into the connection.
  QObject::connect(shortcut, &QShortcut::activated, window,
                   [&dialogs, shown = std::move(shown)] { exportPicture(shown(), dialogs); });
}

}  // namespace kestrave::display
