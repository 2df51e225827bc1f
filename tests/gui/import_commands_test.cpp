// The import paths driven as the operator would: the folder and raw-folder reads with their
// prompts and captions, "1-File", and files dropped on the picture and on the window.

#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QUrl>
#include <QtTest>
#include <filesystem>
#include <string>
#include <vector>

#include "display/overlay_text.h"
#include "program_under_test.h"

using kestrave::testing::grey;
using kestrave::testing::ProgramUnderTest;
using kestrave::testing::referenceWindowByte;

namespace {

// A name ending in a slash keeps it, so fixture("study/") gives the folder with its final
// separator, the form the folder prompt offers as its default.
std::string fixture(const std::string& name) {
  return std::string(KESTRAVE_DICOM_FIXTURES) + "/" + name;
}

std::string encoded(const std::string& name) {
  return std::string(KESTRAVE_ENCODED_FIXTURES) + "/" + name;
}

// The pixels the fixture script writes (salt 0 outside the study folder, else the slice number).
int16_t patternPixel(int x, int y, int salt) {
  // The remainder keeps values from -1000 to 999. At x=10, y=20, salt 3 the sum is 10 + 60 + 300 =
  // 370, so the pixel is -630. One step of salt moves each pixel by 100 (modulo 2000), which is
  // how a test tells one slice from another.
  return static_cast<int16_t>(((x + 3 * y + 100 * salt) % 2000) - 1000);
}

// Compares the stored values, before the pixel offset is added, and gives up at the first
// mismatch. A true result therefore names the exact file or frame that was loaded, whatever the
// window settings are.
bool sliceShowsPattern(const kestrave::frame::ProgramState& state, int salt) {
  for (int y = 0; y < 512; ++y) {
    for (int x = 0; x < 512; ++x) {
      if (state.sliceBuffer[static_cast<size_t>(y) * 512 + x] != patternPixel(x, y, salt)) return false;
    }
  }
  return true;
}

// Rows from `top` down to 495 (below the overlay line, above the region text) are the slice
// through the window.
bool pictureShowsSlice(ProgramUnderTest& program, int top) {
  const auto& state = program.state();
  const QImage& surface = program.window->picture().surface();
  // A sample of the picture, every fifth row and every third column, is enough here. Callers pass
  // 40 to stay clear of the text at the top, or 0 to prove as well that no text was printed there.
  for (int y = top; y < 496; y += 5) {
    for (int x = 0; x < 512; x += 3) {
      // The offset turns the stored value into the CT number before windowing: a stored 1000 with
      // offset -1024 is compared as -24. Window and offset come from the live state, so the
      // picture must have been drawn with the present settings.
      const int ct = state.sliceBuffer[static_cast<size_t>(y) * 512 + x] + state.pixelOffset;
      if (grey(surface, x, y) != referenceWindowByte(ct, state.windowWidth, state.windowLevel)) return false;
    }
  }
  return true;
}

std::vector<std::string> fileNames(const kestrave::frame::ProgramState& state) {
  std::vector<std::string> names;
  // Goes by the catalogue's count, not by the size of the entry array, so only entries in use are
  // listed, in their sorted order.
  for (int i = 0; i < state.imageCatalogue.count; ++i)
    names.push_back(state.imageCatalogue.entries[static_cast<size_t>(i)].fileName);
  return names;
}

void drop(QWidget* target, const std::vector<std::string>& paths) {
  // Both events point at this object, so it has to outlive the two sendEvent calls.
  QMimeData data;
  QList<QUrl> urls;
  for (const std::string& path : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
  data.setUrls(urls);
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  // Qt hands a drop to the widget that accepted the enter event, so the enter has to come first
  // and succeed. On failure QVERIFY leaves only this helper: the test is marked failed, no drop is
  // sent, and the caller carries on.
  QVERIFY(enter.isAccepted());
  QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &event);
}

// Every caption the window shows, in order.
struct CaptionLog {
  // Logging starts at construction, so a log made after start() does not hold the start-up title.
  // The connected lambda keeps `this`, so a log must not be copied or moved while the window can
  // still change its title.
  explicit CaptionLog(QWidget* window) {
    QObject::connect(window, &QWidget::windowTitleChanged, window,
                     [this](const QString& title) { captions.push_back(title.toStdString()); });
  }
  // Matches the whole caption, leading blank included: " 1 a.raw" is found, "a.raw" is not.
  bool contains(const std::string& caption) const {
    return std::find(captions.begin(), captions.end(), caption) != captions.end();
  }
  std::vector<std::string> captions;
};

}  // namespace

