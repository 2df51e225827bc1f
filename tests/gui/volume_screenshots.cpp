// Pictures of the main window showing a volume file: the front view, the view turned by
// 30 degrees of spin and 20 of tilt, the photo-real render and a depth cut.
//   gui_volume_screenshots VOLUME.dat OUTPUT_FOLDER
// Run it on a display (or under Xvfb); it writes vr_front.png, vr_turned.png,
// vr_photoreal.png and vr_cut.png.

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>
#include <cstdio>

#include "program_under_test.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s VOLUME.dat OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const QString output = QString::fromLocal8Bit(argv[2]);
  kestrave::testing::ProgramUnderTest program;
  if (!program.start()) return 1;
  program.window->show();
  if (!QTest::qWaitForWindowExposed(program.window.get())) return 1;
  auto text = [&](const char* name, const char* value) {
    program.control<QLineEdit>(name)->setText(QString::fromLatin1(value));
  };
  auto save = [&](const char* name) {
    QTest::qWait(200);
    const QString path = output + QLatin1Char('/') + QString::fromLatin1(name);
    if (!program.window->grab().save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  };
  text("SIKI1TX", "-950");
  text("SIKI2TX", "400");
  program.dialogs.fileAnswers = {argv[1]};
  program.control<QPushButton>("VRBTN")->click();
  if (program.window->volumeState().volumeLoaded != 1) return 1;
  save("vr_front.png");

  text("SIKI1TX", "150");
  program.dialogs.inputAnswers = {std::string("30"), std::string("20"), std::string("0")};
  program.control<QPushButton>("ANGSPCFYBTN")->click();
  save("vr_turned.png");

  program.control<QCheckBox>("LUMRAHQCK")->click();
  save("vr_photoreal.png");
  program.control<QCheckBox>("LUMRAHQCK")->click();

  text("SIKI1TX", "-950");
  program.control<QScrollBar>("VS1")->setValue(-20);
  save("vr_cut.png");
  return 0;
}
