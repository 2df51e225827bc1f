#pragma once
// The colour ramp shown beside the controls: one vertical stroke per entry, 256 wide.

#include <QWidget>

#include "volume/volume_state.h"

namespace kestrave::volume {

class ColourStrip : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kStrokeHeight = 11;  // rows 0 .. 10

  explicit ColourStrip(QWidget* parent = nullptr);

  void showTable(const ColourTable& table);
  QColor strokeColour(int entry) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ColourTable table_{};
};

}  // namespace kestrave::volume