// Each test starts a program of its own and queues the operator's answers in `dialogs` before the
// click that uses them. Prompts, notices and messages are recorded there too, so a test can check
// both what was asked and what was told.
class ImportCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void folderReadSortsShowsFirstAndReportsProgress();
  void sameFolderTwiceSortsOnlyTheNewSet();
  void cancelledDialogOrEmptyFolderAddsNothing();
  void rawFolderSkipsLargeFilesButCountsThem();
  void oneFileAppendsAndShowsTheNewEntry();
  void oneFileRefusesBigEndian();
  void oneMultiFrameFileSortsItsFramesAndScrolls();
  void rejectedFilesAreToldWithTheirReason();
  void picturePropsOneThenOneThenTwo();
  void bigEndianWindowDropShowsSwappedAndKeepsView();
  void catalogueCommandsWaitForARunningImport();
};

void ImportCommandsTest::folderReadSortsShowsFirstAndReportsProgress() {
  ProgramUnderTest program;
  QVERIFY(program.start());
  CaptionLog log(program.window.get());
  // The picked file serves to suggest the folder: its path without the name becomes the default
  // text of the prompt that follows.
  program.dialogs.fileAnswers = {fixture("study/IM0001.dcm")};
  program.dialogs.inputAnswers = {fixture("study/")};
  program.control<QPushButton>("DSORT")->click();

  QCOMPARE(program.dialogs.fileFilters, std::vector<std::string>{"(*.*)|*.*|"});
  QCOMPARE(program.dialogs.prompts.size(), size_t(1));
  QCOMPARE(program.dialogs.prompts[0].prompt, std::string("Folder name (including \\)="));
  QCOMPARE(program.dialogs.prompts[0].defaultText, fixture("study/"));
  // Series 2 (positions -5, 5) before series 3; the text file and the DICOMDIR are skipped.
  QCOMPARE(fileNames(program.state()), (std::vector<std::string>{"IM0003.dcm", "IM0002.dcm", "IM0001.dcm"}));
  // The number in a caption counts files as they are read, before the sort. IM0001.dcm is
  // announced as 1 although it ends up last in the catalogue.
  for (const char* caption : {" 1 IM0001.dcm", " 2 IM0002.dcm", " 3 IM0003.dcm"})
    QVERIFY2(log.contains(caption), caption);
  QCOMPARE(program.control<QScrollBar>("HS1")->maximum(), 2);
  QCOMPARE(int(program.state().currentImageIndex), 0);
  // Entry 0 after the sort is IM0003.dcm, hence salt 3 and not the first file read.
  QVERIFY(sliceShowsPattern(program.state(), 3));
  QCOMPARE(int(program.state().pixelOffset), -1024);
  QCOMPARE(program.window->windowTitle(), QString::fromLatin1(kestrave::display::kOverlayCaption));
  QVERIFY(pictureShowsSlice(program, 40));
  // The information line is printed over the top of the picture.
  bool textOnTop = false;
  const QImage& surface = program.window->picture().surface();
  for (int x = 0; x < 512 && !textOnTop; ++x) {
    for (int y = 0; y < 14 && !textOnTop; ++y) {
      // Works out what the window alone would give in the top 14 rows, using offset -1024 and the
      // start-up window 500/30. A single pixel that differs proves that text was drawn over the
      // slice.
      const int ct = program.state().sliceBuffer[static_cast<size_t>(y) * 512 + x] - 1024;
      textOnTop = grey(surface, x, y) != referenceWindowByte(ct, 500, 30);
    }
  }
  QVERIFY(textOnTop);
  QVERIFY(!program.control<QWidget>("SH1")->isHidden());
  QVERIFY(!program.control<QWidget>("LH1")->isHidden());
  QCOMPARE(int(program.state().displayMode), 0);
  // The two files passed over are told once, after the import, without a modal box.
  QVERIFY(program.dialogs.messages.empty());
  QCOMPARE(program.dialogs.notices,
           std::vector<std::string>{"2 files passed over: 1 not DICOM (notes.txt), 1 not a CT image (DICOMDIR)"});
}

