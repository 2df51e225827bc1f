#pragma once
// The comparison window CTDSP2. Created hidden at start-up and kept loaded; its controls
// and commands are added by the comparison viewer's own work.

#include <QWidget>

namespace kestrave::display {

class ComparisonWindow : public QWidget {
  Q_OBJECT

 public:
  explicit ComparisonWindow(QWidget* parent = nullptr);
};

}  // namespace kestrave::display
