// Kestrave: CT workstation. Starts the main window; everything else is driven from it.

#include <QApplication>

#include <clocale>

#include "frame/file_places.h"
#include "frame/gui/qt_operator_dialogs.h"
#include "workstation/main_window.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // Qt takes the locale from the environment; numbers in files and typed by the operator are
  // always read and written with a '.' decimal point.
  std::setlocale(LC_NUMERIC, "C");
  std::string folder = QCoreApplication::applicationDirPath().toLocal8Bit().toStdString() + "/";

  kestrave::frame::QtOperatorDialogs dialogs;
  kestrave::workstation::ProgramServices services;
  services.appFolder = folder;
  services.libraryFolder = kestrave::frame::libraryFolderFor(folder);
  services.dialogs = &dialogs;

  kestrave::workstation::MainWindow window(services);
  dialogs.setParent(&window);
  if (!window.runStartup()) return 1;
  window.show();
  return application.exec();
}
