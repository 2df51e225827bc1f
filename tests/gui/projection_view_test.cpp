// Projections and sections on the real main window: the mode selector, a section walked with the cut bar, the
// window boxes and presets on a projection's grey levels, the threshold drag left alone, and Ctrl+S.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "program_under_test.h"
#include "volume/projection_render.h"
#include "volume/volume_state.h"

using kestrave::testing::ProgramUnderTest;
namespace volume = kestrave::volume;

namespace {

// Side of the cubic test volume and of the square pictures drawn from it; loops, file size and the
// row flips in direct() all rest on this one number.
constexpr int kSide = 512;

// Air with a bone slab, a softer block in front of it and a dark pocket behind it.
int16_t syntheticSample(int x, int y, int z) {
  // The three boxes do not overlap, since their y ranges are 200 to 300, 120 to 160 and 340 to
  // 420, so the order of these tests does not matter. If a box is moved onto another, the first
  // match wins.
  if (x >= 100 && x <= 400 && y >= 200 && y <= 300 && z >= 100 && z <= 400) return 1000;
  if (x >= 200 && x <= 300 && y >= 120 && y <= 160 && z >= 300 && z <= 360) return 600;
  if (x >= 150 && x <= 220 && y >= 340 && y <= 420 && z >= 150 && z <= 260) return -3000;
  return -1000;
}

// Writes the samples without a header, x running fastest, then y, then z. One plane buffer is
// refilled for each z, so the whole volume is never held in memory here.
bool writeSyntheticVolume(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  std::vector<int16_t> plane(static_cast<size_t>(kSide) * kSide);
  for (int z = 0; z < kSide; ++z) {
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) plane[static_cast<size_t>(y) * kSide + x] = syntheticSample(x, y, z);
    // The count is in bytes: 262144 samples of two bytes give 524288 per plane, and 512 planes
    // make a file of 256 MiB.
    out.write(reinterpret_cast<const char*>(plane.data()), static_cast<std::streamsize>(plane.size() * 2));
  }
  // A failed open or an earlier failed write stays recorded in the stream, so one test after the
  // loop reports it.
  return static_cast<bool>(out);
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, and all of them share one running
// program. Mode, window, cut depth and view angles carry over from one test to the next, so the
// expected values in a later test depend on what the earlier ones left behind. Reordering,
// removing or running a single test can break those that follow.
class ProjectionViewTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<ProgramUnderTest> program;
  std::string volumePath;

  volume::VolumeState& volumes() { return program->window->volumeState(); }
  // Gives a reference, not a snapshot; a test that needs a picture to outlast the next redraw
  // takes a copy() of it.
  const QImage& shown() { return program->window->picture().surface(); }
  QComboBox* modes() { return program->control<QComboBox>("PICMODECB"); }

