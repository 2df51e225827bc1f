/*
 * Carries settings from the widgets to a render, and finished pictures from the render buffer to
 * the picture box and the clipboard. The widgets are read at the moment of each call, so no
 * setting is cached here between renders. Projection settings combine widget input with the slab
 * centre of the volume state and the window of the program state. The clipboard receives the
 * surface of the picture box, so showRenderBuffer has to run first if a new picture is to be
 * copied.
 */
#include "volume/gui/render_view.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>

#include "frame/number_conventions.h"

namespace kestrave::volume {

RenderView::RenderView(VolumeState& volumes, frame::ProgramState& program, RenderWidgets widgets)
    : volumes_(volumes), program_(program), widgets_(widgets) {}

ParameterTexts RenderView::parameterTexts() {
  ParameterTexts texts;
  for (size_t i = 0; i < texts.size(); ++i) texts[i] = widgets_.parameters[i]->text().toStdString();
  return texts;
}

std::string RenderView::magnificationText() {
  return widgets_.magnification->text().toStdString();
}

bool RenderView::photoReal() {
  return widgets_.photoReal->isChecked();
}

void RenderView::clearClipboard() {
  QGuiApplication::clipboard()->clear();
}

void RenderView::showRenderBuffer() {
  QImage picture = renderBufferImage(volumes_);
  // Without a picture, the box and the display mode stay as they were.
  if (picture.isNull()) return;
  widgets_.picture->replaceSurface(picture);
  // The picture box shows a rendered view from now on, whichever command rendered it.
  program_.displayMode = 1;
  widgets_.picture->repaint();
  // Queued events, input included, are handled inside this call, so other slots may run before it
  // returns.
  QCoreApplication::processEvents();
}

PictureMode chosenPictureMode(const QComboBox* selector) {
  if (selector == nullptr) return PictureMode::kShaded;
  // Qt gives -1 when nothing is selected. The cast relies on the entries standing in PictureMode
  // order: index 1 becomes kMaximum.
  const int index = selector->currentIndex();
  return index >= 0 && index <= static_cast<int>(PictureMode::kSection) ? static_cast<PictureMode>(index)
                                                                         : PictureMode::kShaded;
}

ProjectionSettings RenderView::projectionSettings() {
  ProjectionSettings settings;
  settings.mode = chosenPictureMode(widgets_.pictureMode);
  settings.slabCentre = volumes_.slabCentre;
  if (widgets_.slabThickness != nullptr) {
    // Text without a number reads as 0: a slab of one depth. Beyond the volume's extent it is the whole volume.
    const double thickness = frame::leadingNumber(widgets_.slabThickness->text().toStdString());
    // A reading of -5 becomes 0 and 2000 becomes 1024.
    settings.slabThickness = static_cast<float>(std::min<double>(kWholeVolumeSlab, std::max(0.0, thickness)));
  }
  settings.windowWidth = program_.windowWidth;
  settings.windowCentre = program_.windowLevel;
  return settings;
}

void RenderView::copyPictureToClipboard() {
  QGuiApplication::clipboard()->setImage(widgets_.picture->surface());
}

}  // namespace kestrave::volume