void ImportCommandsTest::sameFolderTwiceSortsOnlyTheNewSet() {
  ProgramUnderTest program;
  QVERIFY(program.start());
  // "Order" ticked: descending, series first (3 before 2) and positions falling.
  program.control<QCheckBox>("ORDER")->click();
  QCOMPARE(int(program.state().sortDescending), 1);
  for (int round = 0; round < 2; ++round) {
    // The picked file need not be an image, as the folder answer decides what is read. Each round
    // queues one answer for the file dialog and one for the folder prompt.
    program.dialogs.fileAnswers.push_back(fixture("study/notes.txt"));
    program.dialogs.inputAnswers.push_back(fixture("study"));  // no final separator typed
    program.control<QPushButton>("DSORT")->click();
  }
  // Two runs of 1, 2, 3 show that the sets were sorted apart. One sort over all six entries would
  // have put the two IM0001.dcm entries side by side.
  QCOMPARE(fileNames(program.state()), (std::vector<std::string>{"IM0001.dcm", "IM0002.dcm", "IM0003.dcm", "IM0001.dcm",
                                                                 "IM0002.dcm", "IM0003.dcm"}));
  // The second sort moves the view to the first entry it added.
  QCOMPARE(int(program.state().currentImageIndex), 3);
  QCOMPARE(program.control<QScrollBar>("HS1")->value(), 3);
  QCOMPARE(program.control<QLabel>("Label1")->text(), QStringLiteral("4"));
  QVERIFY(sliceShowsPattern(program.state(), 1));
}

void ImportCommandsTest::cancelledDialogOrEmptyFolderAddsNothing() {
  ProgramUnderTest program;
  QVERIFY(program.start());
  // No file answer is queued, which stands for a cancelled dialog. The folder prompt must then not
  // appear.
  program.control<QPushButton>("DSORT")->click();  // the file dialog is cancelled
  QVERIFY(program.dialogs.prompts.empty());
  kestrave::testing::TempFolder empty;
  program.dialogs.fileAnswers = {empty.file("x")};
  program.dialogs.inputAnswers = {empty.folder()};
  program.control<QPushButton>("DSORT")->click();
  QCOMPARE(int(program.state().imageCatalogue.count), 0);
  QCOMPARE(program.window->windowTitle(), QStringLiteral("Kestrave ver.0.90"));
}

