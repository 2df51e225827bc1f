// The "Series" group driven as the operator would: the sort controls, the tenth steps, the
// image-number click and every way of "Clear".

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QtTest>
#include <string>
#include <vector>

#include "display/overlay_text.h"
#include "program_under_test.h"

using kestrave::testing::ProgramUnderTest;
using kestrave::testing::rampSlice;

namespace {

// Exercises loading, sorting, stepping through and clearing the image catalogue by clicking the
// real controls, with dialog answers queued beforehand. The helpers build a catalogue in which
// image n is named after n and filled with pixels generated from n, so both the file names and the
// displayed slice tell which image is meant. Each test starts its own program, queues the answers,
// clicks, and then compares catalogue, scroll bar, label and slice buffer. Indexes in the state
// and on the scroll bar start at 0, while labels and typed answers start at 1.
std::string fixture(const std::string& name) {
  return std::string(KESTRAVE_DICOM_FIXTURES) + "/" + name;
}

std::vector<std::string> fileNames(const kestrave::frame::ProgramState& state) {
  std::vector<std::string> names;
  // The catalogue's count decides how many entries are valid, so the walk is bounded by it and not
  // by the size of the entries container.
  for (int i = 0; i < state.imageCatalogue.count; ++i)
    names.push_back(state.imageCatalogue.entries[static_cast<size_t>(i)].fileName);
  return names;
}

// Pads the number to four digits, so 25 becomes IM0025 and names sort in numeric order up to 9999.
std::string sliceName(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "IM%04d", number);
  return name;
}

// A started program holding `count` raw slices IM0001 .. with distinct pixels, image 1 shown.
void fillCatalogue(ProgramUnderTest& program, int count) {
  // The pixel salt equals the 1-based image number, which is what lets showsEntry() identify an
  // image by its pixels.
  for (int i = 1; i <= count; ++i) program.addSlice(sliceName(i), rampSlice(i));
  // The range is set here for the index that the scroll bar carries, so the count must be at least
  // 1.
  program.control<QScrollBar>("HS1")->setRange(0, count - 1);
  program.window->displayCommands().IMGDSP(0);
}

// Takes the 1-based image number, not the index. The comparison runs over the length of the
// expected slice, so the slice buffer must be at least that long.
bool showsEntry(ProgramUnderTest& program, int salt) {
  const std::vector<int16_t> expected = rampSlice(salt);
  return std::equal(expected.begin(), expected.end(), program.state().sliceBuffer.begin());
}

}  // namespace

class SeriesCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest calls the slot ending in _data first and then runs the test once for every row it adds.
  void sortControlsChooseTheKey_data();
  void sortControlsChooseTheKey();
  void tenthStepsAndImageNumberClick();
  void clearKeepMode_data();
  void clearKeepMode();
  void clearEmptyAnswerEmptiesAndShowsBlank();
  void clearRangeClosesTheGapAndShowsFirst();
  void clearRangeBackwardsChangesNothingButIsRemembered();
};

void SeriesCommandsTest::sortControlsChooseTheKey_data() {
  QTest::addColumn<int>("option");
  QTest::addColumn<bool>("bySeries");
  QTest::addColumn<QStringList>("order");
  // Study slices: IM0001 series 3 at 10 mm, IM0002 series 2 at 5 mm, IM0003 series 2 at -5 mm;
  // patient names STUDY^1 .. 3, kernels FC11 .. FC13.
  QTest::newRow("file name") << 0 << false << QStringList{"IM0001.dcm", "IM0002.dcm", "IM0003.dcm"};
  // Positions ascend from -5 to 5 to 10 mm, which reverses the file order.
  QTest::newRow("position") << 1 << false << QStringList{"IM0003.dcm", "IM0002.dcm", "IM0001.dcm"};
  QTest::newRow("patient name") << 2 << false << QStringList{"IM0001.dcm", "IM0002.dcm", "IM0003.dcm"};
  QTest::newRow("kernel") << 3 << false << QStringList{"IM0001.dcm", "IM0002.dcm", "IM0003.dcm"};
  // Series 2 comes before series 3, so IM0001 goes last; IM0002 and IM0003 share a series and fall
  // back to their file names.
  QTest::newRow("series, then file name") << 0 << true << QStringList{"IM0002.dcm", "IM0003.dcm", "IM0001.dcm"};
}

