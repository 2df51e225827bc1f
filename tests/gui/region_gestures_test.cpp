// The main view's region and window gestures driven by real pointer and key events.

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include "display/overlay_text.h"
#include "program_under_test.h"

using kestrave::testing::checkerboard;
using kestrave::testing::ProgramUnderTest;
using kestrave::testing::regionText;

namespace {

// Drives the main window's picture with synthetic mouse and key events and checks the region
// rectangle, the window title and the drawn pixels that result. Every test gets a fresh program,
// so the starting point is the same: a 50x50 region at 240,240 and a grey window of 500/30. Tests
// that need known pixels first add slices and draw one, then send events to the picture widget and
// read the outcome back from the shared program state. Dragging and held keys only move things;
// the statistics appear on release.
std::vector<int16_t> uniform(int16_t value) {
  return std::vector<int16_t>(512 * 512, value);
}

}  // namespace

class RegionGesturesTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest runs this before each test function. The program must be started before its window is
  // used, and the window must be exposed before events are sent to it. A failed check returns at
  // once and the test function is then skipped.
  void init() {
    program = std::make_unique<ProgramUnderTest>();
    QVERIFY(program->start());
    program->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(program->window.get()));
  }
  // Runs after each test, also after a failed one, so no region, slice or title reaches the next
  // test.
  void cleanup() { program.reset(); }

  void regionDragStopsAtTheEdge() {
    program->addSlice("A0001.raw", uniform(40));
    program->window->displayCommands().IMGDSP(0);
    QWidget* picture = &program->window->picture();
    // The press lies inside the region, so this grabs the whole region rather than a handle.
    QTest::mousePress(picture, Qt::LeftButton, Qt::NoModifier, QPoint(265, 265));
    QTest::mouseMove(picture, QPoint(100, 100));
    // The region is centred on the pointer: 100 - 25 = 75 on both axes.
    QCOMPARE(regionText(program->state().roiRect), QStringLiteral("75,75,50,50"));
    // While the button is held the title shows only the size; the statistics must wait for the
    // release.
    QCOMPARE(program->window->windowTitle(), QStringLiteral(" 50x 50pixels"));
    // Walking left: x - 25 must stay above 0, so 26 is the last position that fits.
    for (int x : {30, 28, 26, 25, 24, 10}) QTest::mouseMove(picture, QPoint(x, 100));
    QCOMPARE(regionText(program->state().roiRect), QStringLiteral("1,75,50,50"));
    // The lower limit is y + 25 short of 511: 485 gives 510 and is taken, with the top at 460,
    // while 486 gives 511 and is refused. A refused move leaves the last good position in place.
    for (int y : {480, 485, 486, 500}) QTest::mouseMove(picture, QPoint(26, y));
    QCOMPARE(regionText(program->state().roiRect), QStringLiteral("1,460,50,50"));
    // The release is at y = 500, outside the limit, yet the region measured is the one last
    // accepted, at 1,460.
    QTest::mouseRelease(picture, Qt::LeftButton, Qt::NoModifier, QPoint(26, 500));
    QCOMPARE(program->window->windowTitle(),
             QStringLiteral("Ave=40.00 Center=40 max=40 mini=40 SD=0.00 50x 50pixels 1 460"));
    // The outline is a widget of its own, so its geometry is checked apart from the rectangle in
    // the state.
    auto* outline = program->control<QWidget>("SH1");
    QCOMPARE(outline->geometry(), QRect(1, 460, 50, 50));
  }

  void handleDragsKeepTheirLimits() {
    QWidget* picture = &program->window->picture();
    // Top-left handle (240..247): it may not come within 2 pixels of the bottom-right
    // handle (left 283) nor reach 1 or less.
    QTest::mousePress(picture, Qt::LeftButton, Qt::NoModifier, QPoint(243, 243));
    // The corner sits 3 pixels up and left of the pointer, and each axis is judged alone. Here x
    // would be 281, within 2 of 283, so it stays at 240; y becomes 97. The bottom edge stays at
    // 290, giving a height of 290 - 97 = 193.
    QTest::mouseMove(picture, QPoint(284, 100));
    QCOMPARE(regionText(program->state().roiRect), QStringLiteral("240,97,50,193"));
    // Now x = 280 is 3 short of 283 and is accepted, with width 290 - 280 = 10, while y = 1 is
    // refused and 97 remains.
    QTest::mouseMove(picture, QPoint(283, 4));
    QCOMPARE(regionText(program->state().roiRect), QStringLiteral("280,97,10,193"));
    QTest::mouseRelease(picture, Qt::LeftButton, Qt::NoModifier, QPoint(283, 4));
    QVERIFY(program->window->windowTitle().startsWith(QStringLiteral("Ave=")));
    // Moving the top-left corner must leave the opposite handle alone: the right edge is still
    // 290, and 290 - 7 = 283.
    QCOMPARE(program->control<QWidget>("RH1")->pos(), QPoint(283, 283));

    // Bottom-right handle: more than 3 pixels beyond the top-left corner, short of 511.
    QTest::mousePress(picture, Qt::LeftButton, Qt::NoModifier, QPoint(286, 286));
    // Both axes fail here: 200 lies left of the region's left edge at 280, and 600 + 3 is beyond
    // 511.
    QTest::mouseMove(picture, QPoint(200, 600));
    QCOMPARE(regionText(program->state().roiRect), QStringLiteral("280,97,10,193"));
    // The far edge follows the pointer plus 3: 303 - 280 = 23 wide and 153 - 97 = 56 high.
    QTest::mouseMove(picture, QPoint(300, 150));
    QCOMPARE(regionText(program->state().roiRect), QStringLiteral("280,97,23,56"));
    // The handle would start at 283,98, only 3 and 1 pixels beyond the corner at 280,97. More than
    // 3 is needed, so neither axis changes.
    QTest::mouseMove(picture, QPoint(286, 101));
    QCOMPARE(regionText(program->state().roiRect), QStringLiteral("280,97,23,56"));
    QTest::mouseMove(picture, QPoint(508, 508));  // 508 + 3 is not short of 511
    QCOMPARE(regionText(program->state().roiRect), QStringLiteral("280,97,23,56"));
    // 507 + 3 = 510 is the largest edge that fits: 510 - 280 = 230 and 510 - 97 = 413.
    QTest::mouseMove(picture, QPoint(507, 507));
    QCOMPARE(regionText(program->state().roiRect), QStringLiteral("280,97,230,413"));
    QTest::mouseRelease(picture, Qt::LeftButton, Qt::NoModifier, QPoint(507, 507));
  }

  void rightDragChangesTheWindow() {
    std::vector<int16_t> ramp = kestrave::testing::rampSlice();
    program->addSlice("R0001.raw", ramp, -24);
    program->window->displayCommands().IMGDSP(0);
    program->control<QPushButton>("ABDOBTN2")->click();  // 400 / 40
    // The start-up width is 500, the same value the drag ends on. Confirming 400 first shows that
    // the later 500 comes from the drag.
    QCOMPARE(program->state().windowWidth, int16_t{400});
    QWidget* picture = &program->window->picture();
    // Over the region the right button still drags the window.
    QTest::mousePress(picture, Qt::RightButton, Qt::NoModifier, QPoint(260, 260));
    QTest::mouseMove(picture, QPoint(310, 300));
    QTest::mouseMove(picture, QPoint(360, 310));
    // Horizontal travel adds to the width and vertical travel to the level: 400 + (360 - 260) =
    // 500 and 40 + (310 - 260) = 90.
    QCOMPARE(program->state().windowWidth, int16_t{500});
    QCOMPARE(program->state().windowLevel, int16_t{90});
    QCOMPARE(program->control<QLineEdit>("WWTX")->text(), QStringLiteral("500"));
    QCOMPARE(program->control<QLineEdit>("WCTX")->text(), QStringLiteral("90"));
    QCOMPARE(regionText(program->state().roiRect), QStringLiteral("240,240,50,50"));
    // The picture is already drawn with the new window while the button is held.
    const QImage& surface = program->window->picture().surface();
    for (QPoint at : {QPoint(5, 100), QPoint(300, 300), QPoint(511, 40)}) {
      // The expected grey is worked out independently from the stored pixel, found row by row at y
      // * 512 + x, plus the slice's offset of -24.
      int ct = ramp[static_cast<size_t>(at.y()) * 512 + at.x()] - 24;
      QCOMPARE(kestrave::testing::grey(surface, at.x(), at.y()),
               int(kestrave::testing::referenceWindowByte(ct, 500, 90)));
    }
    QTest::mouseRelease(picture, Qt::RightButton, Qt::NoModifier, QPoint(360, 310));
    // Releasing the right button leaves the overlay caption in the title, not region statistics.
    QCOMPARE(program->window->windowTitle(), QString::fromLatin1(kestrave::display::kOverlayCaption));
  }

  void plainClickMeasuresWithoutMoving() {
    program->addSlice("C0001.raw", checkerboard(), -1024);
    program->window->displayCommands().IMGDSP(0);
    QWidget* picture = &program->window->picture();
    // On the outline's own border counts as outside: nothing moves.
    for (QPoint at : {QPoint(100, 400), QPoint(240, 260)}) {
      // Emptied before each click, so a title left by the previous click cannot satisfy the checks
      // below.
      program->window->setWindowTitle(QString());
      QTest::mouseClick(picture, Qt::LeftButton, Qt::NoModifier, at);
      QCOMPARE(regionText(program->state().roiRect), QStringLiteral("240,240,50,50"));
      QVERIFY(program->window->windowTitle().startsWith(QStringLiteral("Ave=")));
      QVERIFY(program->window->windowTitle().endsWith(QStringLiteral(" 50x 50pixels 240 240")));
    }
    // The middle button measures too.
    program->window->setWindowTitle(QString());
    QTest::mouseClick(picture, Qt::MiddleButton, Qt::NoModifier, QPoint(30, 30));
    QVERIFY(program->window->windowTitle().startsWith(QStringLiteral("Ave=")));
  }

  void presetCaptionClipboardAndFoot() {
    program->addSlice("C0001.raw", checkerboard(), -1024);
    program->window->displayCommands().IMGDSP(0);
    // The preset centres the square on the 512x512 picture: 256 - 32 = 224.
    program->control<QRadioButton>("ROIS_2")->click();  // "64 roi": no statistics yet
    QCOMPARE(regionText(program->state().roiRect), QStringLiteral("224,224,64,64"));
    QCOMPARE(program->control<QWidget>("SH1")->geometry(), QRect(224, 224, 64, 64));
    QVERIFY(!program->window->windowTitle().startsWith(QStringLiteral("Ave=")));
    // The click falls outside the region, so it triggers the measurement without moving anything.
    QTest::mouseClick(&program->window->picture(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QCOMPARE(program->window->windowTitle(),
             QStringLiteral("Ave=25.99 Center=-24 max=76 mini=-24 SD=50.00 64x 64pixels 224 224"));
    // The clipboard holds just the average and the deviation, separated by a tab so that they
    // paste into two spreadsheet cells. The state keeps the same pair in a worded form.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("25.99\t50.00"));
    QCOMPARE(QString::fromStdString(program->state().roiText), QStringLiteral("ave 25.99 sd 50.00"));
    // The foot box is erased to black before the result is printed; the slice shows
    // beside it.
    const QImage& surface = program->window->picture().surface();
    // The box covers x 0 to 127 and y 496 to 511. These two pixels are its right-hand corners, and
    // x = 128 is the first column beyond it.
    QCOMPARE(surface.pixel(127, 511), qRgb(0, 0, 0));
    QCOMPARE(surface.pixel(127, 496), qRgb(0, 0, 0));
    QVERIFY(surface.pixel(128, 511) != qRgb(0, 0, 0) || surface.pixel(129, 511) != qRgb(0, 0, 0));
    bool printed = false;
    // One non-black pixel anywhere in the box is enough, so the check does not depend on the font
    // or on where the glyphs fall. Both loops stop at the first hit.
    for (int y = 496; y < 512 && !printed; ++y) {
      for (int x = 0; x < 128 && !printed; ++x) printed = surface.pixel(x, y) != qRgb(0, 0, 0);
    }
    QVERIFY(printed);
  }

  void heldArrowMovesAndReleaseMeasuresOnce() {
    program->addSlice("A0001.raw", uniform(70));
    program->window->displayCommands().IMGDSP(0);
    QWidget* picture = &program->window->picture();
    // A click on the picture gives it the keys.
    QTest::mouseClick(picture, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QCOMPARE(QApplication::focusWidget(), picture);
    // Created after the click, whose own measurement changes the title and would otherwise be
    // counted.
    QSignalSpy titles(program->window.get(), &QWidget::windowTitleChanged);
    QTest::keyPress(picture, Qt::Key_Left);
    for (int repeat = 0; repeat < 4; ++repeat) {
      // A held key repeats as release and press pairs marked as repeats.
      QKeyEvent repeatedUp(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier, QString(), true);
      // Sent by hand because QTest::keyPress and keyRelease do not set the auto-repeat flag.
      // Delivery is synchronous, so events on the stack are fine.
      QApplication::sendEvent(picture, &repeatedUp);
      QKeyEvent repeatedDown(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, QString(), true);
      QApplication::sendEvent(picture, &repeatedDown);
    }
    // One press and four repeats make five steps: 240 - 5 = 235.
    QCOMPARE(regionText(program->state().roiRect), QStringLiteral("235,240,50,50"));
    QCOMPARE(program->control<QWidget>("SH1")->pos(), QPoint(235, 240));
    // The repeated releases must not measure. Only the true release below may change the title,
    // and only once.
    QCOMPARE(titles.count(), 0);
    QTest::keyRelease(picture, Qt::Key_Left);
    QCOMPARE(titles.count(), 1);
    QCOMPARE(program->window->windowTitle(),
             QStringLiteral("Ave=70.00 Center=70 max=70 mini=70 SD=0.00 50x 50pixels 235 240"));
    // Up, right and down move by one pixel each; other keys do nothing.
    QTest::keyClick(picture, Qt::Key_Up);
    QTest::keyClick(picture, Qt::Key_Right);
    QTest::keyClick(picture, Qt::Key_Down);
    QTest::keyClick(picture, Qt::Key_Down);
    QTest::keyClick(picture, Qt::Key_A);
    // From 235,240: up gives 239, right gives 236, and two downs give 241.
    QCOMPARE(regionText(program->state().roiRect), QStringLiteral("236,241,50,50"));
  }

  void arrowsPastTheEdgeMeasureOnlyTheSlice() {
    program->addSlice("A0001.raw", uniform(70));
    program->window->displayCommands().IMGDSP(0);
    QWidget* picture = &program->window->picture();
    picture->setFocus();
    program->state().roiRect = {5, 200, 20, 20};
    program->window->regionCommands().SHDRAW(0);
    // Unlike a drag, the keys have no edge limit: 5 - 10 = -5. Columns -5 to -1 lie off the slice
    // and are left out, so the average stays 70.
    for (int i = 0; i < 10; ++i) QTest::keyPress(picture, Qt::Key_Left);
    QTest::keyRelease(picture, Qt::Key_Left);
    QCOMPARE(program->window->windowTitle(),
             QStringLiteral("Ave=70.00 Center=70 max=70 mini=70 SD=0.00 20x 20pixels -5 200"));
    for (int i = 0; i < 40; ++i) QTest::keyPress(picture, Qt::Key_Left);
    QTest::keyRelease(picture, Qt::Key_Left);
    // At x = -45 the 20 columns end at -26, so no pixel is counted. The average and deviation are
    // then 0, and max and mini show -9999 and 9999.
    QCOMPARE(program->window->windowTitle(),
             QStringLiteral("Ave=0.00 Center=70 max=-9999 mini=9999 SD=0.00 20x 20pixels -45 200"));
  }

  void overARenderedPictureOnlyTheRegionMoves() {
    program->addSlice("A0001.raw", uniform(40));
    program->window->displayCommands().IMGDSP(0);
    // Set after the slice is drawn, so the same picture is now treated as a rendered one.
    program->state().displayMode = 1;
    QWidget* picture = &program->window->picture();
    QTest::mousePress(picture, Qt::LeftButton, Qt::NoModifier, QPoint(265, 265));
    QTest::mouseMove(picture, QPoint(200, 150));
    QTest::mouseRelease(picture, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    // The region still centres on the pointer: 200 - 25 = 175 and 150 - 25 = 125.
    QCOMPARE(regionText(program->state().roiRect), QStringLiteral("175,125,50,50"));
    QCOMPARE(program->window->windowTitle(), QStringLiteral(" 50x 50pixels"));  // not measured
    // The right button does not drag the slice window there.
    QTest::mousePress(picture, Qt::RightButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseMove(picture, QPoint(200, 200));
    QTest::mouseRelease(picture, Qt::RightButton, Qt::NoModifier, QPoint(200, 200));
    // These are the start-up values. A drag of 100 by 100 over a slice would have given 600 and
    // 130.
    QCOMPARE(program->state().windowWidth, int16_t{500});
    QCOMPARE(program->state().windowLevel, int16_t{30});
    QCOMPARE(program->window->windowTitle(), QStringLiteral(" 50x 50pixels"));
  }

  void sliceChangeRefreshesShortResultUpTo128() {
    program->addSlice("A0001.raw", uniform(100));
    program->addSlice("A0002.raw", uniform(300), -1000);
    // A scroll bar clamps setValue to its range, so without this the second slice could not be
    // chosen. The steps below alternate between 1 and 0 because setting an unchanged value emits
    // no signal.
    program->control<QScrollBar>("HS1")->setRange(0, 1);
    program->control<QRadioButton>("ROIS_1")->click();  // 128: refreshed
    program->control<QScrollBar>("HS1")->setValue(1);
    // The second slice averages 300 - 1000 = -700 after its offset.
    QCOMPARE(QString::fromStdString(program->state().roiText), QStringLiteral("ave -700.00 sd 0.00"));
    program->control<QRadioButton>("ROIS_0")->click();  // 256: kept
    program->control<QScrollBar>("HS1")->setValue(0);
    // The first slice is now shown and would give 100.00, so the old text proves that a 256 region
    // is not measured again.
    QCOMPARE(QString::fromStdString(program->state().roiText), QStringLiteral("ave -700.00 sd 0.00"));
    program->state().roiRect = {10, 10, 128, 129};  // one row too tall: kept
    program->window->regionCommands().SHDRAW(0);
    program->control<QScrollBar>("HS1")->setValue(1);
    QCOMPARE(QString::fromStdString(program->state().roiText), QStringLiteral("ave -700.00 sd 0.00"));
    program->state().roiRect = {10, 10, 128, 128};
    program->window->regionCommands().SHDRAW(0);
    // At exactly 128 by 128 the refresh happens again, and the first slice's 100 replaces -700.
    program->control<QScrollBar>("HS1")->setValue(0);
    QCOMPARE(QString::fromStdString(program->state().roiText), QStringLiteral("ave 100.00 sd 0.00"));
  }

 private:
  // Rebuilt by init() and released by cleanup(), so it is valid only while a test function runs.
  std::unique_ptr<ProgramUnderTest> program;
};

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_MAIN(RegionGesturesTest)
#include "region_gestures_test.moc"
