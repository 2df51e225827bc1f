#pragma once
// A one-line text box that also reports double clicks.

#include <QLineEdit>
#include <QMouseEvent>

namespace kestrave::frame {

class TextBox : public QLineEdit {
  Q_OBJECT

 public:
  explicit TextBox(const QString& text, QWidget* parent = nullptr) : QLineEdit(text, parent) {}

 signals:
  void doubleClicked();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    QLineEdit::mouseDoubleClickEvent(event);
    emit doubleClicked();
  }
};

}  // namespace kestrave::frame
