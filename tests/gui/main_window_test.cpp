// The main window driven as the operator would: start-up, presets, the window prompt,
// the display command, the image scroll bar and missing libraries.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QtTest>

#include "display/overlay_text.h"
#include "phantom/phantom.h"
#include "program_under_test.h"

using kestrave::testing::grey;
using kestrave::testing::ProgramUnderTest;
using kestrave::testing::rampSlice;
using kestrave::testing::referenceWindowByte;

namespace {

// Every picture pixel is the window mapping of its slice pixel (no text printed yet).
void verifyPictureShowsSlice(ProgramUnderTest& program) {
  // Checks all 512 * 512 pixels, so it fits only a picture without printed text. At the first
  // wrong pixel QFAIL marks the test failed and leaves this helper, but the calling test goes on.
  const kestrave::frame::ProgramState& state = program.state();
  const QImage& surface = program.window->picture().surface();
  for (int y = 0; y < 512; ++y) {
    for (int x = 0; x < 512; ++x) {
      int ct = state.sliceBuffer[static_cast<size_t>(y) * 512 + x] + state.pixelOffset;
      int expected = referenceWindowByte(ct, state.windowWidth, state.windowLevel);
      // The second comparison demands that red, green and blue all equal the expected grey and
      // that the pixel is opaque, which a single channel could not show.
      if (grey(surface, x, y) != expected || surface.pixel(x, y) != qRgb(expected, expected, expected)) {
        QFAIL(qPrintable(
            QStringLiteral("pixel %1,%2 is %3, expected %4").arg(x).arg(y).arg(grey(surface, x, y)).arg(expected)));
      }
    }
  }
}

// QRect's right() and bottom() are the last column and row inside the area, hence `<=`: a
// rectangle of 512 from 0 ends at 511. The level itself does not count as brighter.
bool anyPixelBrighterThan(const QImage& image, QRect area, int level) {
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (grey(image, x, y) > level) return true;
    }
  }
  return false;
}

}  // namespace

// Each test starts a fresh program and either presses its controls or calls the display commands
// directly. Where no import is needed, addSlice puts entries straight into the catalogue. The
// tests with a _data method run once per row of their table.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void startupSetsCaptionBoxesAndControls();
  void startupPlacesRegionAndHiddenComparisonWindow();
  void presetFileProblems_data();
  void presetFileProblems();
  void presetButtonsAndMemorise();
  void windowPromptAndClipboard();
  void doubleClickTakesTypedWindow();
  void displayCommandIndices();
  void drawnPixelsEqualLibraryTransfer();
  void imageScrollNeedsTwoEntries();
  void unreadableEntryKeepsSliceAndNamesFile();
  void overlayPrintsLinesAndRegionText();
  void missingLibraryIsReported_data();
  void missingLibraryIsReported();
};

