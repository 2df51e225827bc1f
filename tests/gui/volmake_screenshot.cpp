// Reads the demo study with "Read", runs "Volmake" (saving into the build folder) and saves a
// picture of the main window with the section preview and the colour strip as
// kestrave_volmake.png in the build folder. The same for the demo's compressed series: a slice
// of it on screen (kestrave_compressed.png) and its volume rendered by "VR", turned
// (kestrave_compressed_volume.png). Run it on a display (xvfb-run).

#include <QPushButton>
#include <QScrollBar>
#include <QtTest>
#include <filesystem>

#include "program_under_test.h"

using kestrave::testing::ProgramUnderTest;

class VolmakeScreenshot : public QObject {
  Q_OBJECT

 private slots:
  void demoStudyAssembled();
  void compressedSeriesShownAndRendered();
};

namespace {

void save(ProgramUnderTest& program, const char* name) {
  QTest::qWait(200);
  const QString path = QString::fromStdString(kestrave::testing::programFolder()) + "../" + name;
  QVERIFY(program.window->grab().toImage().save(path));
  qInfo("saved %s", qPrintable(QFileInfo(path).canonicalFilePath()));
}

}  // namespace

void VolmakeScreenshot::compressedSeriesShownAndRendered() {
  ProgramUnderTest program;
  QVERIFY(program.start());
  const std::string series = std::string(KESTRAVE_DEMO_FOLDER) + "/compressed/";
  program.dialogs.fileAnswers = {series + "CT6001.dcm"};
  program.dialogs.inputAnswers = {series};
  program.control<QPushButton>("DSORT")->click();
  QCOMPARE(int(program.state().imageCatalogue.count), 40);
  QVERIFY(program.dialogs.notices.empty());
  program.window->show();
  QVERIFY(QTest::qWaitForWindowExposed(program.window.get()));
  // The JPEG 2000 slice (the 14th), reached through the scroll bar.
  program.control<QScrollBar>("HS1")->setValue(13);
  QCOMPARE(program.state().imageCatalogue.entries[13].fileName, std::string("CT6014.dcm"));
  save(program, "kestrave_compressed.png");

  const std::string volume = kestrave::testing::programFolder() + "../compressed_demo.dat";
  program.dialogs.fileAnswers = {volume};
  program.control<QPushButton>("VOLMAKEBTN")->click();
  QCOMPARE(program.window->windowTitle(), QStringLiteral("saving done"));
  program.dialogs.fileAnswers = {volume};
  program.control<QPushButton>("VRBTN")->click();
  program.dialogs.inputAnswers = {std::string("30"), std::string("20"), std::string("0")};
  program.control<QPushButton>("ANGSPCFYBTN")->click();
  save(program, "kestrave_compressed_volume.png");
  std::filesystem::remove(volume);
}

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
