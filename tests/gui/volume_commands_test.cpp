// "Volmake", "Vol save", "Param." and "Color" driven on the real main window with a
// scripted operator: the assembly of an imported raw series end to end, the parameter sets
// in PARAM.DAT and the colour ramp with its strip.

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program_under_test.h"
#include "volume/colour_table.h"
#include "volume/gui/colour_strip.h"
#include "volume/parameter_file.h"

using kestrave::testing::grey;
using kestrave::testing::ProgramUnderTest;
using kestrave::testing::referenceWindowByte;
using kestrave::testing::TempFolder;

namespace {

// Presses the buttons of the real main window with dialog answers queued beforehand, then compares
// what the program leaves behind with values worked out here. An imported raw series goes through
// the assembly into a volume file, which is read back plane by plane against an integer model. The
// parameter and colour tests follow the same pattern with edit boxes, prompts, file sizes and
// strip pixels. Answers must be queued in the order the dialogs ask for them, because a click runs
// the whole command before it returns.
constexpr int kSlices = 6;  // 1.0 mm apart at 0.5 mm pixels: 10 planes from plane 251

// Both imported files and the model take their samples from here, so a change moves the two
// together. The 100 per slice makes a wrong slice show up, and the unequal periods 7 and 5 expose
// swapped or shifted axes: slice 2 at (3, 256) gives 200 + 3 - 1 = 202.
int16_t rawValue(int x, int y, int slice) {
  return static_cast<int16_t>(100 * slice + (x % 7) - (y % 5));
}

// The plane the assembly must give at z, worked out in integers: even k is slice k / 2,
// odd k the mean of two slices with halves to even; everything else is air.
std::vector<int16_t> modelPlane(int z) {
  std::vector<int16_t> plane(512 * 512, -1000);
  // Six slices 1.0 mm apart span 5.0 mm, which is ten steps of 0.5 mm, so k runs from 0 to 9 and z
  // from 251 to 260. At k = 9 the mean uses slices 4 and 5, the last one there is.
  const int k = z - 251;
  if (k < 0 || k >= 10) return plane;
  for (int y = 0; y < 512; ++y) {
    for (int x = 0; x < 512; ++x) {
      const int a = rawValue(x, y, k / 2);
      int value = a;
      if (k % 2 == 1) {
        // At z = 252, x = 3, y = 256 the two samples are 2 and 102, so the sum is 104 and the
        // plane holds 52.
        const int sum = a + rawValue(x, y, k / 2 + 1);
        // Integer division in C++ cuts towards zero, so a negative sum needs its own form to round
        // down: -3 gives -((3 + 1) / 2) = -2. For an odd sum the next line then picks the even
        // neighbour: 5 stays at 2, while 7 goes from 3 up to 4.
        const int floorHalf = sum >= 0 ? sum / 2 : -((-sum + 1) / 2);
        value = sum % 2 == 0 ? floorHalf : (floorHalf % 2 == 0 ? floorHalf : floorHalf + 1);
      }
      plane[static_cast<size_t>(y) * 512 + x] = static_cast<int16_t>(value);
    }
  }
  return plane;
}

// Collects the window's titles in the order they are set, so that passing progress captions can be
// checked after the command has ended. The connection captures this and belongs to the window, so
// the log must stay at one address and still exist whenever a title changes.
struct CaptionLog {
  explicit CaptionLog(QWidget* window) {
    QObject::connect(window, &QWidget::windowTitleChanged, window,
                     [this](const QString& title) { captions.push_back(title.toStdString()); });
  }
  std::vector<std::string> captions;
};

// Returns the ten box texts in a fixed order. The expected lists, the typed values and the indexes
// used below, such as 1 for ANGYTX, depend on that order.
std::vector<std::string> boxTexts(ProgramUnderTest& program) {
  std::vector<std::string> texts;
  for (const char* name :
       {"ANGXTX", "ANGYTX", "ANGXWTX", "ANGYWTX", "RSHADETX", "SPCL0TX", "SPCL1TX", "SPCL2TX", "SIKI1TX", "SIKI2TX"}) {
    texts.push_back(program.control<QLineEdit>(name)->text().toStdString());
  }
  return texts;
}

}  // namespace