void MainWindowTest::startupSetsCaptionBoxesAndControls() {
  ProgramUnderTest program;
  QVERIFY(program.start());
  QCOMPARE(program.window->windowTitle(), QStringLiteral("Kestrave ver.0.90"));
  QCOMPARE(program.window->objectName(), QStringLiteral("CTDSPF"));
  QCOMPARE(program.control<QLineEdit>("WWTX")->text(), QStringLiteral("500"));
  QCOMPARE(program.control<QLineEdit>("WCTX")->text(), QStringLiteral("30"));
  QVERIFY(program.dialogs.messages.empty());
  QCOMPARE(program.state().windowWidth, int16_t(500));
  QCOMPARE(program.state().windowLevel, int16_t(30));
  // Index 3 is the chest preset; the order is head, an unnamed second one, abdomen, chest, bone,
  // as the button test and the preset file below show.
  QCOMPARE(program.state().windowPresets[3].level, int16_t(-500));
  QCOMPARE(program.state().pi, 3.14159274f);
  QCOMPARE(program.state().appFolder, program.folder.folder());

  struct Expected {
    const char* name;
    const char* kind;
    const char* text;
  };
  // Names are Qt object names, kinds are Qt class names for inherits(), and texts are what the
  // operator reads. A control that is renamed, or changes class or caption, fails here under its
  // name.
  const Expected controls[] = {
      {"DSORT", "QPushButton", "Read"},
      {"Command3", "QPushButton", "1-File"},
      {"RAWRD", "QPushButton", "RawRead"},
      {"Label1", "QLabel", "0"},
      {"PRVSR", "QPushButton", "<<"},
      {"NXTSR", "QPushButton", ">>"},
      {"OP1_0", "QRadioButton", "FileName"},
      {"OP1_1", "QRadioButton", "SlicePos"},
      {"OP1_2", "QRadioButton", "PatName"},
      {"OP1_3", "QRadioButton", "Kernel"},
      {"SRSORTCK", "QCheckBox", "Series"},
      {"ORDER", "QCheckBox", "Order"},
      {"CLRIMG", "QPushButton", "Clear"},
      {"Label3", "QLabel", "WW"},
      {"Label4", "QLabel", "WL"},
      {"WWSET", "QPushButton", "WW"},
      {"HEADBTN", "QPushButton", "Head"},
      {"ABDOBTN2", "QPushButton", "Abdo2"},
      {"CHESTBTN", "QPushButton", "Chest"},
      {"BONEBTN", "QPushButton", "Bone"},
      {"MEMOWWCK", "QCheckBox", ""},
      {"SHIFTCK", "QCheckBox", "Shift   Mag."},
      {"VRROTACK", "QCheckBox", "rota."},
      {"ROIS_0", "QRadioButton", "256roi"},
      {"ROIS_1", "QRadioButton", "128roi"},
      {"ROIS_2", "QRadioButton", "64 roi"},
      {"DUALBTN", "QPushButton", "Dual"},
      {"VOLMAKEBTN", "QPushButton", "Volmake"},
      {"VOLSAVEBTN", "QPushButton", "Vol save"},
      {"PARAMSLBTN", "QPushButton", "Param."},
      {"COLORBTN", "QPushButton", "Color"},
      // Set 1 of the PARAM.DAT that start-up creates, in its load formats.
      {"SIKI1TX", "QLineEdit", "150"},
      {"SIKI2TX", "QLineEdit", "400"},
      {"RSHADETX", "QLineEdit", "0.70"},
      {"ANGXTX", "QLineEdit", "5"},
      {"ANGYTX", "QLineEdit", "-15"},
      {"ANGXWTX", "QLineEdit", "30"},
      {"ANGYWTX", "QLineEdit", "30"},
      {"SPCL0TX", "QLineEdit", "60"},
      {"SPCL1TX", "QLineEdit", "0.95"},
      {"SPCL2TX", "QLineEdit", "0.50"},
      {"Label2", "QLabel", "Specula"},
      {"VRPRMLBL", "QLabel", "angx  angy angxw angyw   rs           0       1      2      CT1     CT2"},
      {"VRBTN", "QPushButton", "VR"},
      {"VOLRSTRBTN", "QPushButton", "Restore"},
      {"ANGSPCFYBTN", "QPushButton", "Ang"},
      {"FRONTBTN", "QPushButton", "front"},
      {"BACKBTN", "QPushButton", "back"},
      {"LUMRAHQCK", "QCheckBox", "Photo Real"},
      {"RMAGTX", "QLineEdit", "1.0"},
      {"ROICUTBTN", "QPushButton", "cut roi"},
      {"CUTTOORGBTN", "QPushButton", "to mem"},
      {"ANGFIXCK", "QCheckBox", "fix"},
  };
  for (const Expected& expected : controls) {
    QWidget* control = program.control<QWidget>(expected.name);
    QVERIFY2(control != nullptr, expected.name);
    QVERIFY2(control->inherits(expected.kind), expected.name);
    QString text;
    // Push buttons, radio buttons and check boxes share QAbstractButton, so three casts cover the
    // whole table. A control that is none of these would leave the text empty.
    if (auto* button = qobject_cast<QAbstractButton*>(control)) text = button->text();
    if (auto* label = qobject_cast<QLabel*>(control)) text = label->text();
    if (auto* box = qobject_cast<QLineEdit*>(control)) text = box->text();
    QCOMPARE(text, QString::fromLatin1(expected.text));
  }
  for (const char* name : {"HS1", "VS1"}) QVERIFY2(program.control<QScrollBar>(name) != nullptr, name);
  for (const char* name : {"PIC1", "SH1", "LH1", "RH1", "VH1", "LN1", "FR1"}) {
    QVERIFY2(program.control<QWidget>(name) != nullptr, name);
  }
  QCOMPARE(program.control<QWidget>("PIC1")->size(), QSize(512, 512));

  // Only "SlicePos" and "Series" start selected.
  for (QRadioButton* option : program.window->findChildren<QRadioButton*>()) {
    // Comparing the state with the name test covers both directions: OP1_1 must be on and the
    // other radio buttons, the region sizes included, must be off.
    QCOMPARE(option->isChecked(), option->objectName() == QStringLiteral("OP1_1"));
  }
  for (QCheckBox* box : program.window->findChildren<QCheckBox*>()) {
    QCOMPARE(box->isChecked(), box->objectName() == QStringLiteral("SRSORTCK"));
  }
}