void ImportCommandsTest::rawFolderSkipsLargeFilesButCountsThem() {
  ProgramUnderTest program;
  QVERIFY(program.start());
  kestrave::testing::TempFolder raw;
  std::vector<int16_t> a(512 * 512, 40);
  std::vector<int16_t> c(512 * 512, -700);
  raw.writeSamples("a.raw", a);
  // At 1000000 bytes this file is well above the 524288 bytes (512 * 512 * 2) of its two
  // neighbours, so it is passed over as too large.
  raw.write("b.raw", std::string(1000000, '\0'));
  raw.writeSamples("c.raw", c);
  CaptionLog log(program.window.get());
  program.dialogs.fileAnswers = {raw.file("a.raw")};
  // Answers are taken in the order of the prompts: folder, pixel size, increment.
  program.dialogs.inputAnswers = {raw.folder(), std::string("0.7"), std::string("0.5")};
  program.control<QPushButton>("RAWRD")->click();

  QCOMPARE(program.dialogs.fileFilters, std::vector<std::string>{"(*.raw)|*.raw|"});
  QCOMPARE(program.dialogs.prompts.size(), size_t(3));
  QCOMPARE(program.dialogs.prompts[1].prompt, std::string(" Pixel size = "));
  QCOMPARE(program.dialogs.prompts[1].defaultText, std::string("0.5"));
  QCOMPARE(program.dialogs.prompts[2].prompt, std::string(" Increment  = "));
  QCOMPARE(program.dialogs.prompts[2].defaultText, std::string("0.5"));
  QCOMPARE(fileNames(program.state()), (std::vector<std::string>{"a.raw", "c.raw"}));
  const auto& entries = program.state().imageCatalogue.entries;
  QCOMPARE(entries[0].slicePosition, 0.0f);
  // The skipped b.raw still takes up a slice position: c.raw is the third file, so it lies at 2 *
  // 0.5 = 1.0 although it is the second entry.
  QCOMPARE(entries[1].slicePosition, 1.0f);
  QCOMPARE(entries[1].dfov, 0.7f * 512.0f);
  QCOMPARE(program.state().pixelSpacing, 0.7f);
  // The number does not advance for a skipped file. Hence b.raw is announced with the 1 of a.raw,
  // and c.raw comes as 2.
  for (const char* caption : {" 1 a.raw", " 1 b.raw", " 2 c.raw"}) QVERIFY2(log.contains(caption), caption);
  // Entry 1 is shown: its CT numbers are the stored values.
  QCOMPARE(int(program.state().sliceBuffer[1000]), 40);
  QCOMPARE(int(program.state().pixelOffset), 0);
}

void ImportCommandsTest::oneFileAppendsAndShowsTheNewEntry() {
  ProgramUnderTest program;
  QVERIFY(program.start());
  // One answer for each of the two clicks below. The first fixture lies outside the study folder
  // and so carries salt 0, the second salt 2.
  program.dialogs.fileAnswers = {fixture("implicit_le.dcm"), fixture("study/IM0002.dcm")};
  program.control<QPushButton>("Command3")->click();
  QCOMPARE(program.dialogs.fileFilters[0], std::string("(*.dcm)|*.dcm|(*.*)|*.*|"));
  QCOMPARE(int(program.state().imageCatalogue.count), 1);
  QVERIFY(sliceShowsPattern(program.state(), 0));
  QCOMPARE(program.window->windowTitle(), QString::fromLatin1(kestrave::display::kOverlayCaption));

  program.control<QPushButton>("Command3")->click();
  QCOMPARE(int(program.state().imageCatalogue.count), 2);
  QCOMPARE(int(program.state().currentImageIndex), 1);
  QCOMPARE(program.control<QScrollBar>("HS1")->value(), 1);
  QVERIFY(sliceShowsPattern(program.state(), 2));  // through the scroll bar's change handler
  QCOMPARE(program.control<QLabel>("Label1")->text(), QStringLiteral("2"));
}

void ImportCommandsTest::oneFileRefusesBigEndian() {
  ProgramUnderTest program;
  QVERIFY(program.start());
  CaptionLog log(program.window.get());
  // `auto` makes this a copy, so later drawing on the picture cannot change what it is compared
  // with.
  const auto before = program.window->picture().surface();
  program.dialogs.fileAnswers = {fixture("explicit_be.dcm")};
  program.control<QPushButton>("Command3")->click();
  QCOMPARE(int(program.state().imageCatalogue.count), 0);
  // The refusal has to leave the title alone as well; the log began after start-up, so a single
  // entry would mean a caption was set.
  QVERIFY(log.captions.empty());
  QVERIFY(program.window->picture().surface() == before);
  QVERIFY(program.dialogs.messages.empty());
  QCOMPARE(program.dialogs.notices.size(), size_t(1));
  // A result of 0 from find means the notice begins with this text; what follows it is left
  // unchecked.
  QVERIFY(program.dialogs.notices[0].find("explicit_be.dcm was not read: an encoding that cannot be read") == 0);
}