// Each test builds its own program with its own folder, so none relies on what another left
// behind, unlike tests that share one window.
class VolumeCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void volmakeAssemblesShowsTheSectionAndSavesTheModel();
  void volmakeCancelledWritesNothing();
  void startUpCreatesParamDatAndShowsTheRamp();
  void paramSavesAndLoadsASet();
  void colourAsksFourTimesAndClamps();

 private:
  // Imports kSlices raw slices through "RawRead": pixel size 0.5, increment 1.0.
  void importRawSeries(ProgramUnderTest& program, const TempFolder& raw) {
    // The six files differ by 100 in level, so a slice read twice or out of order would disagree
    // with the model.
    for (int s = 0; s < kSlices; ++s) {
      std::vector<int16_t> slice(512 * 512);
      for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) slice[static_cast<size_t>(y) * 512 + x] = rawValue(x, y, s);
      raw.writeSamples("s" + std::to_string(s) + ".raw", slice);
    }
    program.dialogs.fileAnswers.push_back(raw.file("s0.raw"));
    // The first answer is only a placeholder, overwritten with the folder just below. Writing to
    // index 0 is right only while the answer queue was empty on entry, so call this before
    // queueing other input answers.
    for (const char* answer : {"", "0.5", "1.0"}) program.dialogs.inputAnswers.push_back(std::string(answer));
    program.dialogs.inputAnswers[0] = raw.folder();
    program.control<QPushButton>("RAWRD")->click();
    QCOMPARE(int(program.state().imageCatalogue.count), kSlices);
    QCOMPARE(program.state().pixelSpacing, 0.5f);
  }
};