void MainWindowTest::startupPlacesRegionAndHiddenComparisonWindow() {
  ProgramUnderTest program;
  QVERIFY(program.start());
  const auto& region = program.state().roiRect;
  QCOMPARE(QRect(region.x0, region.y0, region.width, region.height), QRect(240, 240, 50, 50));
  QWidget* outline = program.control<QWidget>("SH1");
  QWidget* topLeft = program.control<QWidget>("LH1");
  QWidget* bottomRight = program.control<QWidget>("RH1");
  QCOMPARE(outline->geometry(), QRect(240, 240, 50, 50));
  QCOMPARE(topLeft->pos(), QPoint(240, 240));
  // right() is the last column inside the widget, so 1 is added to get the outer edge: 240 + 50 =
  // 290. The marker's lower right corner thus meets that of the region.
  QCOMPARE(bottomRight->geometry().right() + 1, 290);
  QCOMPARE(bottomRight->geometry().bottom() + 1, 290);
  // isHidden() asks whether the widget itself was hidden, so the answer does not depend on its
  // parent being shown.
  QVERIFY(!outline->isHidden());

  QWidget& comparison = program.window->comparisonWindow();
  QCOMPARE(comparison.objectName(), QStringLiteral("CTDSP2"));
  QVERIFY(comparison.isWindow());
  QVERIFY(!comparison.isVisible());
}

void MainWindowTest::presetFileProblems_data() {
  QTest::addColumn<bool>("present");
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<bool>("error");
  // Five presets of three lines each: a label, a width and a level. The bone level is 501 and not
  // the usual 500, so the last row can prove that the values came from this file.
  QByteArray fifteenLines("H\n70\n30\nx\n200\n40\nA\n400\n40\nC\n1500\n-500\nB\n2000\n501\n");
  QByteArray sixtyFour = fifteenLines;
  // The text has 49 bytes, so 15 letters are put in front. They only lengthen the first label and
  // leave the numbers and the fifteen lines as they were.
  sixtyFour.prepend(QByteArray(64 - fifteenLines.size(), 'x'));
  QCOMPARE(sixtyFour.size(), 64);
  QTest::newRow("missing") << false << QByteArray() << true;
  QTest::newRow("empty") << true << QByteArray() << true;
  // Dropping one padding letter leaves all fifteen lines readable. The size alone, one byte below
  // 64, makes this file an error.
  QTest::newRow("63 bytes") << true << sixtyFour.mid(1) << true;
  QTest::newRow("64 bytes") << true << sixtyFour << false;
}

