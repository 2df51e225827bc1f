// The comparison viewer CTDSP2 beside the main window, driven by real pointer and key
// events and its buttons.

#include "display/gui/comparison_viewer.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include "display/overlay_text.h"
#include "program_under_test.h"

using kestrave::display::ComparisonViewer;
using kestrave::display::ComparisonWindow;
using kestrave::testing::checkerboard;
using kestrave::testing::ProgramUnderTest;
using kestrave::testing::regionText;

namespace {

}  // namespace

// Drives the comparison viewer through the running program: each test starts the program afresh,
// fills its catalogue, opens the viewer with the "Dual" button and then sends mouse, key and
// button events. Results are read from the viewer's settings, its window's boxes, title and
// picture, and the clipboard. Many tests also check that the main view's state stays as it was.
// The settings belong to the viewer object and outlive its window, while the region and scroll bar
// belong to the window, which can be closed and built again.
class ComparisonViewerTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs before each test, so catalogue entries, queued dialog answers and window settings do not
  // carry over to the next one.
  void init() {
    program = std::make_unique<ProgramUnderTest>();
    QVERIFY(program->start());
    program->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(program->window.get()));
  }
  void cleanup() { program.reset(); }

  void startsHiddenAndDualShowsTheMainSliceAndWindow() {
    QVERIFY(viewer().windowExists());
    QVERIFY(!viewerWindow().isVisible());
    // The three slices are built with different arguments and only the middle one has an offset of
    // -24, so showing the wrong entry would be noticed.
    std::vector<int16_t> ramp = kestrave::testing::rampSlice(5);
    program->addSlice("R0001.raw", kestrave::testing::rampSlice(1));
    program->addSlice("R0002.raw", ramp, -24);
    program->addSlice("R0003.raw", kestrave::testing::rampSlice(9));
    program->control<QScrollBar>("HS1")->setRange(0, 2);
    // Passes the catalogue's size on to the viewer's scroll bar: three entries give a maximum of
    // 2.
    viewer().catalogueRangeChanged();
    QCOMPARE(viewerWindow().scroll().maximum(), 2);
    program->control<QScrollBar>("HS1")->setValue(1);
    // Typed into the main boxes without a double click: "Dual" takes them.
    program->control<QLineEdit>("WWTX")->setText(QStringLiteral("400"));
    program->control<QLineEdit>("WCTX")->setText(QStringLiteral("40"));
    openViewer();
    QCOMPARE(program->state().windowWidth, int16_t{400});
    QCOMPARE(program->state().windowLevel, int16_t{40});
    ComparisonWindow& window = viewerWindow();
    QCOMPARE(window.widthBox().text(), QStringLiteral("400"));
    QCOMPARE(window.levelBox().text(), QStringLiteral("40"));
    // Indexes count from 0 and the number shown counts from 1, so index 1 reads "2".
    QCOMPARE(viewer().settings().compareIndex, int16_t{1});
    QCOMPARE(window.scroll().value(), 1);
    QCOMPARE(window.number().text(), QStringLiteral("2"));
    QCOMPARE(window.viewer().pixelOffset, int16_t{-24});
    // The expected grey starts from the stored sample plus the entry's offset: a stored 100 would
    // be windowed as 76.
    for (QPoint at : {QPoint(3, 3), QPoint(250, 100), QPoint(511, 511)}) {
      int ct = ramp[static_cast<size_t>(at.y()) * 512 + at.x()] - 24;
      QCOMPARE(kestrave::testing::grey(window.picture().surface(), at.x(), at.y()),
               int(kestrave::testing::referenceWindowByte(ct, 400, 40)));
    }
  }

  void oneEntryScrollDoesNothingButDualShowsIt() {
    // Each sample of 60 with an offset of -20 becomes 40, so one pixel is enough to check the
    // window, here 500 / 30.
    program->addSlice("U0001.raw", std::vector<int16_t>(512 * 512, 60), -20);
    viewer().catalogueRangeChanged();
    openViewer();
    ComparisonWindow& window = viewerWindow();
    QCOMPARE(kestrave::testing::grey(window.picture().surface(), 100, 100),
             int(kestrave::testing::referenceWindowByte(40, 500, 30)));
    // Typed into the viewer's box: nothing changes until a redraw, and with one entry
    // neither the scroll bar nor ">>" redraws; the drag starts from the window in use.
    window.widthBox().setText(QStringLiteral("10"));
    window.scroll().setValue(0);
    QCOMPARE(viewer().settings().compareWidth, int16_t{500});
    viewerButton("FFIMG")->click();
    QCOMPARE(viewer().settings().compareWidth, int16_t{500});
    QTest::mousePress(&window.picture(), Qt::RightButton, Qt::NoModifier, QPoint(100, 100));
    // One pixel to the right adds 1 to the width. The result is 501 and not 11, which shows that
    // the drag ignores the 10 typed into the box.
    QTest::mouseMove(&window.picture(), QPoint(101, 100));
    QTest::mouseRelease(&window.picture(), Qt::RightButton, Qt::NoModifier, QPoint(101, 100));
    QCOMPARE(viewer().settings().compareWidth, int16_t{501});
    QCOMPARE(kestrave::testing::grey(window.picture().surface(), 200, 200),
             int(kestrave::testing::referenceWindowByte(40, 501, 30)));
  }

  void rightDragChangesOnlyTheViewersWindow() {
    program->addSlice("R0001.raw", kestrave::testing::rampSlice());
    program->control<QPushButton>("ABDOBTN2")->click();  // main 400 / 40
    openViewer();
    // QImage shares its data until one side is changed, so this copy keeps the old picture even if
    // the main view is painted again.
    const QImage mainBefore = program->window->picture().surface();
    QWidget* picture = &viewerWindow().picture();
    QTest::mousePress(picture, Qt::RightButton, Qt::NoModifier, QPoint(200, 200));
    // 30 pixels right and 10 down turn 400 / 40 into 430 / 50. The boxes follow during the drag,
    // before the button is released.
    QTest::mouseMove(picture, QPoint(230, 210));
    QCOMPARE(viewer().settings().compareWidth, int16_t{430});
    QCOMPARE(viewer().settings().compareLevel, int16_t{50});
    QCOMPARE(viewerWindow().widthBox().text(), QStringLiteral("430"));
    QCOMPARE(viewerWindow().levelBox().text(), QStringLiteral("50"));
    QTest::mouseRelease(picture, Qt::RightButton, Qt::NoModifier, QPoint(230, 210));
    QCOMPARE(viewerWindow().windowTitle(), QString::fromLatin1(kestrave::display::kOverlayCaption));
    // Far to the left the width stops at 0.
    QTest::mousePress(picture, Qt::RightButton, Qt::NoModifier, QPoint(500, 300));
    // 490 pixels to the left would take the width from 430 to -60; it is held at 0.
    QTest::mouseMove(picture, QPoint(10, 300));
    QCOMPARE(viewer().settings().compareWidth, int16_t{0});
    QCOMPARE(viewerWindow().widthBox().text(), QStringLiteral("0"));
    QTest::mouseRelease(picture, Qt::RightButton, Qt::NoModifier, QPoint(10, 300));
    // The main view keeps its window, boxes and picture.
    QCOMPARE(program->state().windowWidth, int16_t{400});
    QCOMPARE(program->state().windowLevel, int16_t{40});
    QCOMPARE(program->control<QLineEdit>("WWTX")->text(), QStringLiteral("400"));
    QCOMPARE(program->control<QLineEdit>("WCTX")->text(), QStringLiteral("40"));
    QCOMPARE(program->window->picture().surface(), mainBefore);
    // "SameWW" brings the main window back into the viewer.
    viewerButton("SAMEWW")->click();
    QCOMPARE(viewer().settings().compareWidth, int16_t{400});
    QCOMPARE(viewerWindow().widthBox().text(), QStringLiteral("400"));
  }

  void regionGesturesAndTexts() {
    program->addSlice("C0001.raw", checkerboard(), -1024);
    program->control<QRadioButton>("ROIS_2")->click();
    openViewer();
    ComparisonWindow& window = viewerWindow();
    // The main view's choice of region size does not reach the viewer by itself: its region keeps
    // the starting values until "SAMEROI" is clicked.
    QCOMPARE(regionText(window.viewer().roiRect), QStringLiteral("240,240,50,50"));
    viewerButton("SAMEROI")->click();
    // One measurement is reported in three forms: the full line in the title, average and
    // deviation separated by a tab on the clipboard, and a short text kept for the overlay.
    const QString expected = QStringLiteral("Ave=25.99 Center=-24 max=76 mini=-24 SD=50.00 64x 64pixels 224 224");
    QCOMPARE(window.windowTitle(), expected);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("25.99\t50.00"));
    QCOMPARE(QString::fromStdString(window.viewer().roiText), QStringLiteral("ave 25.99 sd 50.00"));
    QCOMPARE(window.findChild<QWidget*>(QStringLiteral("SH1"))->geometry(), QRect(224, 224, 64, 64));
    // The viewer's foot box is (0, 500) .. (99, 511).
    const QImage& surface = window.picture().surface();
    QCOMPARE(surface.pixel(99, 500), qRgb(0, 0, 0));
    // Two neighbouring pixels are tried because one alone may be black in the checkerboard itself.
    QVERIFY(surface.pixel(100, 505) != qRgb(0, 0, 0) || surface.pixel(101, 505) != qRgb(0, 0, 0));

    // A plain click outside the region measures again without moving it.
    window.setWindowTitle(QString());
    QTest::mouseClick(&window.picture(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    QCOMPARE(window.windowTitle(), expected);
    QCOMPARE(regionText(window.viewer().roiRect), QStringLiteral("224,224,64,64"));

    // Dragging the viewer's region leaves the main region alone.
    QTest::mousePress(&window.picture(), Qt::LeftButton, Qt::NoModifier, QPoint(256, 256));
    QTest::mouseMove(&window.picture(), QPoint(100, 120));
    // While the button is down the title shows only the size; the measured values and the corner
    // return on release.
    QCOMPARE(window.windowTitle(), QStringLiteral(" 64x 64pixels"));
    QTest::mouseMove(&window.picture(), QPoint(31, 120));  // 31 - 32 is not above 0
    QTest::mouseRelease(&window.picture(), Qt::LeftButton, Qt::NoModifier, QPoint(31, 120));
    // The last move would have put the left edge at -1, so it was refused as a whole and the
    // region stays where the move before had left it.
    QCOMPARE(regionText(window.viewer().roiRect), QStringLiteral("68,88,64,64"));
    QCOMPARE(regionText(program->state().roiRect), QStringLiteral("224,224,64,64"));
    QVERIFY(window.windowTitle().endsWith(QStringLiteral(" 64x 64pixels 68 88")));

    // The bottom-right handle: more than 3 pixels beyond the top-left corner.
    QTest::mousePress(&window.picture(), Qt::LeftButton, Qt::NoModifier, QPoint(129, 149));
    QTest::mouseMove(&window.picture(), QPoint(74, 94));
    QCOMPARE(regionText(window.viewer().roiRect), QStringLiteral("68,88,64,64"));
    QTest::mouseMove(&window.picture(), QPoint(75, 95));
    QTest::mouseRelease(&window.picture(), Qt::LeftButton, Qt::NoModifier, QPoint(75, 95));
    QCOMPARE(regionText(window.viewer().roiRect), QStringLiteral("68,88,10,10"));

    // Held arrow: one pixel per key-down, measured once on the release.
    window.picture().setFocus();
    // Counts title changes: none while the key is held and one on release. Three key-downs move
    // the top edge from 88 to 91.
    QSignalSpy titles(&window, &QWidget::windowTitleChanged);
    for (int i = 0; i < 3; ++i) QTest::keyPress(&window.picture(), Qt::Key_Down);
    QCOMPARE(titles.count(), 0);
    QTest::keyRelease(&window.picture(), Qt::Key_Down);
    QCOMPARE(titles.count(), 1);
    QVERIFY(window.windowTitle().endsWith(QStringLiteral(" 10x 10pixels 68 91")));
  }

  void stepsByTens() {
    addUnreadableEntries(25);
    openViewer();
    ComparisonWindow& window = viewerWindow();
    QCOMPARE(window.scroll().maximum(), 24);
    // Forward goes to the next multiple of ten, not ten further: from 1 to 10, then 20, then the
    // last entry, 25, where it stays. Backward runs from 25 to 20, 10 and 1.
    const int forward[] = {10, 20, 25, 25};
    for (int number : forward) {
      viewerButton("FFIMG")->click();
      QCOMPARE(window.number().text(), QString::number(number));
      QCOMPARE(viewer().settings().compareIndex, int16_t(number - 1));
    }
    const int backward[] = {20, 10, 1, 1};
    for (int number : backward) {
      viewerButton("REWIMG")->click();
      QCOMPARE(viewer().settings().compareIndex, int16_t(number - 1));
      QCOMPARE(window.scroll().value(), number - 1);
    }
    // Value 14 is number 15, and a step back from between two tens goes to the ten below, not to
    // 5.
    window.scroll().setValue(14);
    viewerButton("REWIMG")->click();
    QCOMPARE(window.number().text(), QStringLiteral("10"));
    // The main view stays where it was.
    QCOMPARE(program->state().currentImageIndex, int16_t{0});
  }

  void samePositionWalksFromTheViewersSlice() {
    const float positions[] = {0, 5, 10, 15, 20, 25};
    addUnreadableEntries(6, positions);
    openViewer();
    ComparisonWindow& window = viewerWindow();
    QScrollBar* mainScroll = program->control<QScrollBar>("HS1");
    // Qt clamps a scroll bar's value to its range, so the range must cover all six entries before
    // the cases set it.
    mainScroll->setRange(0, 5);
    struct Case {
      int mainIndex;
      int viewerIndex;
      int expected;
    };
    // With the main view at index 3 (position 15) and the viewer at 0, the viewer walks forward to
    // 3; with 1 and 4 it walks back to 1. Where the last entry, index 5, is the target or the
    // start, the viewer stays where it is.
    const Case cases[] = {{3, 0, 3}, {1, 4, 1}, {5, 1, 1}, {2, 5, 5}, {2, 2, 2}};
    for (const Case& c : cases) {
      mainScroll->setValue(c.mainIndex);
      window.scroll().setValue(c.viewerIndex);
      viewerButton("SAMESP")->click();
      QCOMPARE(viewer().settings().compareIndex, int16_t(c.expected));
      QCOMPARE(window.scroll().value(), c.expected);
    }
  }

  void picturesToTheClipboardAndFromTheMainView() {
    program->addSlice("R0001.raw", kestrave::testing::rampSlice());
    program->window->displayCommands().IMGDSP(0);
    program->window->displayCommands().OVERLAY();
    openViewer();
    ComparisonWindow& window = viewerWindow();
    window.commands().OVERLAY();
    // Both images are brought to one format because QImage treats pictures of different formats as
    // unequal.
    viewerButton("CLIPBTN")->click();
    QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
             window.picture().surface().convertToFormat(QImage::Format_RGB32));

    program->control<QPushButton>("CHESTBTN")->click();  // the main view changes its picture
    // Checked before the button is clicked, since otherwise the equality below could hold without
    // any copying.
    QVERIFY(window.picture().surface() != program->window->picture().surface());
    viewerButton("PIC1TO2BTN")->click();
    QCOMPARE(window.picture().surface(), program->window->picture().surface());

    // "WW" asks for width and level with the viewer's values (from "Dual") as defaults.
    program->dialogs.inputAnswers = {std::string("350"), std::string("-60")};
    viewerButton("WWSET")->click();
    QCOMPARE(program->dialogs.prompts.size(), size_t{2});
    QCOMPARE(QString::fromStdString(program->dialogs.prompts[0].prompt), QStringLiteral(" WW = "));
    QCOMPARE(QString::fromStdString(program->dialogs.prompts[0].defaultText), QStringLiteral(" 500"));
    QCOMPARE(QString::fromStdString(program->dialogs.prompts[1].prompt), QStringLiteral(" WC = "));
    QCOMPARE(QString::fromStdString(program->dialogs.prompts[1].defaultText), QStringLiteral(" 30"));
    QCOMPARE(window.widthBox().text(), QStringLiteral("350"));
    QCOMPARE(window.levelBox().text(), QStringLiteral("-60"));
    QCOMPARE(viewer().settings().compareLevel, int16_t{-60});
    // "WWSET" does more than set the window: the redrawn picture also goes to the clipboard.
    QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
             window.picture().surface().convertToFormat(QImage::Format_RGB32));
    // The main view keeps the width set by "CHESTBTN"; the 350 reached only the viewer.
    QCOMPARE(program->state().windowWidth, int16_t{1500});
  }

  void recreatedAfterTheOperatorClosesIt() {
    addUnreadableEntries(3);
    program->control<QScrollBar>("HS1")->setRange(0, 2);
    openViewer();
    // QPointer becomes null when the window object is destroyed. The viewer gives the window up at
    // once on closing, but the object may be deleted later from the event loop, hence the waiting
    // check.
    QPointer<ComparisonWindow> first = &viewerWindow();
    // A region unlike the starting one, so that the check after the rebuild can tell a fresh
    // window from a kept one.
    first->viewer().roiRect = {10, 10, 20, 20};
    first->scroll().setValue(2);
    QVERIFY(first->close());
    QVERIFY(!viewer().windowExists());
    QTRY_VERIFY(first.isNull());
    // The range upkeep builds it again, hidden, with its own state fresh.
    viewer().catalogueRangeChanged();
    QVERIFY(viewer().windowExists());
    QVERIFY(!viewerWindow().isVisible());
    QCOMPARE(viewerWindow().scroll().maximum(), 2);
    QCOMPARE(regionText(viewerWindow().viewer().roiRect), QStringLiteral("240,240,50,50"));
    QCOMPARE(viewer().settings().compareIndex, int16_t{2});  // outlives the window
    openViewer();
    QVERIFY(viewerWindow().isVisible());
    // "Dual" takes the main view's index, 0, in place of the 2 kept in the settings.
    QCOMPARE(viewer().settings().compareIndex, int16_t{0});
  }

  void clearHooksFollowTheCatalogue() {
    addUnreadableEntries(12);
    openViewer();
    viewerButton("FFIMG")->click();
    QCOMPARE(viewerWindow().number().text(), QStringLiteral("10"));
    viewer().clearResetIndex();
    QCOMPARE(viewer().settings().compareIndex, int16_t{0});
    QCOMPARE(viewerWindow().scroll().value(), 0);
    QCOMPARE(viewerWindow().number().text(), QStringLiteral("1"));
    // Keeping 5: the range shrinks, the number stays until the next reset.
    program->state().imageCatalogue.count = 5;
    viewer().followCatalogueRange(5);
    QCOMPARE(viewerWindow().scroll().maximum(), 4);
    QCOMPARE(viewerWindow().number().text(), QStringLiteral("1"));
    // Emptied: whether the range or the reset comes last, the number reads 0.
    program->state().imageCatalogue.count = 0;
    viewer().followCatalogueRange(0);
    QCOMPARE(viewerWindow().number().text(), QStringLiteral("0"));
    // The reset normally shows "1" for index 0; with an empty catalogue it must leave "0".
    viewer().clearResetIndex();
    QCOMPARE(viewerWindow().scroll().maximum(), 0);
    QCOMPARE(viewerWindow().number().text(), QStringLiteral("0"));
    // Nothing to step through any more.
    viewerButton("FFIMG")->click();
    viewerButton("SAMESP")->click();
    QCOMPARE(viewer().settings().compareIndex, int16_t{0});
  }

  // "Clear" keeping one entry while the viewer shows the second: the range shrinks below
  // two entries, where the scroll handler does nothing, and the viewer must still follow.
  void clearingBelowTheViewersEntryMovesItBack() {
    addUnreadableEntries(2);
    openViewer();
    viewerWindow().scroll().setValue(1);
    QCOMPARE(viewerWindow().number().text(), QStringLiteral("2"));
    // The answer is the number of entries to keep. This test goes through the real command, so it
    // also covers the command's calls to the viewer.
    program->dialogs.inputAnswers = {std::string("1")};
    program->window->seriesCommands().CLRIMG();
    QCOMPARE(program->state().imageCatalogue.count, int16_t{1});
    QCOMPARE(program->state().currentImageIndex, int16_t{0});
    QCOMPARE(viewer().settings().compareIndex, int16_t{0});
    QCOMPARE(viewerWindow().number().text(), QStringLiteral("1"));
  }

  void followsRawImportAndClear() {
    // 512 x 512 samples of two bytes make 524288 bytes, a whole slice for the raw import.
    for (const char* name : {"a.raw", "b.raw", "c.raw"})
      program->folder.writeSamples(name, std::vector<int16_t>(512 * 512, 5));
    program->dialogs.fileAnswers = {program->folder.file("a.raw")};
    // The import asks for the folder, the pixel size and the increment, in this order.
    program->dialogs.inputAnswers = {program->folder.folder(), std::string("0.5"), std::string("1")};
    program->window->importCommands().RAWRD();
    QCOMPARE(program->state().imageCatalogue.count, int16_t{3});
    // The range is followed even while the viewer is still hidden, before "Dual" is clicked.
    QCOMPARE(viewerWindow().scroll().maximum(), 2);
    openViewer();
    viewerWindow().scroll().setValue(2);
    program->dialogs.inputAnswers = {std::string("0")};
    program->window->seriesCommands().CLRIMG();
    QCOMPARE(viewerWindow().scroll().maximum(), 0);
    QCOMPARE(viewerWindow().number().text(), QStringLiteral("0"));
    QCOMPARE(viewer().settings().compareIndex, int16_t{0});
  }

  void closingTheMainWindowUnloadsTheViewer() {
    openViewer();
    QPointer<ComparisonWindow> window = &viewerWindow();
    program->window->close();
    // The viewer lets go of its window while the main window closes; the object itself may go a
    // little later, so the next check waits.
    QVERIFY(!viewer().windowExists());
    QTRY_VERIFY(window.isNull());
  }

 private:
  ComparisonViewer& viewer() { return program->window->comparisonViewer(); }
  // The reference is valid only until the window closes. After a rebuild, fetch it again instead
  // of keeping an old one.
  ComparisonWindow& viewerWindow() { return viewer().window(); }
  // Finds a button by its Qt object name, which must match exactly; an unknown name gives a null
  // pointer.
  QPushButton* viewerButton(const char* name) {
    return viewerWindow().findChild<QPushButton*>(QString::fromLatin1(name));
  }

  // A failed QVERIFY here leaves only this helper: the test is marked as failed, but its remaining
  // lines still run.
  void openViewer() {
    program->control<QPushButton>("DUALBTN")->click();
    QVERIFY(viewerWindow().isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&viewerWindow()));
  }

  // Entries of a matrix size that is never read: navigation without slice files.
  void addUnreadableEntries(int count, const float* positions = nullptr) {
    // Without given positions, entry i lies at position i, so no two entries share one.
    for (int i = 0; i < count; ++i) {
      kestrave::frame::CatalogueEntry entry;
      entry.fileName = "N" + std::to_string(i);
      entry.matrixSize = 300;
      entry.slicePosition = positions != nullptr ? positions[i] : static_cast<float>(i);
      program->state().imageCatalogue.append(entry);
    }
    // Appending does not touch the viewer's scroll bar, so its range is brought up to date here.
    viewer().catalogueRangeChanged();
  }

  // Owns the whole program. Resetting it in cleanup ends the windows before the next init builds
  // new ones.
  std::unique_ptr<ProgramUnderTest> program;
};

QTEST_MAIN(ComparisonViewerTest)
#include "comparison_viewer_test.moc"