void VolumeCommandsTest::volmakeAssemblesShowsTheSectionAndSavesTheModel() {
  ProgramUnderTest program;
  QVERIFY(program.start());
  TempFolder raw;
  importRawSeries(program, raw);
  // The import has asked its own questions; forgetting them here lets the checks below count only
  // what the assembly asks.
  program.dialogs.prompts.clear();
  program.dialogs.fileFilters.clear();

  const std::string target = program.folder.file("study.dat");
  program.dialogs.fileAnswers.push_back(target);
  CaptionLog log(program.window.get());
  // Pressed while the planes are made, the commands that change the catalogue or the
  // volume do nothing: no dialog, no prompt.
  bool ranDuringAssembly = false;
  // A zero timer fires only when events are processed, and the click below does not return until
  // the command is over. The lambda can therefore see assemblyRunning set only if the assembly
  // handles events between its planes, and the flag proves that the extra clicks really came in
  // the middle.
  QTimer::singleShot(0, program.window.get(), [&] {
    ranDuringAssembly = program.window->volumeState().assemblyRunning;
    for (const char* name : {"DSORT", "Command3", "RAWRD", "CLRIMG", "VOLMAKEBTN"})
      program.control<QPushButton>(name)->click();
  });
  program.control<QPushButton>("VOLMAKEBTN")->click();

  QVERIFY(ranDuringAssembly);
  QCOMPARE(program.dialogs.prompts.size(), size_t(0));
  // Exactly one filter means that just the outer command opened a file dialog; a nested VOLMAKEBTN
  // or RAWRD that got through would have added another.
  QCOMPARE(program.dialogs.fileFilters, std::vector<std::string>{"(*.dat)|*.dat|"});
  QCOMPARE(int(program.state().imageCatalogue.count), kSlices);
  std::vector<std::string> expected;
  // Ten planes give eleven numbers, 0 to 10, before the two closing captions. The whole list is
  // compared, so a missing, repeated or extra caption fails.
  for (int k = 0; k <= 10; ++k) expected.push_back(std::to_string(k));
  expected.push_back("Done!");
  expected.push_back("saving done");
  QCOMPARE(log.captions, expected);
  QVERIFY(program.dialogs.messages.empty());
  // The assembled volume is not kept for rendering: after the save there is no working volume, and
  // volumeLoaded stays 0.
  QVERIFY(!program.window->volumeState().workingVolume);
  QCOMPARE(int(program.window->volumeState().volumeLoaded), 0);

  // The section through row 256, first plane at the bottom, drawn with the window 500 / 30.
  const QImage& picture = program.window->picture().surface();
  QCOMPARE(int(program.state().pixelOffset), 0);
  // The chosen planes cover both ends of the volume, the air just outside the series (250 and
  // 261), its first and last planes (251 and 260), a plane equal to a slice (255) and a mean
  // (252).
  for (int z : {0, 250, 251, 252, 255, 260, 261, 511}) {
    for (int x : {0, 3, 100, 511}) {
      const int value = modelPlane(z)[256 * 512 + static_cast<size_t>(x)];
      // The picture counts rows from the top while the volume counts planes from the bottom, so
      // plane 251 is found in row 511 - 251 = 260.
      QCOMPARE(int(program.state().sliceBuffer[static_cast<size_t>(511 - z) * 512 + x]), value);
      QCOMPARE(grey(picture, x, 511 - z), int(referenceWindowByte(value, 500, 30)));
    }
  }

  // The file holds the model plane by plane.
  QCOMPARE(std::filesystem::file_size(target), uintmax_t(268435456));
  std::ifstream in(target, std::ios::binary);
  std::vector<int16_t> plane(512 * 512);
  for (int z = 0; z < 512; ++z) {
    in.read(reinterpret_cast<char*>(plane.data()), 512 * 512 * 2);
    QVERIFY(in);
    QVERIFY2(plane == modelPlane(z), qPrintable(QStringLiteral("plane %1 differs").arg(z)));
  }
}

void VolumeCommandsTest::volmakeCancelledWritesNothing() {
  ProgramUnderTest program;
  QVERIFY(program.start());
  TempFolder raw;
  importRawSeries(program, raw);
  // Counted after the import, so that the comparison further down covers only what the cancelled
  // command might add.
  const auto before = std::distance(std::filesystem::directory_iterator(program.folder.folder()),
                                    std::filesystem::directory_iterator());
  // An empty path plays the cancelled save dialog. The caption then stops at "Done!", since the
  // later "saving done" belongs to a completed save.
  program.dialogs.fileAnswers.push_back("");
  program.control<QPushButton>("VOLMAKEBTN")->click();
  QCOMPARE(program.window->windowTitle(), QStringLiteral("Done!"));
  QCOMPARE(std::distance(std::filesystem::directory_iterator(program.folder.folder()),
                         std::filesystem::directory_iterator()),
           before);
  // "Vol save" after it: no volume is held any more, and it says so.
  program.control<QPushButton>("VOLSAVEBTN")->click();
  QCOMPARE(program.dialogs.messages, std::vector<std::string>{"There is no volume to save."});
}

