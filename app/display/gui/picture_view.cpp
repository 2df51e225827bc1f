/*
 * Keeps the picture in an off-screen image: the drawing calls change that image and ask for a
 * repaint, and paintEvent only copies it to the screen. Text is drawn into the same image, so the
 * next full picture removes it. Successive lines share a text position that setPixel places and
 * printLine advances.
 */
#include "display/gui/picture_view.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

namespace kestrave::display {

namespace {

// A fixed-pitch font of about 9 points, made smaller if needed so that an 80-character
// overlay line fits across the picture.
QFont overlayFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setStyleHint(QFont::Monospace);
  font.setPointSize(9);
  int pixelSize = QFontInfo(font).pixelSize();
  // 80 characters in 512 pixels allow 6.4 pixels each. The loop stops at a pixel size of 8 even if
  // the line is still too wide, to keep the text legible.
  while (QFontMetrics(font).horizontalAdvance(QString(80, QLatin1Char('0'))) > PictureView::kSide && pixelSize > 8) {
    font.setPixelSize(--pixelSize);
  }
  return font;
}

}  // namespace

PictureView::PictureView(QWidget* parent)
    : QWidget(parent), surface_(kSide, kSide, QImage::Format_RGB32), textFont_(overlayFont()), foreColour_(Qt::white) {
  surface_.fill(Qt::black);
  setFixedSize(kSide, kSide);
  // paintEvent covers every pixel it is asked for, so Qt need not erase the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::ClickFocus);
}

// Reads 512 x 512 bytes of pixels and 256 palette entries of 4 bytes; the caller must supply both
// in full.
void PictureView::drawBottomUpPicture(const uint8_t* pixels, const uint8_t* palette) {
  QVector<QRgb> colours(256);
  for (int i = 0; i < 256; ++i) colours[i] = qRgb(palette[i * 4 + 2], palette[i * 4 + 1], palette[i * 4 + 0]);
  // A stored row r of the bottom-up bytes is image row 511 - r.
  for (int row = 0; row < kSide; ++row) {
    const uint8_t* source = pixels + static_cast<size_t>(kSide - 1 - row) * kSide;
    QRgb* target = reinterpret_cast<QRgb*>(surface_.scanLine(row));
    for (int column = 0; column < kSide; ++column) target[column] = colours[source[column]];
  }
  update();
}

void PictureView::setPixel(int x, int y, QColor colour) {
  // A point outside the surface paints nothing but still moves the text position.
  if (x >= 0 && y >= 0 && x < kSide && y < kSide) surface_.setPixel(x, y, colour.rgb());
  textX_ = x;
  textY_ = y;
  update();
}

void PictureView::fillBox(int x0, int y0, int x1, int y1, QColor colour) {
  QRect box = QRect(QPoint(x0, y0), QPoint(x1, y1)).intersected(surface_.rect());
  if (box.isEmpty()) return;
  QPainter painter(&surface_);
  painter.fillRect(box, colour);
  update();
}

void PictureView::replaceSurface(const QImage& picture) {
  QImage copy = picture.size() == surface_.size() ? picture : picture.scaled(surface_.size());
  // drawBottomUpPicture writes 32-bit values straight into the scan lines, so the surface must
  // stay in this format.
  surface_ = copy.convertToFormat(QImage::Format_RGB32);
  update();
}

void PictureView::printLine(const QString& text) {
  QPainter painter(&surface_);
  painter.setFont(textFont_);
  painter.setPen(foreColour_);
  QFontMetrics metrics(textFont_);
  // drawText expects the baseline; adding the ascent makes textY_ the top of the line.
  painter.drawText(textX_, textY_ + metrics.ascent(), text);
  textX_ = 0;
  textY_ += metrics.height();
  update();
}

void PictureView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.drawImage(event->rect(), surface_, event->rect());
}

}  // namespace kestrave::display