void SeriesCommandsTest::sortControlsChooseTheKey() {
  QFETCH(int, option);
  QFETCH(bool, bySeries);
  QFETCH(QStringList, order);
  ProgramUnderTest program;
  QVERIFY(program.start());
  // The option number completes the control's name, OP1_0 to OP1_3. The temporary byte array lives
  // until the end of the full statement, so its pointer stays valid during the lookup.
  program.control<QRadioButton>(QStringLiteral("OP1_%1").arg(option).toLatin1().constData())->click();
  auto* series = program.control<QCheckBox>("SRSORTCK");
  QVERIFY(series->isChecked());  // ticked at start-up
  // A click toggles the box, so it only means "off" because the check above has established that
  // it was on.
  if (!bySeries) series->click();
  // Both answers must be queued before the button is clicked, because the dialogs are answered
  // while the click is being handled. The sort controls are set earlier for the same reason: the
  // order is checked straight after this one click.
  program.dialogs.fileAnswers = {fixture("study/IM0001.dcm")};
  program.dialogs.inputAnswers = {fixture("study/")};
  program.control<QPushButton>("DSORT")->click();
  std::vector<std::string> expected;
  for (const QString& name : order) expected.push_back(name.toStdString());
  QCOMPARE(fileNames(program.state()), expected);
}

void SeriesCommandsTest::tenthStepsAndImageNumberClick() {
  ProgramUnderTest program;
  QVERIFY(program.start());
  auto* next = program.control<QPushButton>("NXTSR");
  auto* previous = program.control<QPushButton>("PRVSR");
  auto* number = program.control<QLabel>("Label1");
  next->click();  // empty catalogue: nothing moves
  previous->click();
  QTest::mouseClick(number, Qt::LeftButton);
  QCOMPARE(int(program.state().currentImageIndex), 0);

  fillCatalogue(program, 25);
  // Steps go to multiples of ten and stop at the last image: 1, 10, 20, then 25 instead of 30. A
  // further click stays at 25.
  for (const char* expected : {"10", "20", "25", "25"}) {
    next->click();
    QCOMPARE(number->text(), QString::fromLatin1(expected));
  }
  QCOMPARE(int(program.state().currentImageIndex), 24);
  QVERIFY(showsEntry(program, 25));
  // Going back from 25 lands on 20, not 15, and the last step stops at image 1 rather than 0.
  for (const char* expected : {"20", "10", "1"}) {
    previous->click();
    QCOMPARE(number->text(), QString::fromLatin1(expected));
  }
  QCOMPARE(int(program.state().currentImageIndex), 0);
  QVERIFY(showsEntry(program, 1));
  // From image 1, a click on the number jumps to the last image. Label, scroll bar and pixels must
  // all agree on it.
  QTest::mouseClick(number, Qt::LeftButton);
  QCOMPARE(number->text(), QStringLiteral("25"));
  QCOMPARE(program.control<QScrollBar>("HS1")->value(), 24);
  QVERIFY(showsEntry(program, 25));
}