void VolumeCommandsTest::startUpCreatesParamDatAndShowsTheRamp() {
  ProgramUnderTest program;
  const std::string param = program.folder.file("PARAM.DAT");
  // Checked before start(), so that the file found afterwards must have been made by the start
  // itself.
  QVERIFY(!std::filesystem::exists(param));
  QVERIFY(program.start());
  // One parameter set takes 40 bytes, and a new file holds just the first set.
  QCOMPARE(std::filesystem::file_size(param), uintmax_t(40));
  QCOMPARE(boxTexts(program),
           (std::vector<std::string>{"5", "-15", "30", "30", "0.70", "60", "0.95", "0.50", "150", "400"}));
  for (const char* name : {"VOLMAKEBTN", "VOLSAVEBTN", "PARAMSLBTN", "COLORBTN"})
    QVERIFY2(program.control<QPushButton>(name)->isEnabled(), name);

  auto* strip = program.control<kestrave::volume::ColourStrip>("COLORSTRIP");
  QVERIFY(strip);
  // The window has not been shown by this test, so isVisible() would not do; isVisibleTo() tells
  // whether the strip would appear together with the window.
  QVERIFY(strip->isVisibleTo(program.window.get()));
  const QImage drawn = strip->grab().toImage();
  QCOMPARE(drawn.pixelColor(0, 5), QColor(150, 70, 0));
  // The left end is the tint itself and the right end white. Column 64 agrees with a square-root
  // rise between them: red 150 + 105 * sqrt(64 / 255) = 202.6, shown as 203.
  QCOMPARE(drawn.pixelColor(64, 0), QColor(203, 163, 128));
  QCOMPARE(drawn.pixelColor(255, 10), QColor(255, 255, 255));
  QCOMPARE(program.window->volumeState().colourTable, kestrave::volume::RGBPLTMK(kestrave::volume::kDefaultTint));
}

void VolumeCommandsTest::paramSavesAndLoadsASet() {
  ProgramUnderTest program;
  QVERIFY(program.start());
  // Several texts are deliberately not in the form the program writes, such as "-7.5" and "0.333",
  // so that loading them back shows how each box is rounded.
  const std::vector<std::string> typed{"12", "-7.5", "45", "2", "0.333", "150", "0.1", "3", "-2000", "5000"};
  const char* const names[] = {"ANGXTX",  "ANGYTX",  "ANGXWTX", "ANGYWTX", "RSHADETX",
                               "SPCL0TX", "SPCL1TX", "SPCL2TX", "SIKI1TX", "SIKI2TX"};
  for (int i = 0; i < 10; ++i) program.control<QLineEdit>(names[i])->setText(QString::fromStdString(typed[size_t(i)]));
  program.dialogs.inputAnswers = {std::string("2"), std::string("4")};
  program.control<QPushButton>("PARAMSLBTN")->click();
  QCOMPARE(program.dialogs.prompts.size(), size_t(2));
  QCOMPARE(program.dialogs.prompts[0].prompt, std::string("Load..1 Save..2 = "));
  QCOMPARE(program.dialogs.prompts[0].defaultText, std::string("1"));
  QCOMPARE(program.dialogs.prompts[1].prompt, std::string("param. no = "));
  QCOMPARE(program.dialogs.prompts[1].defaultText, std::string(" 1"));
  // Sets start 64 bytes apart and the file ends with the data of the last one, so saving set 4
  // gives 3 * 64 + 40 = 232 bytes.
  QCOMPARE(std::filesystem::file_size(program.folder.file("PARAM.DAT")), uintmax_t(3 * 64 + 40));
  QCOMPARE(boxTexts(program), typed);  // saving leaves the boxes as typed

  // Set 1 back into the boxes, then set 4 again.
  program.dialogs.inputAnswers = {std::string("1"), std::string("1")};
  program.control<QPushButton>("PARAMSLBTN")->click();
  // Prompts add up over the test: 0 and 1 came from the save, 2 and 3 from this load. The number
  // offered is the one used last, here the 4 just saved.
  QCOMPARE(program.dialogs.prompts[3].defaultText, std::string(" 4"));
  QCOMPARE(boxTexts(program)[1], std::string("-15"));
  program.dialogs.inputAnswers = {std::string("1"), std::string("4")};
  program.control<QPushButton>("PARAMSLBTN")->click();
  // Loading rewrites the texts: "-7.5" comes back as the whole number "-8", and "0.333", "0.1" and
  // "3" come back with two decimals.
  QCOMPARE(boxTexts(program),
           (std::vector<std::string>{"12", "-8", "45", "2", "0.33", "150", "0.10", "3.00", "-2000", "5000"}));

  // A set never saved, a number out of range, and a choice that is neither 1 nor 2.
  program.dialogs.inputAnswers = {std::string("1"), std::string("9"), std::string("1"), std::string("11"),
                                  std::string("3")};
  program.control<QPushButton>("PARAMSLBTN")->click();
  program.control<QPushButton>("PARAMSLBTN")->click();
  const size_t asked = program.dialogs.prompts.size();
  program.control<QPushButton>("PARAMSLBTN")->click();
  // A choice of 3 ends the command after the first prompt, without asking for a set number.
  QCOMPARE(program.dialogs.prompts.size(), asked + 1);
  // The three failed tries leave two messages in all, and the boxes keep the values of set 4.
  QCOMPARE(program.dialogs.messages, (std::vector<std::string>{"wrong no.", "Wrong number"}));
  QCOMPARE(boxTexts(program)[0], std::string("12"));
}