void MainWindowTest::presetFileProblems() {
  QFETCH(bool, present);
  QFETCH(QByteArray, content);
  QFETCH(bool, error);
  // No value means that no preset file is written, which differs from the "empty" row, where the
  // file exists with nothing in it.
  ProgramUnderTest program(present ? std::optional<std::string>(content.toStdString()) : std::nullopt);
  QVERIFY(program.start());
  QCOMPARE(program.window->windowTitle(), QStringLiteral("Kestrave ver.0.90"));
  if (error) {
    // A bad file is told once and does not stop the start: the window comes up with its usual
    // title and all presets are zero.
    QCOMPARE(program.dialogs.messages, std::vector<std::string>{"ini file error!"});
    for (const auto& preset : program.state().windowPresets) {
      QCOMPARE(preset.width, int16_t(0));
      QCOMPARE(preset.level, int16_t(0));
    }
    // A preset button then sets a zero window.
    program.control<QPushButton>("BONEBTN")->click();
    QCOMPARE(program.control<QLineEdit>("WWTX")->text(), QStringLiteral("0"));
  } else {
    QVERIFY(program.dialogs.messages.empty());
    QCOMPARE(program.state().windowPresets[4].level, int16_t(501));
  }
}

void MainWindowTest::presetButtonsAndMemorise() {
  ProgramUnderTest program;
  QVERIFY(program.start());
  // The offset of -24 makes the stored values differ from the CT numbers, so a picture drawn
  // without it would not match the check at pixel 300,300.
  program.addSlice("IM0001", rampSlice(), -24);
  program.window->displayCommands().IMGDSP(0);
  auto* widthBox = program.control<QLineEdit>("WWTX");
  auto* levelBox = program.control<QLineEdit>("WCTX");

  const std::pair<const char*, std::pair<int, int>> presses[] = {
      {"HEADBTN", {70, 30}}, {"ABDOBTN2", {400, 40}}, {"CHESTBTN", {1500, -500}}, {"BONEBTN", {2000, 500}}};
  // A press has to change three things together: the window in the state, the two text boxes and
  // the picture, whose new overlay sets the column header as title.
  for (const auto& [name, window] : presses) {
    program.control<QPushButton>(name)->click();
    QCOMPARE(int(program.state().windowWidth), window.first);
    QCOMPARE(int(program.state().windowLevel), window.second);
    QCOMPARE(widthBox->text(), QString::number(window.first));
    QCOMPARE(levelBox->text(), QString::number(window.second));
    QCOMPARE(program.window->windowTitle(), QString::fromLatin1(kestrave::display::kOverlayCaption));
  }
  // Below the overlay text the picture shows the slice through the bone window.
  const QImage& surface = program.window->picture().surface();
  QCOMPARE(grey(surface, 300, 300),
           int(referenceWindowByte(program.state().sliceBuffer[300 * 512 + 300] - 24, 2000, 500)));

  auto* memorise = program.control<QCheckBox>("MEMOWWCK");
  // With the box ticked, the next preset button first takes over the typed values as its own
  // preset and then applies them. The tick clears itself, so it holds for one press.
  memorise->setChecked(true);
  widthBox->setText(QStringLiteral("350"));
  levelBox->setText(QStringLiteral("45"));
  program.control<QPushButton>("HEADBTN")->click();
  QCOMPARE(program.state().windowPresets[0].width, int16_t(350));
  QCOMPARE(program.state().windowPresets[0].level, int16_t(45));
  QCOMPARE(int(program.state().windowWidth), 350);
  QCOMPARE(int(program.state().windowLevel), 45);
  QVERIFY(!memorise->isChecked());
  // Going to another preset and back shows that 350 comes from the stored preset and not from the
  // text left in the box.
  program.control<QPushButton>("CHESTBTN")->click();
  program.control<QPushButton>("HEADBTN")->click();
  QCOMPARE(int(program.state().windowWidth), 350);  // the stored preset stays for the run

  // While a rendered picture is shown the buttons do nothing.
  program.state().displayMode = 1;
  memorise->setChecked(true);
  program.control<QPushButton>("BONEBTN")->click();
  QCOMPARE(int(program.state().windowWidth), 350);
  // The tick is still set and the bone preset still 2000, so the press was turned away before it
  // stored or consumed anything.
  QVERIFY(memorise->isChecked());
  QCOMPARE(program.state().windowPresets[4].width, int16_t(2000));
}

