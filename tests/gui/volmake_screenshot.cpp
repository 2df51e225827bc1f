// Reads the demo study with "Read", runs "Volmake" (saving into the build folder) and saves a
// picture of the main window with the section preview and the colour strip as
// kestrave_volmake.png in the build folder. Run it on a display (xvfb-run).

#include <QPushButton>
#include <QtTest>
#include <filesystem>

#include "program_under_test.h"

using kestrave::testing::ProgramUnderTest;

class VolmakeScreenshot : public QObject {
  Q_OBJECT

 private slots:
  void demoStudyAssembled();
};

void VolmakeScreenshot::demoStudyAssembled() {
  ProgramUnderTest program;
  QVERIFY(program.start());
  const std::string study = std::string(KESTRAVE_DEMO_FOLDER) + "/study/";
  std::string anyFile;
  for (const auto& entry : std::filesystem::directory_iterator(study)) anyFile = entry.path().string();
  program.dialogs.fileAnswers = {anyFile};
  program.dialogs.inputAnswers = {study};
  program.control<QPushButton>("DSORT")->click();
  QVERIFY(program.state().imageCatalogue.count > 1);

  program.window->show();
  QVERIFY(QTest::qWaitForWindowExposed(program.window.get()));
  const std::string volume = kestrave::testing::programFolder() + "../volmake_demo.dat";
  program.dialogs.fileAnswers = {volume};
  program.control<QPushButton>("VOLMAKEBTN")->click();
  QCOMPARE(program.window->windowTitle(), QStringLiteral("saving done"));
  QTest::qWait(200);
  QImage shot = program.window->grab().toImage();
  QString path = QString::fromStdString(kestrave::testing::programFolder()) + "../kestrave_volmake.png";
  QVERIFY(shot.save(path));
  const auto& result = program.window->volumeCommands().lastAssembly();
  qInfo("saved %s (%dx%d); %d slices, zlen %d, z0 %d, %d planes", qPrintable(QFileInfo(path).canonicalFilePath()),
        shot.width(), shot.height(), result.slices, result.geometry.zlen, result.geometry.z0, result.planes);
  std::filesystem::remove(volume);
}

QTEST_MAIN(VolmakeScreenshot)
#include "volmake_screenshot.moc"
