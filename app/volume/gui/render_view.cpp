#include "volume/gui/render_view.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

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
  if (picture.isNull()) return;
  widgets_.picture->replaceSurface(picture);
  // The picture box shows a rendered view from now on, whichever command rendered it.
  program_.displayMode = 1;
  widgets_.picture->repaint();
  QCoreApplication::processEvents();
}

void RenderView::copyPictureToClipboard() {
  QGuiApplication::clipboard()->setImage(widgets_.picture->surface());
}

}  // namespace kestrave::volume