void MainWindowTest::windowPromptAndClipboard() {
  ProgramUnderTest program;
  QVERIFY(program.start());
  program.addSlice("IM0001", rampSlice());
  program.window->displayCommands().IMGDSP(0);
  // Written straight to the state, while the text box still says 30. The prompt's default of -20
  // therefore shows that it is taken from the state.
  program.state().windowLevel = -20;
  // The width answer has a fraction and trailing text, of which the leading number 400.5 is used.
  // The missing second answer stands for a cancelled prompt.
  program.dialogs.inputAnswers = {std::string("400.5 HU"), std::nullopt};
  program.control<QPushButton>("WWSET")->click();

  QCOMPARE(program.dialogs.prompts.size(), size_t(2));
  QCOMPARE(program.dialogs.prompts[0].prompt, std::string(" WW = "));
  // A positive number carries a leading blank where a negative one has its sign: " 500" but "-20".
  QCOMPARE(program.dialogs.prompts[0].defaultText, std::string(" 500"));
  QCOMPARE(program.dialogs.prompts[1].prompt, std::string(" WC = "));
  QCOMPARE(program.dialogs.prompts[1].defaultText, std::string("-20"));
  QCOMPARE(int(program.state().windowWidth), 400);  // halves to even
  QCOMPARE(int(program.state().windowLevel), 0);    // cancelled
  QCOMPARE(program.control<QLineEdit>("WWTX")->text(), QStringLiteral("400"));
  QCOMPARE(program.control<QLineEdit>("WCTX")->text(), QStringLiteral("0"));

  QImage copied = QGuiApplication::clipboard()->image();
  QVERIFY(!copied.isNull());
  QCOMPARE(copied.size(), QSize(512, 512));
  // The clipboard may hold another pixel format, so the image is converted before it is compared
  // with the picture.
  QCOMPARE(copied.convertToFormat(QImage::Format_RGB32), program.window->picture().surface());
  // This check covers every pixel, so it also proves that "WWSET" redraws without printing the
  // overlay.
  verifyPictureShowsSlice(program);

  // Ignored while a rendered picture is shown.
  program.state().displayMode = 1;
  program.control<QPushButton>("WWSET")->click();
  QCOMPARE(program.dialogs.prompts.size(), size_t(2));
}

void MainWindowTest::doubleClickTakesTypedWindow() {
  ProgramUnderTest program;
  QVERIFY(program.start());
  program.addSlice("IM0001", rampSlice());
  program.window->displayCommands().IMGDSP(0);
  auto* widthBox = program.control<QLineEdit>("WWTX");
  auto* levelBox = program.control<QLineEdit>("WCTX");
  widthBox->setText(QStringLiteral("120"));
  // -35.5 lies halfway between two integers and goes to the even one, -36.
  levelBox->setText(QStringLiteral("-35.5"));
  QTest::mouseClick(levelBox, Qt::LeftButton);
  QCOMPARE(int(program.state().windowWidth), 500);  // typing and single clicks do nothing
  // A double click in one box takes over both: here the level box is clicked and the width typed
  // beside it is used too.
  QTest::mouseDClick(levelBox, Qt::LeftButton);
  QCOMPARE(int(program.state().windowWidth), 120);
  QCOMPARE(int(program.state().windowLevel), -36);
  verifyPictureShowsSlice(program);
  // Zero width is accepted as typed; the picture must then still agree with the reference mapping.
  widthBox->setText(QStringLiteral("0"));
  QTest::mouseDClick(widthBox, Qt::LeftButton);
  QCOMPARE(int(program.state().windowWidth), 0);
  verifyPictureShowsSlice(program);
}

