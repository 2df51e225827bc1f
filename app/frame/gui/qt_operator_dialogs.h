#pragma once
// The operator's dialogs as Qt's modal dialogs.

#include <QPointer>
#include <QWidget>

#include "frame/operator_dialogs.h"

namespace kestrave::frame {

class QtOperatorDialogs : public OperatorDialogs {
 public:
  // Dialogs open over `parent` once it is set (it may be set after construction).
  void setParent(QWidget* parent) { parent_ = parent; }

  std::optional<std::string> inputBox(const std::string& prompt, const std::string& defaultText) override;
  void messageBox(const std::string& text) override;
  // A message box that stays open beside the window without blocking it.
  void notice(const std::string& text) override;
  std::string openFileDialog(const std::string& filter) override;
  std::string saveFileDialog(const std::string& filter) override;

 private:
  QPointer<QWidget> parent_;
};

}  // namespace kestrave::frame