void ImportCommandsTest::oneMultiFrameFileSortsItsFramesAndScrolls() {
  ProgramUnderTest program;
  QVERIFY(program.start());
  program.dialogs.fileAnswers = {encoded("multiframe_jpeg.dcm")};
  program.control<QPushButton>("Command3")->click();
  // Six frames at 12, 10, 15, 11, 14, 13 mm in the file, sorted by position.
  QCOMPARE(int(program.state().imageCatalogue.count), 6);
  std::vector<float> positions;
  for (int i = 0; i < 6; ++i) positions.push_back(program.state().imageCatalogue.entries[static_cast<size_t>(i)].slicePosition);
  QCOMPARE(positions, (std::vector<float>{10, 11, 12, 13, 14, 15}));
  // Frame k holds the pattern with salt k + 1: the frame at 10 mm is the second one.
  QVERIFY(sliceShowsPattern(program.state(), 2));
  QCOMPARE(int(program.state().pixelOffset), -1024);
  QVERIFY(pictureShowsSlice(program, 40));
  // Sorted index 2 is the frame at 12 mm, which is frame 0 of the file and so has salt 1. This
  // shows that each entry keeps its own frame number through the sort.
  program.control<QScrollBar>("HS1")->setValue(2);  // 12 mm: the first frame
  QVERIFY(sliceShowsPattern(program.state(), 1));
  QVERIFY(pictureShowsSlice(program, 40));
  QVERIFY(program.dialogs.notices.empty());
}

void ImportCommandsTest::rejectedFilesAreToldWithTheirReason() {
  ProgramUnderTest program;
  QVERIFY(program.start());
  program.dialogs.fileAnswers = {encoded("rejected/rgb_jpeg.dcm")};
  program.control<QPushButton>("Command3")->click();
  QCOMPARE(int(program.state().imageCatalogue.count), 0);
  QCOMPARE(program.dialogs.notices,
           std::vector<std::string>{"rgb_jpeg.dcm was not read: not a CT image (RGB image)"});
  // Dropped with a compressed slice, the damaged file is passed over and the slice comes in.
  drop(program.control<QWidget>("PIC1"), {encoded("rejected/jpeg_cut_short.dcm"), encoded("jpeg_lossless_sv1_dcmtk.dcm")});
  QCOMPARE(int(program.state().imageCatalogue.count), 1);
  QVERIFY(sliceShowsPattern(program.state(), 0));
  // Notices add up over the test: the first came from "1-File", the second from the drop. A single
  // file is told by name, while a set gets a count with the reasons.
  QCOMPARE(program.dialogs.notices.size(), size_t(2));
  QCOMPARE(program.dialogs.notices[1], std::string("1 file passed over: 1 an encoding that cannot be read (jpeg_cut_short.dcm)"));
}

void ImportCommandsTest::picturePropsOneThenOneThenTwo() {
  ProgramUnderTest program;
  QVERIFY(program.start());
  QWidget* picture = program.control<QWidget>("PIC1");
  drop(picture, {fixture("study/IM0001.dcm")});
  QCOMPARE(int(program.state().imageCatalogue.count), 1);
  QCOMPARE(int(program.state().currentImageIndex), 0);
  QVERIFY(sliceShowsPattern(program.state(), 1));
  QCOMPARE(program.window->windowTitle(), QString::fromLatin1(kestrave::display::kOverlayCaption));

  drop(picture, {fixture("study/IM0002.dcm")});
  QCOMPARE(int(program.state().currentImageIndex), 1);
  QCOMPARE(program.control<QScrollBar>("HS1")->value(), 1);
  QVERIFY(sliceShowsPattern(program.state(), 2));

  // Two at once (series 3 before series 2 in the drop): sorted, the view on the first added.
  drop(picture, {fixture("study/IM0001.dcm"), fixture("study/IM0003.dcm")});
  // The two entries from the earlier drops stay in place and only the new pair is sorted. Index 2,
  // the first of that pair, becomes the current image.
  QCOMPARE(fileNames(program.state()),
           (std::vector<std::string>{"IM0001.dcm", "IM0002.dcm", "IM0003.dcm", "IM0001.dcm"}));
  QCOMPARE(int(program.state().currentImageIndex), 2);
  QCOMPARE(program.control<QLabel>("Label1")->text(), QStringLiteral("3"));
  QVERIFY(sliceShowsPattern(program.state(), 3));
}