void SeriesCommandsTest::clearKeepMode_data() {
  QTest::addColumn<QString>("answer");
  QTest::addColumn<int>("current");
  QTest::addColumn<int>("kept");
  QTest::addColumn<int>("shownAfter");  // 1-based entry whose pixels are in the slice after
  // Current is a 0-based index and the last column a 1-based image: index 1 is below the 3 kept,
  // so image 2 stays in view.
  QTest::newRow("keep 3 at image 2: the view stays") << "3" << 1 << 3 << 2;
  // Index 7 is among the removed images, so the view falls back to image 1.
  QTest::newRow("keep 3 at image 8: back to image 1") << "3" << 7 << 3 << 1;
  // The answer is limited to the 10 images present, so nothing is removed and index 7 still shows
  // image 8.
  QTest::newRow("keep more than there are") << "25" << 7 << 10 << 8;
  // A negative number other than -1, which selects range mode, is treated as 0. The final 0 is not
  // used, as the test returns early for an empty catalogue.
  QTest::newRow("negative keeps none") << "-4" << 2 << 0 << 0;
}

void SeriesCommandsTest::clearKeepMode() {
  QFETCH(QString, answer);
  QFETCH(int, current);
  QFETCH(int, kept);
  QFETCH(int, shownAfter);
  ProgramUnderTest program;
  QVERIFY(program.start());
  fillCatalogue(program, 10);
  program.control<QScrollBar>("HS1")->setValue(current);
  QCOMPARE(int(program.state().currentImageIndex), current);
  program.dialogs.inputAnswers = {answer.toStdString()};
  program.control<QPushButton>("CLRIMG")->click();

  QCOMPARE(program.dialogs.prompts.size(), size_t(1));
  QCOMPARE(program.dialogs.prompts[0].prompt,
           std::string("Clear image (0..all image or keep no. or clear range: -1 )"));
  QCOMPARE(program.dialogs.prompts[0].defaultText, std::string("0"));
  QCOMPARE(int(program.state().imageCatalogue.count), kept);
  // An empty catalogue must leave a maximum of 0, not -1.
  QCOMPARE(program.control<QScrollBar>("HS1")->maximum(), std::max(kept - 1, 0));
  QCOMPARE(program.window->windowTitle(), QString());
  if (kept == 0) {
    QCOMPARE(program.control<QLabel>("Label1")->text(), QStringLiteral("0"));
    return;
  }
  QCOMPARE(int(program.state().currentImageIndex), shownAfter - 1);
  QVERIFY(showsEntry(program, shownAfter));
  // The label is checked only where the view had to move back to the first image.
  if (current >= kept) QCOMPARE(program.control<QLabel>("Label1")->text(), QStringLiteral("1"));
  // Images are kept from the front, so with 3 kept the last entry is IM0003.
  QCOMPARE(program.state().imageCatalogue.entries[static_cast<size_t>(kept - 1)].fileName, sliceName(kept));
}

void SeriesCommandsTest::clearEmptyAnswerEmptiesAndShowsBlank() {
  // An optional that holds a string and one that holds nothing must both end in an empty
  // catalogue.
  for (std::optional<std::string> answer : {std::optional<std::string>(""), std::optional<std::string>()}) {
    // Created inside the loop so that the second answer also meets a full catalogue.
    ProgramUnderTest program;
    QVERIFY(program.start());
    fillCatalogue(program, 10);
    program.dialogs.inputAnswers = {answer};
    program.control<QPushButton>("CLRIMG")->click();
    QCOMPARE(int(program.state().imageCatalogue.count), 0);
    QCOMPARE(program.control<QLabel>("Label1")->text(), QStringLiteral("0"));
    QVERIFY(std::all_of(program.state().sliceBuffer.begin(), program.state().sliceBuffer.end(),
                        [](int16_t value) { return value == 0; }));
    // The blank slice is drawn: every pixel is the window mapping of 0 + offset.
    const QImage& surface = program.window->picture().surface();
    // With every stored pixel at 0, the value mapped is the offset alone, through the start-up
    // window of 500/30.
    const int blank = kestrave::testing::referenceWindowByte(program.state().pixelOffset, 500, 30);
    QCOMPARE(kestrave::testing::grey(surface, 256, 256), blank);
    QCOMPARE(kestrave::testing::grey(surface, 3, 500), blank);
  }
}

