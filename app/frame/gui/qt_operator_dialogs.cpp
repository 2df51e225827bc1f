/*
 * Shows the operator's dialogs through Qt, converting text from the local 8-bit encoding on the
 * way in and back to it on the way out. The input, message and file dialogs return only once the
 * operator has finished with them, whereas notice returns at once.
 */
#include "frame/gui/qt_operator_dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace kestrave::frame {

namespace {
const QString kDialogTitle = QStringLiteral("Kestrave");
}

std::optional<std::string> QtOperatorDialogs::inputBox(const std::string& prompt, const std::string& defaultText) {
  bool accepted = false;
  QString answer = QInputDialog::getText(parent_, kDialogTitle, QString::fromLocal8Bit(prompt.c_str()),
                                         QLineEdit::Normal, QString::fromLocal8Bit(defaultText.c_str()), &accepted);
  // Cancelling gives nullopt, while accepting an empty box gives an empty string; callers can tell
  // the two apart.
  if (!accepted) return std::nullopt;
  return answer.toLocal8Bit().toStdString();
}

void QtOperatorDialogs::messageBox(const std::string& text) {
  QMessageBox::information(parent_, kDialogTitle, QString::fromLocal8Bit(text.c_str()), QMessageBox::Ok);
}

void QtOperatorDialogs::notice(const std::string& text) {
  auto* box = new QMessageBox(QMessageBox::Information, kDialogTitle, QString::fromLocal8Bit(text.c_str()),
                              QMessageBox::Ok, parent_);
  // The box outlives this call, so it is created on the heap and deletes itself when closed.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);
  box->show();
}

std::string QtOperatorDialogs::openFileDialog(const std::string& filter) {
  QString path = QFileDialog::getOpenFileName(parent_, QString(), QString(),
                                              QString::fromLocal8Bit(translateFileFilter(filter).c_str()));
  // Cancelling yields a null path, which becomes an empty string.
  return path.toLocal8Bit().toStdString();
}

std::string QtOperatorDialogs::saveFileDialog(const std::string& filter) {
  QString path = QFileDialog::getSaveFileName(parent_, QString(), QString(),
                                              QString::fromLocal8Bit(translateFileFilter(filter).c_str()));
  return path.toLocal8Bit().toStdString();
}

}  // namespace kestrave::frame