void MainWindowTest::displayCommandIndices() {
  ProgramUnderTest program;
  QVERIFY(program.start());
  program.addSlice("IM0001", rampSlice(), 100);
  auto& commands = program.window->displayCommands();
  auto& state = program.state();
  commands.IMGDSP(0);
  QCOMPARE(int(state.pixelOffset), 100);
  QCOMPARE(state.pixelSpacing, 0.5f);
  verifyPictureShowsSlice(program);

  // -1 redraws with a new window without touching the catalogue or the slice.
  state.imageCatalogue.entries[0].filePath = "/nonexistent";
  state.windowWidth = 0;
  state.windowLevel = 40;
  commands.IMGDSP(-1);
  QVERIFY(commands.loadFailureCaption().isEmpty());
  verifyPictureShowsSlice(program);

  // -2, 2048 and 12000 do nothing at all.
  QImage before = program.window->picture().surface();
  auto sliceBefore = state.sliceBuffer;
  state.windowWidth = 1;
  // The list takes values on both sides of the valid range and 9998, the neighbour of 9999, which
  // alone has the clearing meaning tested below.
  for (int index : {-2, 2048, 9998, 12000}) {
    commands.IMGDSP(index);
    QVERIFY(program.window->picture().surface() == before);
    QVERIFY(state.sliceBuffer == sliceBefore);
  }

  // 9999 clears the slice and shows 0 + offset through the window: 100 >= 40 is white.
  commands.IMGDSP(9999);
  for (int16_t value : state.sliceBuffer) QCOMPARE(value, int16_t(0));
  const QImage& cleared = program.window->picture().surface();
  for (int y = 0; y < 512; y += 7) {
    for (int x = 0; x < 512; x += 5) QCOMPARE(grey(cleared, x, y), 255);
  }
}

void MainWindowTest::drawnPixelsEqualLibraryTransfer() {
  ProgramUnderTest program;
  QVERIFY(program.start());
  // Every value of a 64^3 phantom laid out as one 512 x 512 slice, with both 16-bit ends.
  std::vector<int16_t> slice = kestrave::phantom::makeVolume(64);
  QCOMPARE(slice.size(), size_t(512 * 512));
  // With offset -1024 the lowest value becomes -33792, which no longer fits in 16 bits. The
  // drawing has to add the offset in a wider type, or this pixel would wrap round to white.
  slice[0] = -32768;
  slice[1] = 32767;
  program.addSlice("IM0002", slice, -1024);
  auto& state = program.state();
  state.windowWidth = 401;
  state.windowLevel = 40;
  program.window->displayCommands().IMGDSP(0);

  std::vector<uint8_t> expected(512 * 512);
  program.window->tessik().ct2trn(state.sliceBuffer.data(), expected.data(), 401, 40, -1024);
  const QImage& surface = program.window->picture().surface();
  for (int y = 0; y < 512; ++y) {
    for (int x = 0; x < 512; ++x) {
      // The library's output starts with the bottom row, the surface with the top one. Row 0 of
      // the picture is therefore stored row 511.
      int stored = expected[static_cast<size_t>(511 - y) * 512 + x];
      if (surface.pixel(x, y) != qRgb(stored, stored, stored)) {
        QFAIL(qPrintable(QStringLiteral("pixel %1,%2 differs from the library's transfer").arg(x).arg(y)));
      }
    }
  }
  // The sizes are compared first because std::equal with three iterators reads as many bytes from
  // the second buffer as the first one has. The display buffer keeps the same bottom-up order as
  // the library's output.
  QVERIFY(state.displayPicture.pixels.size() == expected.size());
  QVERIFY(std::equal(expected.begin(), expected.end(), state.displayPicture.pixels.begin()));
  verifyPictureShowsSlice(program);
}