void ImportCommandsTest::bigEndianWindowDropShowsSwappedAndKeepsView() {
  ProgramUnderTest program;
  QVERIFY(program.start());
  drop(program.control<QWidget>("PIC1"), {fixture("study/IM0001.dcm")});
  CaptionLog log(program.window.get());
  // A drop on the window takes another path than one on the picture: it accepts the big-endian
  // file that "1-File" refuses and ignores the second file.
  drop(program.window.get(), {fixture("explicit_be.dcm"), fixture("study/IM0002.dcm")});
  QCOMPARE(int(program.state().imageCatalogue.count), 2);  // only the first file counts
  QVERIFY(log.contains(fixture("explicit_be.dcm")));
  QCOMPARE(program.window->windowTitle(), QStringLiteral("SERIES= 12"));
  QVERIFY(sliceShowsPattern(program.state(), 0));
  QCOMPARE(int(program.state().pixelOffset), -1024);
  // Checked from row 0, since this path prints no overlay text on the picture.
  QVERIFY(pictureShowsSlice(program, 0));
  // The buffer holds the dropped slice while the current index still names entry 0. The scroll bar
  // has to move to 1 and back before picture and index are checked together again.
  QCOMPARE(int(program.state().currentImageIndex), 0);
  QCOMPARE(program.control<QScrollBar>("HS1")->maximum(), 1);

  // Scrolled to later, the entry is still read with its own byte order.
  program.control<QScrollBar>("HS1")->setValue(1);
  QVERIFY(sliceShowsPattern(program.state(), 0));
  program.control<QScrollBar>("HS1")->setValue(0);
  QVERIFY(sliceShowsPattern(program.state(), 1));
}

void ImportCommandsTest::catalogueCommandsWaitForARunningImport() {
  ProgramUnderTest program;
  QVERIFY(program.start());
  // Gives "Clear" something to remove. The final count of 4 is this entry plus the three of the
  // folder, so a "Clear" or second "Read" that got through would change it.
  program.addSlice("IM0001", std::vector<int16_t>(512 * 512, 0));
  // While the folder import lets events run, a "Clear" and a second "Read" are refused.
  bool triedDuringImport = false;
  QObject::connect(program.window.get(), &QWidget::windowTitleChanged, program.window.get(), [&](const QString& title) {
    // The flag lets the attempt run once, at the first caption beginning " 2 ", when the import is
    // under way. It is set before the clicks so that a caption they cause cannot start it again.
    if (triedDuringImport || !title.startsWith(QStringLiteral(" 2 "))) return;
    triedDuringImport = true;
    QVERIFY(program.window->importCommands().importRunning());
    // Queued so that a prompt from "Clear" would find an answer; the count of prompts at the end
    // shows that none was asked.
    program.dialogs.inputAnswers.push_back(std::string("0"));
    program.control<QPushButton>("CLRIMG")->click();
    program.control<QPushButton>("DSORT")->click();
  });
  program.dialogs.fileAnswers = {fixture("study/IM0001.dcm")};
  program.dialogs.inputAnswers = {fixture("study/")};
  program.control<QPushButton>("DSORT")->click();
  QVERIFY(triedDuringImport);
  QVERIFY(!program.window->importCommands().importRunning());
  QCOMPARE(int(program.state().imageCatalogue.count), 4);
  QCOMPARE(program.dialogs.prompts.size(), size_t(1));  // neither refused command asked anything
}

QTEST_MAIN(ImportCommandsTest)
#include "import_commands_test.moc"
