#pragma once
// The main view's picture box: a 512 x 512 drawing surface that keeps what is drawn on it
// (the persistent background), prints text lines at a text position and carries the
// region shapes as child widgets.

#include <QFont>
#include <QImage>
#include <QWidget>
#include <cstdint>

namespace kestrave::display {

class PictureView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSide = 512;

  explicit PictureView(QWidget* parent = nullptr);

  // Copies a bottom-up 8-bit picture through its palette of (blue, green, red, 0) entries
  // onto the surface, image row 0 at the top, one picture pixel per screen pixel.
  void drawBottomUpPicture(const uint8_t* pixels, const uint8_t* palette);

  // Sets one pixel and moves the text position there.
  void setPixel(int x, int y, QColor colour);

  // Fills the pixels from (x0, y0) to (x1, y1) inclusive.
  void fillBox(int x0, int y0, int x1, int y1, QColor colour);

  // Replaces what the surface holds by a copy of another picture (scaled to fit if its
  // size differs).
  void replaceSurface(const QImage& picture);

  // Prints one line at the text position and moves the position to the next line's start.
  void printLine(const QString& text);

  // What the surface holds: the drawn picture with the printed text (shapes excluded).
  const QImage& surface() const { return surface_; }

  QColor foreColour() const { return foreColour_; }
  const QFont& textFont() const { return textFont_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage surface_;
  QFont textFont_;
  QColor foreColour_;
  int textX_ = 0;
  int textY_ = 0;
};

}  // namespace kestrave::display