void MainWindowTest::imageScrollNeedsTwoEntries() {
  ProgramUnderTest program;
  QVERIFY(program.start());
  auto& state = program.state();
  auto* scroll = program.control<QScrollBar>("HS1");
  auto* number = program.control<QLabel>("Label1");
  std::vector<std::string> calls;
  // Stands in for the region calculation: it records that it was called and supplies a text for
  // the overlay. It holds references to locals, which live until the test ends.
  program.window->displayCommands().setRegionValueRefresh([&] {
    calls.push_back("region");
    state.roiText = "ave 1.00 sd 2.00";
  });

  program.addSlice("IM0001", rampSlice(1), 0);
  // The range is widened by hand so that the bar can move although the catalogue has one entry.
  // The handler must then leave label, index and title untouched.
  scroll->setRange(0, 1);
  scroll->setValue(1);
  QCOMPARE(number->text(), QStringLiteral("0"));
  QCOMPARE(int(state.currentImageIndex), 0);
  QVERIFY(calls.empty());
  QCOMPARE(program.window->windowTitle(), QStringLiteral("Kestrave ver.0.90"));

  // A scroll bar reports a value only when it changes, so it goes back to 0 before the move to 1
  // that is tested next.
  scroll->setValue(0);
  program.addSlice("IM0002", rampSlice(2), -1000);
  // Sets up the state left by a rendered picture, with mode 1 and the region shapes hidden, so the
  // checks below show that scrolling brings back mode 0 and the shapes.
  state.displayMode = 1;
  program.window->setRegionShapesVisible(false);
  scroll->setValue(1);
  QCOMPARE(number->text(), QStringLiteral("2"));
  QCOMPARE(int(state.currentImageIndex), 1);
  QCOMPARE(int(state.pixelOffset), -1000);
  QCOMPARE(int(state.displayMode), 0);
  QCOMPARE(calls.size(), size_t(1));
  QVERIFY(!program.control<QWidget>("LH1")->isHidden());
  QVERIFY(!program.control<QWidget>("RH1")->isHidden());
  QCOMPARE(program.window->windowTitle(), QString::fromLatin1(kestrave::display::kOverlayCaption));
  std::vector<int16_t> second = rampSlice(2);
  QVERIFY(std::equal(second.begin(), second.end(), state.sliceBuffer.begin()));
  // Away from the text lines the picture is the slice through the window.
  const QImage& surface = program.window->picture().surface();
  // Rows 100 to 479 keep clear of the overlay lines at the top and the region text at the foot.
  for (int y = 100; y < 480; y += 3) {
    for (int x = 0; x < 512; x += 3) {
      QCOMPARE(grey(surface, x, y), int(referenceWindowByte(second[static_cast<size_t>(y) * 512 + x] - 1000, 500, 30)));
    }
  }
}

void MainWindowTest::unreadableEntryKeepsSliceAndNamesFile() {
  ProgramUnderTest program;
  QVERIFY(program.start());
  auto& state = program.state();
  program.addSlice("IM0001", rampSlice(1), 0);
  auto& broken = program.addSlice("IM0002", rampSlice(2), 0);
  // One byte short of the 524288 a full slice needs, so the file still exists and opens but cannot
  // be read whole.
  std::filesystem::resize_file(broken.filePath, 512 * 512 * 2 - 1);
  auto* scroll = program.control<QScrollBar>("HS1");
  scroll->setRange(0, 1);
  program.window->displayCommands().IMGDSP(0);

  scroll->setValue(1);
  std::vector<int16_t> first = rampSlice(1);
  // The buffer still holds all of the first slice, so a short read must not leave part of the
  // second one in it.
  QVERIFY(std::equal(first.begin(), first.end(), state.sliceBuffer.begin()));
  QCOMPARE(program.window->windowTitle(), QStringLiteral("Cannot read ") + QString::fromStdString(broken.filePath));
  QVERIFY(program.dialogs.messages.empty());
  // Back to the readable entry: the column header returns.
  scroll->setValue(0);
  QCOMPARE(program.window->windowTitle(), QString::fromLatin1(kestrave::display::kOverlayCaption));
}

