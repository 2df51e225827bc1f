// Shows the main window with a middle slice of the 512^3 phantom chosen through the image
// scroll bar and saves a picture of the whole window as kestrave_main_window.png in the
// build folder, for looking at the layout and the overlay.

#include <QScrollBar>
#include <QtTest>

#include "display/overlay_text.h"
#include "phantom/phantom.h"
#include "program_under_test.h"

using kestrave::testing::grey;
using kestrave::testing::ProgramUnderTest;
using kestrave::testing::referenceWindowByte;

class ScreenshotCapture : public QObject {
  Q_OBJECT

 private slots:
  void mainWindowWithPhantomSlice();
};

void ScreenshotCapture::mainWindowWithPhantomSlice() {
  ProgramUnderTest program;
  QVERIFY(program.start());
  {
    std::vector<int16_t> volume = kestrave::phantom::makeVolume(512);
    for (int z : {255, 256}) {
      auto first = volume.begin() + static_cast<std::ptrdiff_t>(z) * 512 * 512;
      // Stored values with an intercept of -1024, as a scanner writes them.
      std::vector<int16_t> stored(first, first + 512 * 512);
      for (int16_t& value : stored) value = static_cast<int16_t>(value + 1024);
      kestrave::frame::CatalogueEntry& entry =
          program.addSlice("PHANTOM_Z" + std::to_string(z) + ".raw", stored, -1024);
      entry.seriesNumber = 3;
      entry.slicePosition = static_cast<float>(z - 256) * 0.5f - 120.5f;
      entry.kv = 120;
      entry.tubeCurrent = 200.0f;
      entry.exposure = 100;
      entry.exposureTime = 0.5f;
      entry.sliceThickness = 0.5f;
      entry.kernel = "B30f";
      entry.dfov = 350.0f;
      entry.ctdiVol = 10.5f;
      entry.patientName = "PHANTOM^TORSO";
    }
  }
  auto* scroll = program.control<QScrollBar>("HS1");
  scroll->setRange(0, 1);
  scroll->setValue(1);
  program.control<QPushButton>("ABDOBTN2")->click();

  program.window->show();
  QVERIFY(QTest::qWaitForWindowExposed(program.window.get()));
  QCOMPARE(program.window->windowTitle(), QString::fromLatin1(kestrave::display::kOverlayCaption));
  const QImage& surface = program.window->picture().surface();
  for (int y = 64; y < 480; y += 9) {
    for (int x = 0; x < 512; x += 9) {
      int ct = program.state().sliceBuffer[static_cast<size_t>(y) * 512 + x] - 1024;
      QCOMPARE(grey(surface, x, y), int(referenceWindowByte(ct, 400, 40)));
    }
  }
  QImage shot = program.window->grab().toImage();
  QString path = QString::fromStdString(kestrave::testing::programFolder()) + "../kestrave_main_window.png";
  QVERIFY(shot.save(path));
  qInfo("saved %s (%dx%d)", qPrintable(QFileInfo(path).canonicalFilePath()), shot.width(), shot.height());
}

QTEST_MAIN(ScreenshotCapture)
#include "screenshot_capture.moc"