void SeriesCommandsTest::clearRangeClosesTheGapAndShowsFirst() {
  ProgramUnderTest program;
  QVERIFY(program.start());
  fillCatalogue(program, 10);
  // Starts away from the first image, so that index 0 below shows the view was really moved.
  program.control<QScrollBar>("HS1")->setValue(6);
  // The answers are used in order: -1 selects range mode, then come the first and last image. Both
  // ends are 1-based and included, so 3 to 5 removes three images and leaves seven.
  program.dialogs.inputAnswers = {std::string("-1"), std::string("3"), std::string("5")};
  program.control<QPushButton>("CLRIMG")->click();
  QCOMPARE(program.dialogs.prompts.size(), size_t(3));
  QCOMPARE(program.dialogs.prompts[1].prompt, std::string("Clear from = "));
  QCOMPARE(program.dialogs.prompts[1].defaultText, std::string("1"));
  QCOMPARE(program.dialogs.prompts[2].prompt, std::string("Clear to = "));
  QCOMPARE(program.dialogs.prompts[2].defaultText, std::string("1"));
  QCOMPARE(fileNames(program.state()),
           (std::vector<std::string>{"IM0001", "IM0002", "IM0006", "IM0007", "IM0008", "IM0009", "IM0010"}));
  QCOMPARE(int(program.state().currentImageIndex), 0);
  QCOMPARE(program.control<QScrollBar>("HS1")->value(), 0);
  // Seven images remain, so the highest index is 6.
  QCOMPARE(program.control<QScrollBar>("HS1")->maximum(), 6);
  QCOMPARE(program.control<QLabel>("Label1")->text(), QStringLiteral("1"));
  QVERIFY(showsEntry(program, 1));

  // A range reaching past the end is cut at the last image.
  program.dialogs.inputAnswers = {std::string("-1"), std::string("6"), std::string("40")};
  program.control<QPushButton>("CLRIMG")->click();
  // Prompts accumulate over both clicks, so index 3 is the first prompt of the second one. It
  // offers the previous answer, -1, as its default.
  QCOMPARE(program.dialogs.prompts[3].defaultText, std::string("-1"));
  // Positions count in the shortened catalogue: 6 and 7 are now IM0009 and IM0010, and those are
  // the two removed.
  QCOMPARE(fileNames(program.state()), (std::vector<std::string>{"IM0001", "IM0002", "IM0006", "IM0007", "IM0008"}));
}

void SeriesCommandsTest::clearRangeBackwardsChangesNothingButIsRemembered() {
  ProgramUnderTest program;
  QVERIFY(program.start());
  fillCatalogue(program, 10);
  program.control<QScrollBar>("HS1")->setValue(4);
  // A marker text: a clear that takes effect empties the title, so finding it unchanged shows that
  // the command stopped before that.
  program.window->setWindowTitle(QStringLiteral("before"));
  program.dialogs.inputAnswers = {std::string("-1"), std::string("5"), std::string("3")};
  program.control<QPushButton>("CLRIMG")->click();
  QCOMPARE(int(program.state().imageCatalogue.count), 10);
  QCOMPARE(int(program.state().currentImageIndex), 4);
  QCOMPARE(program.window->windowTitle(), QStringLiteral("before"));
  // Keeping 10 of 10 removes nothing; this second round exists to reveal the default offered after
  // the refused range.
  program.dialogs.inputAnswers = {std::string("10")};
  program.control<QPushButton>("CLRIMG")->click();
  QCOMPARE(program.dialogs.prompts.back().defaultText, std::string("-1"));
  // The new answer replaces -1 in turn. It is remembered as a number, hence the float.
  QCOMPARE(program.window->seriesCommands().LastClearAnswer(), 10.0f);
}

QTEST_MAIN(SeriesCommandsTest)
#include "series_commands_test.moc"