void MainWindowTest::overlayPrintsLinesAndRegionText() {
  ProgramUnderTest program;
  QVERIFY(program.start());
  auto& state = program.state();
  // With the window 500/30 black ends at 30 - 250 = -220, so -1000 is drawn as 0 all over. Any
  // brighter pixel later on must come from printed text.
  std::vector<int16_t> dark(512 * 512, -1000);
  auto& entry = program.addSlice("IM0001", dark, 0);
  // At 100 characters the name is longer than an 80-column line. If it wrapped, it would light up
  // the band under the second line, which has to stay black.
  entry.fileName = std::string(100, 'F');
  auto& commands = program.window->displayCommands();
  commands.IMGDSP(0);
  // Held as a reference, so the checks after OVERLAY see the newly printed text and not the
  // picture as it was here.
  const QImage& surface = program.window->picture().surface();
  QVERIFY(!anyPixelBrighterThan(surface, QRect(0, 0, 512, 512), 0));

  state.roiText = "ave -1000.00 sd 0.00";
  commands.OVERLAY();
  QCOMPARE(program.window->windowTitle(), QString::fromLatin1(kestrave::display::kOverlayCaption));
  int lineHeight = QFontMetrics(program.window->picture().textFont()).height();
  // Two lines at the top (line, then the file name), the region text at the foot, and
  // nothing printed between them.
  QVERIFY(anyPixelBrighterThan(surface, QRect(0, 0, 512, lineHeight), 100));
  QVERIFY(anyPixelBrighterThan(surface, QRect(0, lineHeight, 512, lineHeight), 100));
  // The band leaves two rows free at each end: it starts at 2 * lineHeight + 2 and stops before
  // row 494, two above the region text at 496.
  QVERIFY(!anyPixelBrighterThan(surface, QRect(0, 2 * lineHeight + 2, 512, 496 - 2 * lineHeight - 4), 0));
  QVERIFY(anyPixelBrighterThan(surface, QRect(0, 496, 200, 16), 100));
  QCOMPARE(grey(surface, 0, 0), 0);
  // An 80-character line fits across the picture.
  QVERIFY(QFontMetrics(program.window->picture().textFont()).horizontalAdvance(QString(80, QLatin1Char('0'))) <= 512);
  // The printed text stays when the window repaints.
  program.window->picture().repaint();
  // The text is part of the surface itself and not painted on top at each repaint, so reading the
  // surface again must still find it.
  QVERIFY(anyPixelBrighterThan(program.window->picture().surface(), QRect(0, 496, 200, 16), 100));
}

void MainWindowTest::missingLibraryIsReported_data() {
  // Each source column says which built library is copied under that name; an empty one means the
  // library is there only under another name. The last column is the word the message must
  // contain.
  QTest::addColumn<QString>("tessikSource");
  QTest::addColumn<QString>("lumraSource");
  QTest::addColumn<QString>("named");
  QTest::newRow("tessik renamed") << ""
                                  << "liblumra.so"
                                  << "libtessik.so";
  QTest::newRow("lumra renamed") << "libtessik.so"
                                 << ""
                                 << "liblumra.so";
  // The other library's file sits under this name, so it is found and loads, but the expected
  // function is missing. The message then names the export and not the file.
  QTest::newRow("tessik without its exports") << "liblumra.so"
                                              << "liblumra.so"
                                              << "var2trn";
  QTest::newRow("lumra without its export") << "libtessik.so"
                                            << "libtessik.so"
                                            << "vr3dtst";
}

void MainWindowTest::missingLibraryIsReported() {
  QFETCH(QString, tessikSource);
  QFETCH(QString, lumraSource);
  QFETCH(QString, named);
  // A copy of the build's libraries in a folder of its own, one of them renamed away or
  // replaced by the other library.
  kestrave::testing::TempFolder libraries;
  std::string build = kestrave::testing::programFolder();
  auto place = [&](const QString& source, const char* target) {
    // An empty source copies the library from its own name to one ending in ".renamed", so
    // "libtessik.so" is not there to be found. Otherwise the source file is stored under the
    // target name. The build folder is joined without a slash, so it has to end in one.
    std::string from = build + (source.isEmpty() ? std::string(target) : source.toStdString());
    std::string to = libraries.file(source.isEmpty() ? std::string(target) + ".renamed" : std::string(target));
    std::filesystem::copy_file(from, to);
  };
  place(tessikSource, "libtessik.so");
  place(lumraSource, "liblumra.so");

  ProgramUnderTest program(ProgramUnderTest::defaultPresetFile(), libraries.folder());
  // Unlike a bad preset file, a missing library or export stops the start: one message is given
  // and the window is never shown.
  QVERIFY(!program.start());
  QCOMPARE(program.dialogs.messages.size(), size_t(1));
  QVERIFY2(QString::fromStdString(program.dialogs.messages[0]).contains(named), program.dialogs.messages[0].c_str());
  QVERIFY(program.missingExports.empty());
  QVERIFY(!program.window->isVisible());
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