void VolumeCommandsTest::colourAsksFourTimesAndClamps() {
  ProgramUnderTest program;
  QVERIFY(program.start());
  int rerenders = 0;
  // The counter takes the place of the real redraw, so the request can be seen without a volume
  // being loaded.
  program.window->parameterCommands().setRerender([&rerenders] { ++rerenders; });
  program.dialogs.inputAnswers = {std::string("300"), std::string("-5"), std::string("abc"), std::string("0.1")};
  program.control<QPushButton>("COLORBTN")->click();
  const std::vector<std::pair<std::string, std::string>> expected{{"Red (0-255:150) ? = ", " 150"},
                                                                  {"Green (0-255:70) ? = ", " 70"},
                                                                  {"Blue (0-255:0) ? = ", " 0"},
                                                                  {"factor (0.3-2.0:0.5) ? = ", " .5"}};
  QCOMPARE(program.dialogs.prompts.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    QCOMPARE(program.dialogs.prompts[i].prompt, expected[i].first);
    QCOMPARE(program.dialogs.prompts[i].defaultText, expected[i].second);
  }
  // This is a reference into the program's state, so the checks after the second "Color" read the
  // new values through it.
  const kestrave::frame::RenderTint& tint = program.state().renderTint;
  // The typed 300 is held at 255, -5 at 0 and the factor 0.1 at 0.3, while "abc" reads as 0. One
  // redraw follows the four answers, not one per answer.
  QCOMPARE(tint.red, 255.0f);
  QCOMPARE(tint.green, 0.0f);
  QCOMPARE(tint.blue, 0.0f);
  QCOMPARE(tint.factor, 0.3f);
  QCOMPARE(rerenders, 1);
  QCOMPARE(program.window->volumeState().colourTable, kestrave::volume::RGBPLTMK(tint));
  const QImage drawn = program.control<kestrave::volume::ColourStrip>("COLORSTRIP")->grab().toImage();
  QCOMPARE(drawn.pixelColor(0, 0), QColor(255, 0, 0));

  // The next "Color" offers the clamped values; a cancelled answer reads as 0.
  program.dialogs.inputAnswers = {std::string("20.5"), std::nullopt, std::string("255"), std::string("7")};
  program.control<QPushButton>("COLORBTN")->click();
  // Prompts 4 to 7 belong to the second command. Defaults carry a blank in the sign's place and no
  // zero before the point, so 0.3 appears as " .3".
  QCOMPARE(program.dialogs.prompts[4].defaultText, std::string(" 255"));
  QCOMPARE(program.dialogs.prompts[7].defaultText, std::string(" .3"));
  QCOMPARE(tint.red, 20.5f);
  QCOMPARE(tint.green, 0.0f);
  QCOMPARE(tint.blue, 255.0f);
  QCOMPARE(tint.factor, 2.0f);
  QCOMPARE(rerenders, 2);
}

QTEST_MAIN(VolumeCommandsTest)
#include "volume_commands_test.moc"