  // The picture of the library and the window transfer called directly for the current view (angles 0, zoom 1):
  // grey, top row first as the picture box shows it.
  QImage direct(volume::PictureMode mode, float centre, float thickness, int width, int level,
               volume::ViewAngles angles = {}) {
    std::vector<float> view(256, 0.0f);
    view[100] = 1.0f;
    // The view angles are kept in degrees while the library call gets radians, so 180 becomes pi.
    const float pi = program->state().pi;
    std::vector<int16_t> values(size_t{kSide} * kSide);
    program->window->lumra().vr3dprojms(values.data(), volumes().workingVolume->data(), kSide, kSide, kSide, kSide,
                                        kSide, volume::lumraProjectionMode(mode), centre, thickness,
                                        angles.spin * pi / 180.0f, angles.tilt * pi / 180.0f,
                                        angles.rotation * pi / 180.0f, view.data(), 8);
    std::vector<int16_t> slice(values.size());
    // Turns the rows upside down before the window transfer: row 0 of the slice comes from row 511
    // of the projection.
    for (int row = 0; row < kSide; ++row)
      std::copy_n(values.data() + size_t(kSide - 1 - row) * kSide, kSide, slice.data() + size_t(row) * kSide);
    std::vector<uint8_t> grey(values.size());
    program->window->tessik().ct2trn(slice.data(), grey.data(), width, level, 0);
    QImage picture(kSide, kSide, QImage::Format_RGB32);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        // The grey bytes are read from the last row upwards, so picture row 0 takes grey row 511.
        // This flip and the one on the slice belong together; changing only one would turn the
        // expected picture over.
        const int g = grey[size_t(kSide - 1 - y) * kSide + x];
        picture.setPixel(x, y, qRgb(g, g, g));
      }
    return picture;
  }

  // Returns an empty string when the pictures agree, so that a QCOMPARE against QString() prints
  // the first differing pixel on failure. The mask drops the alpha byte and compares red, green
  // and blue only. Two null images have equal sizes and count as equal.
  static QString firstDifference(const QImage& got, const QImage& want) {
    if (got.size() != want.size()) return QStringLiteral("size differs");
    for (int y = 0; y < want.height(); ++y)
      for (int x = 0; x < want.width(); ++x)
        if ((got.pixel(x, y) & 0xffffff) != (want.pixel(x, y) & 0xffffff))
          return QStringLiteral("pixel (%1, %2): %3, expected %4")
              .arg(x)
              .arg(y)
              .arg(got.pixel(x, y) & 0xffffff, 0, 16)
              .arg(want.pixel(x, y) & 0xffffff, 0, 16);
    return QString();
  }

  // Both boxes are filled before the double click on the width box, so width and level are taken
  // over together.
  void setWindow(const char* width, const char* level) {
    program->control<QLineEdit>("WWTX")->setText(QString::fromLatin1(width));
    program->control<QLineEdit>("WCTX")->setText(QString::fromLatin1(level));
    QTest::mouseDClick(program->control<QLineEdit>("WWTX"), Qt::LeftButton);
  }

 private slots:
  void initTestCase() {
    // The process id in the name keeps test runs going on at the same time from writing to the
    // same file.
    volumePath = QDir::temp().filePath(QStringLiteral("kestrave_projection_%1.dat").arg(QCoreApplication::applicationPid()))
                     .toStdString();
    QVERIFY(writeSyntheticVolume(volumePath));
    program = std::make_unique<ProgramUnderTest>();
    QVERIFY(program->start());
    program->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(program->window.get()));
    // direct() computes the picture for zoom 1, so the magnification is fixed before the volume is
    // loaded.
    program->control<QLineEdit>("RMAGTX")->setText(QStringLiteral("1.0"));
    // The scripted answer has to be in place before the click, because the file dialog is answered
    // while the click is being handled.
    program->dialogs.fileAnswers = {volumePath};
    program->control<QPushButton>("VRBTN")->click();
    QCOMPARE(volumes().volumeLoaded, int16_t{1});
  }

  void cleanupTestCase() {
    // The program goes before its volume file, as a file that is still open cannot be deleted on
    // every platform.
    program.reset();
    std::remove(volumePath.c_str());
  }

  void modeSwitchShowsTheProjection() {
    const QImage shaded = shown().copy();
    // The window is set before the mode changes, so the redraw caused by the change already uses
    // it. Width 2000 at level 0 spans -1000 to 1000; by the formula of referenceWindowByte air
    // gives 0, the block of 600 gives 204 and the slab of 1000 gives 255. The two tests that
    // follow still expect this window.
    program->state().windowWidth = 2000;
    program->state().windowLevel = 0;
    modes()->setCurrentIndex(int(volume::PictureMode::kMaximum));
    QCOMPARE(firstDifference(shown(), direct(volume::PictureMode::kMaximum, 0.0f, 1024.0f, 2000, 0)), QString());
    QVERIFY(shown() != shaded);
    modes()->setCurrentIndex(int(volume::PictureMode::kMinimum));
    QCOMPARE(firstDifference(shown(), direct(volume::PictureMode::kMinimum, 0.0f, 1024.0f, 2000, 0)), QString());
    // Back to the shaded picture.
    modes()->setCurrentIndex(int(volume::PictureMode::kShaded));
    // The copy was taken before the window was altered, so equality also demands that the new
    // window leaves the shaded picture unchanged.
    QCOMPARE(shown(), shaded);
  }

  void sectionFollowsTheCutBar() {
    auto* bar = program->control<QScrollBar>("VS1");
    bar->setValue(0);
    modes()->setCurrentIndex(int(volume::PictureMode::kSection));
    QImage before;
    for (const int depth : {-100, -40, 120}) {
      bar->setValue(depth);
      QCOMPARE(volumes().slabCentre, float(depth));
      QCOMPARE(firstDifference(shown(), direct(volume::PictureMode::kSection, float(depth), 0.0f, 2000, 0)),
               QString());
      // Neighbouring depths must give different pictures, otherwise a bar that redraws nothing
      // could pass. The first round compares with a null image. The bar stays at 120, which is the
      // centre later tests pass to direct().
      QVERIFY(shown() != before);
      before = shown().copy();
    }
    // The bar chose a depth, it did not cut.
    QCOMPARE(volumes().workingVolume->at(250, 140, 330), int16_t{600});
  }

  void slabThicknessLimitsTheAverage() {
    modes()->setCurrentIndex(int(volume::PictureMode::kAverage));
    auto* slab = program->control<QLineEdit>("SLABTX");
    slab->setText(QStringLiteral("20"));
    // setText() does not emit editingFinished, so the signal is raised by hand to make the program
    // read the box.
    QMetaObject::invokeMethod(slab, "editingFinished");
    QCOMPARE(firstDifference(shown(), direct(volume::PictureMode::kAverage, 120.0f, 20.0f, 2000, 0)), QString());
    // Puts the thickness back to 1024, which the later maximum projections expect.
    slab->setText(QStringLiteral("1024"));
    QMetaObject::invokeMethod(slab, "editingFinished");
  }

  void windowBoxesAndPresetsChangeTheGreyLevels() {
    modes()->setCurrentIndex(int(volume::PictureMode::kMaximum));
    // Width 400 at level 900 spans 700 to 1100; by the formula of referenceWindowByte the slab of
    // 1000 becomes 191 and the block of 600 becomes 0.
    setWindow("400", "900");
    QCOMPARE(program->state().windowWidth, int16_t{400});
    QCOMPARE(firstDifference(shown(), direct(volume::PictureMode::kMaximum, 120.0f, 1024.0f, 400, 900)), QString());
    program->control<QPushButton>("BONEBTN")->click();
    // The expected window is read from the loaded presets rather than written as numbers, so the
    // test follows the preset file. It stays active for the rotation test.
    const auto& bone = program->state().windowPresets[kestrave::display::DisplayCommands::kBonePreset];
    QCOMPARE(firstDifference(shown(), direct(volume::PictureMode::kMaximum, 120.0f, 1024.0f, bone.width, bone.level)),
             QString());
  }

  void thresholdDragDoesNothingOnAProjection() {
    const QString ct1 = program->control<QLineEdit>("SIKI1TX")->text();
    const QImage before = shown().copy();
    QWidget* picture = &program->window->picture();
    QTest::mousePress(picture, Qt::RightButton, Qt::NoModifier, QPoint(200, 200));
    // The move is built by hand so that it names the right button as held down; as Qt defines for
    // moves, the button that caused the event is NoButton.
    QMouseEvent move(QEvent::MouseMove, QPointF(260, 150), picture->mapToGlobal(QPointF(260, 150)), Qt::NoButton,
                     Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(picture, &move);
    QTest::mouseRelease(picture, Qt::RightButton, Qt::NoModifier, QPoint(260, 150));
    QCOMPARE(program->control<QLineEdit>("SIKI1TX")->text(), ct1);
    QCOMPARE(shown(), before);
  }

  void rotationDragShowsQuickPicturesThenTheFinalOne() {
    QWidget* picture = &program->window->picture();
    QTest::mousePress(picture, Qt::LeftButton, Qt::NoModifier, QPoint(100, 300));
    for (const QPoint to : {QPoint(130, 290), QPoint(170, 270)}) {
      QMouseEvent move(QEvent::MouseMove, QPointF(to), picture->mapToGlobal(QPointF(to)), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(picture, &move);
    }
    // Read while the button is still down. The release comes at the point of the last move, so the
    // final picture is expected at these same angles.
    const volume::ViewAngles turned = volumes().viewAngles;
    QVERIFY(turned.spin != 0.0f || turned.tilt != 0.0f);
    const auto& bone = program->state().windowPresets[kestrave::display::DisplayCommands::kBonePreset];
    const QImage final = direct(volume::PictureMode::kMaximum, 120.0f, 1024.0f, bone.width, bone.level, turned);
    // During the drag: the quick picture, coarser than the final one.
    QVERIFY(!firstDifference(shown(), final).isEmpty());
    QTest::mouseRelease(picture, Qt::LeftButton, Qt::NoModifier, QPoint(170, 270));
    QCOMPARE(firstDifference(shown(), final), QString());
  }

  void controlSSavesTheShownPicture() {
    const std::string path = program->folder.file("shown.png");
    program->dialogs.fileAnswers = {path};
    QTest::keyClick(program->window.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(program->dialogs.fileFilters.back(), std::string("(*.png)|*.png|"));
    const QImage saved(QString::fromStdString(path));
    QCOMPARE(firstDifference(saved.convertToFormat(QImage::Format_RGB32), shown()), QString());
    // A name without an extension gets one; cancelling writes nothing.
    const std::string bare = program->folder.file("bare");
    program->dialogs.fileAnswers = {bare};
    QTest::keyClick(program->window.get(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(std::filesystem::exists(bare + ".png"));
    // Entries are counted because a cancelled save leaves no file name to look for.
    const auto filesBefore = std::distance(std::filesystem::directory_iterator(program->folder.folder()),
                                           std::filesystem::directory_iterator());
    program->dialogs.fileAnswers = {""};
    QTest::keyClick(program->window.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(std::distance(std::filesystem::directory_iterator(program->folder.folder()),
                           std::filesystem::directory_iterator()),
             filesBefore);
    // No test here empties this list, which belongs to the shared program, so a message recorded
    // during an earlier test would fail this one too.
    QVERIFY(program->dialogs.messages.empty());
  }

  void controlSInTheComparisonWindowSavesItsSlice() {
    std::vector<int16_t> samples(size_t{kSide} * kSide);
    // Each row is the same ramp, from -1000 at column 0 to 1044 at column 511, so the saved slice
    // is not a flat picture.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t((i % kSide) * 4 - 1000);
    // The slice is in the catalogue before the button opens the comparison window, so there is
    // something to show.
    program->addSlice("S1.raw", samples);
    program->control<QPushButton>("DUALBTN")->click();
    kestrave::display::ComparisonWindow& comparison = program->window->comparisonWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&comparison));
    const std::string path = program->folder.file("comparison.png");
    program->dialogs.fileAnswers = {path};
    QTest::keyClick(&comparison, Qt::Key_S, Qt::ControlModifier);
    const QImage saved(QString::fromStdString(path));
    QCOMPARE(firstDifference(saved.convertToFormat(QImage::Format_RGB32), comparison.picture().surface()), QString());
    // Needed beside the comparison above, because firstDifference() finds no difference between
    // two null images.
    QVERIFY(!saved.isNull());
  }
};

// Supplies main(), which creates the application before the test object. The moc output is
// included below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(ProjectionViewTest)
#include "projection_view_test.moc"
