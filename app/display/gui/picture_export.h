#pragma once
// Ctrl+S in a picture window: the picture shown (slice with its window, rendered picture or projection) saved as
// a PNG at its own size, to the path the operator names in the save dialog. The clipboard is not touched.

#include <QImage>
#include <QWidget>
#include <functional>

#include "frame/operator_dialogs.h"

namespace kestrave::display {

constexpr const char* kPictureFileFilter = "(*.png)|*.png|";

// Asks for the path and writes the picture; a name without an extension gets ".png". Cancelling writes nothing;
// a picture that cannot be written is reported. True when a file was written.
bool exportPicture(const QImage& picture, frame::OperatorDialogs& dialogs);

// Ctrl+S in `window` (and its children) exports what `shown` returns at that moment.
void addPictureExportShortcut(QWidget* window, frame::OperatorDialogs& dialogs, std::function<QImage()> shown);

}  // namespace kestrave::display
