// The volume view on the real main window: "VR" and the view commands, the cuts, the
// drags on the rendered picture, each checked against direct calls of the library.
// One synthetic 512^3 volume file serves every test; the tests run in order on one
// window, so that the volume is read only a few times.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>
#include <cmath>
#include <fstream>

#include "phantom/render_scene.h"
#include "program_under_test.h"
#include "volume/render_parameters.h"
#include "volume/volume_state.h"

using kestrave::testing::ProgramUnderTest;
namespace volume = kestrave::volume;

namespace {

// Writes a known volume to disk, loads it through the real window and compares the picture and
// single samples with what the same input must give. The program holds two copies: region cuts
// change the working volume, a depth cut starts again from the backup, "to mem" copies the working
// volume into the backup, and "Restore" reads the file into both. Pictures are checked against
// direct library calls that repeat the box values. The tests pass the window, the loaded volume
// and the front picture on to one another, so their order is part of the design.
constexpr int kSide = 512;
constexpr int16_t kAir = -1000;
constexpr int16_t kBone = 1000;

// A bone slab in the middle and a smaller block in front of it, in air.
int16_t syntheticSample(int x, int y, int z) {
  // Bounds are inclusive. The tests read fixed points such as (250, 250, 250) in the slab and
  // (250, 140, 330) in the block, so moving either shape means choosing those points again.
  if (x >= 100 && x <= 400 && y >= 200 && y <= 300 && z >= 100 && z <= 400) return kBone;
  if (x >= 200 && x <= 300 && y >= 120 && y <= 160 && z >= 300 && z <= 360) return 600;
  return kAir;
}

// Samples go out with x running fastest, then y, then z, the order in which the checks address
// them. Returns false when the file could not be opened or a write failed.
bool writeSyntheticVolume(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  std::vector<int16_t> plane(static_cast<size_t>(kSide) * kSide);
  // One plane buffer of 524288 bytes is refilled 512 times, so the 256 MB volume is never held in
  // memory here.
  for (int z = 0; z < kSide; ++z) {
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) plane[static_cast<size_t>(y) * kSide + x] = syntheticSample(x, y, z);
    }
    out.write(reinterpret_cast<const char*>(plane.data()), static_cast<std::streamsize>(plane.size() * 2));
  }
  return static_cast<bool>(out);
}

// The parameters every render of these tests uses.
const char* const kParameterBoxes[10] = {"ANGXTX",  "ANGYTX",  "ANGXWTX", "ANGYWTX", "RSHADETX",
                                         "SPCL0TX", "SPCL1TX", "SPCL2TX", "SIKI1TX", "SIKI2TX"};
// Paired by index with kParameterBoxes. The direct renders repeat these numbers: 5, -10 and half
// of each 30 in viewArray, 60, 0.9 and 0.3 in material, 0.7 in the shading arguments, and -950 and
// 400 in DirectRender. A change here needs the same change there.
const char* const kParameterTexts[10] = {"5", "-10", "30", "30", "0.7", "60", "0.9", "0.3", "-950", "400"};

// Angles are in degrees and turned into radians by directBasic. The defaults describe the front
// view with the thresholds typed into the boxes.
struct DirectRender {
  float spin = 0, tilt = 0, rotation = 0;
  float ct1 = -950, ct2 = 400;
};

// The first pixel where the shown picture differs from a bottom-up 32-bit picture, or
// an empty text when every pixel's blue, green and red agree.
QString firstDifference(const QImage& shown, const std::vector<uint8_t>& bottomUp, int side = kSide) {
  if (shown.width() != side || shown.height() != side) return QStringLiteral("size differs");
  for (int row = 0; row < side; ++row) {
    // The shown image starts at the top and the library's buffer at the bottom, so row 0 is
    // compared with buffer row 511. Bytes lie as blue, green, red and a fourth that is ignored.
    const uint8_t* source = bottomUp.data() + static_cast<size_t>(side - 1 - row) * side * 4;
    for (int column = 0; column < side; ++column) {
      const QRgb pixel = shown.pixel(column, row);
      const uint8_t* bytes = source + column * 4;
      if (qBlue(pixel) != bytes[0] || qGreen(pixel) != bytes[1] || qRed(pixel) != bytes[2]) {
        return QStringLiteral("pixel (%1, %2): shown %3,%4,%5, direct %6,%7,%8")
            .arg(column)
            .arg(row)
            .arg(qRed(pixel))
            .arg(qGreen(pixel))
            .arg(qBlue(pixel))
            .arg(bytes[2])
            .arg(bytes[1])
            .arg(bytes[0]);
      }
    }
  }
  return QString();
}

// Keeps a copy of the picture box's content at every paint, with whether the wait
// cursor was up.
class PaintRecorder : public QObject {
 public:
  // Recording starts here and ends with the recorder's life, since Qt drops an event filter when
  // its object is destroyed. A recorder local to a test therefore sees only the paints after its
  // declaration.
  explicit PaintRecorder(kestrave::display::PictureView* picture) : picture_(picture) {
    picture_->installEventFilter(this);
  }
  struct Paint {
    QImage surface;
    bool busy = false;
  };
  std::vector<Paint> paints;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == picture_ && event->type() == QEvent::Paint) {
      // The filter runs before the widget handles the event, and overrideCursor() is null when no
      // cursor is set. The deep copy keeps each picture apart from later drawing on the same
      // surface.
      const QCursor* cursor = QApplication::overrideCursor();
      paints.push_back({picture_->surface().copy(), cursor != nullptr && cursor->shape() == Qt::WaitCursor});
    }
    // False lets the paint go on to the widget; true would swallow it and leave the box undrawn.
    return false;
  }

 private:
  kestrave::display::PictureView* picture_;
};

}  // namespace

class VolumeRenderTest : public QObject {
  Q_OBJECT

 private:
  // Created in initTestCase and shared by the tests, including the checkbox, scroll bar and view
  // angles that each test leaves behind.
  std::unique_ptr<ProgramUnderTest> program;
  std::string volumePath;
  // Filled by vrShowsTheBasicRenderOfTheFile. The later tests compare against it, so that test has
  // to run before them.
  std::vector<uint8_t> frontPicture;  // the direct render at angles 0

  volume::VolumeState& volumes() { return program->window->volumeState(); }
  const QImage& shown() { return program->window->picture().surface(); }
  QWidget* picture() { return &program->window->picture(); }
  void click(const char* name) { program->control<QAbstractButton>(name)->click(); }
  // Reads the working volume, the one that cuts change, and may be called only once a volume is
  // loaded.
  int16_t sample(int x, int y, int z) { return volumes().workingVolume->at(x, y, z); }

  // The rectangle is in picture pixels with y0 counted from the top, so a larger y0 means a lower
  // z in the front view. Storing it in the state is not enough; the shapes on the window are
  // placed to match.
  void setRegion(int16_t x0, int16_t y0, int16_t width, int16_t height) {
    program->state().roiRect = kestrave::frame::RoiRect{x0, y0, width, height};
    program->window->placeRegionShapes();
  }

  std::vector<float> material() const {
    std::vector<float> values(8, 0.0f);
    values[0] = 60.0f;
    values[1] = 0.9f;
    values[2] = 0.3f;
    return values;
  }

  // The view array the way the render procedures fill it, written out here.
  std::vector<float> viewArray(bool extraLights) const {
    const float pi = program->state().pi;
    // The angle is worked out in float and only the tangent in double, then cut back to float.
    // Keep these steps and the program's own pi, because the pictures are compared byte for byte
    // and another rounding could change a pixel.
    auto slope = [pi](float degrees) { return static_cast<float>(std::tan(static_cast<double>(degrees * pi / 180.0f))); };
    std::vector<float> view(256, 0.0f);
    view[0] = slope(5.0f);
    view[1] = slope(-10.0f);
    // The four extra directions are the corners 15 degrees, half of the 30 in the width boxes,
    // around (5, -10): (-10, -25), (20, -25), (-10, 5) and (20, 5). Their slopes go in pairs into
    // elements 2 to 9.
    if (extraLights) {
      const float x[4] = {5.0f - 15.0f, 5.0f + 15.0f, 5.0f - 15.0f, 5.0f + 15.0f};
      const float y[4] = {-10.0f - 15.0f, -10.0f - 15.0f, -10.0f + 15.0f, -10.0f + 15.0f};
      for (int j = 1; j <= 4; ++j) {
        view[static_cast<size_t>(2 * j)] = slope(x[j - 1]);
        view[static_cast<size_t>(2 * j + 1)] = slope(y[j - 1]);
      }
    }
    view[100] = 1.0f;
    return view;
  }

  // vr3dz1ms called directly on the working volume with the arguments of a basic render.
  std::vector<uint8_t> directBasic(const DirectRender& r, int side = kSide) {
    const float pi = program->state().pi;
    std::vector<uint8_t> out(static_cast<size_t>(side) * side * 4, 0);
    const std::vector<float> ramp = kestrave::phantom::defaultColourRamp();
    const std::vector<float> view = viewArray(false);
    const std::vector<float> mat = material();
    // Volume size and picture size are separate arguments, which lets directPreview ask for 256 x
    // 256 from the same volume. The shading value 0.35 is half of the 0.7 in the box, whereas
    // directPhotoReal passes 0.7 whole.
    program->window->lumra().vr3dz1ms(out.data(), volumes().workingVolume->data(), ramp.data(), kSide, kSide, kSide,
                                      side, side, r.ct1, r.ct2, r.spin * pi / 180.0f, r.tilt * pi / 180.0f,
                                      r.rotation * pi / 180.0f, view.data(), 0.35f, mat.data(), 8);
    return out;
  }

  // The preview is a basic render at half the side length, enlarged to 512 x 512 by the library,
  // so it differs from the final picture even at the same angles.
  std::vector<uint8_t> directPreview() {
    std::vector<uint8_t> small = directBasic(DirectRender{}, 256);
    std::vector<uint8_t> out(static_cast<size_t>(kSide) * kSide * 4, 0);
    program->window->lumra().ucharcubicmag(out.data(), small.data(), kSide, kSide, 256, 256);
    return out;
  }

  std::vector<uint8_t> directPhotoReal() {
    std::vector<uint8_t> out(static_cast<size_t>(kSide) * kSide * 4, 0);
    const std::vector<float> ramp = kestrave::phantom::defaultColourRamp();
    const std::vector<float> view = viewArray(true);
    const std::vector<float> mat = material();
    auto& lumra = program->window->lumra();
    // The two calls form a pair on one buffer and must see the same volume, thresholds, angles and
    // view array. Only the second takes the colour ramp, the shading value and the material.
    lumra.vr3dsdms(out.data(), volumes().workingVolume->data(), kSide, kSide, kSide, kSide, kSide, 200, -950.0f,
                   400.0f, 0.0f, 0.0f, 0.0f, view.data(), 8);
    lumra.vr3dzxms(out.data(), volumes().workingVolume->data(), ramp.data(), kSide, kSide, kSide, kSide, kSide, 200,
                   -950.0f, 400.0f, 0.0f, 0.0f, 0.0f, view.data(), 0.7f, mat.data(), 8);
    return out;
  }

  // The click goes to the gauge's parent, not to the gauge, so the point is first mapped into the
  // parent's coordinates. Callers can then think in gauge pixels, with 0 at its top.
  void pressGauge(QPoint inGauge) {
    auto* gauge = program->control<QWidget>("VH1");
    QWidget* holder = gauge->parentWidget();
    QTest::mouseClick(holder, Qt::LeftButton, Qt::NoModifier, gauge->mapTo(holder, inGauge));
  }

 private slots:
  void initTestCase() {
    // The process number in the name keeps two runs on one machine from writing to the same file.
    volumePath = QDir::temp().filePath(QStringLiteral("kestrave_volume_%1.dat").arg(QCoreApplication::applicationPid()))
                     .toStdString();
    QVERIFY(writeSyntheticVolume(volumePath));
    program = std::make_unique<ProgramUnderTest>();
    QVERIFY(program->start());
    program->window->show();
    // The paint checks need a window that is really on screen, since a hidden widget receives no
    // paint events.
    QVERIFY(QTest::qWaitForWindowExposed(program->window.get()));
    // Set before any volume is loaded, so that the first render already uses the numbers the
    // direct calls repeat.
    for (int i = 0; i < 10; ++i) program->control<QLineEdit>(kParameterBoxes[i])->setText(kParameterTexts[i]);
    program->control<QLineEdit>("RMAGTX")->setText(QStringLiteral("1.0"));
  }

  void cleanupTestCase() {
    // The program goes first, so that nothing in it can still be using the file when it is
    // removed.
    program.reset();
    std::remove(volumePath.c_str());
  }

  // Has to run before a volume is loaded. LUMRAHQCK is clicked twice because it is a checkbox: the
  // second click unticks it again, so the first "VR" gives the basic render.
  void commandsWithoutAVolumeDoNothing() {
    const QImage before = shown().copy();
    const QString title = program->window->windowTitle();
    for (const char* name : {"VOLRSTRBTN", "ANGSPCFYBTN", "FRONTBTN", "BACKBTN", "LUMRAHQCK", "LUMRAHQCK", "ROICUTBTN",
                             "CUTTOORGBTN"}) {
      click(name);
    }
    program->control<QScrollBar>("VS1")->setValue(40);
    pressGauge(QPoint(8, 40));
    QCOMPARE(shown(), before);
    QCOMPARE(program->window->windowTitle(), title);
    QVERIFY(program->dialogs.prompts.empty());
    QVERIFY(program->dialogs.messages.empty());
    QCOMPARE(program->state().displayMode, int16_t{0});
    QCOMPARE(volumes().volumeLoaded, int16_t{0});
    QVERIFY(!volumes().workingVolume);
    // The press still moved the gauge's marker.
    QCOMPARE(program->control<QWidget>("LN1")->y(), 40);
  }

  void vrRefusesAMissingOrShortFile() {
    // The empty answer plays a cancelled dialog. The message list checked below holds only the
    // short file's "Wrong file!", so cancelling stays silent.
    program->dialogs.fileAnswers = {""};
    click("VRBTN");
    QCOMPARE(program->dialogs.fileFilters.back(), std::string("(*.dat)|*.dat|"));
    QCOMPARE(volumes().volumeLoaded, int16_t{0});
    // 1000 bytes are far below the 268435456 a whole volume needs. Neither refusal may mark a
    // volume as loaded or leave the slice view.
    const std::string shortFile = program->folder.write("short.dat", std::string(1000, '\0'));
    program->dialogs.fileAnswers = {shortFile};
    click("VRBTN");
    QCOMPARE(program->dialogs.messages, std::vector<std::string>{"Wrong file!"});
    QCOMPARE(volumes().volumeLoaded, int16_t{0});
    QCOMPARE(program->state().displayMode, int16_t{0});
  }

  void vrShowsTheBasicRenderOfTheFile() {
    program->dialogs.fileAnswers = {volumePath};
    PaintRecorder paints(&program->window->picture());
    click("VRBTN");
    QCOMPARE(volumes().volumeLoaded, int16_t{1});
    QCOMPARE(program->state().displayMode, int16_t{1});
    QCOMPARE(volumes().volumeFileName, volumePath);
    // Loading fills both copies: one point is read from the working volume and the other from the
    // backup.
    QCOMPARE(sample(150, 250, 150), kBone);
    QCOMPARE(volumes().backupVolume->at(250, 140, 330), int16_t{600});
    // Stored in the member for the tests that follow, and taken from the direct call rather than
    // from the screen, so that it stays an independent reference.
    frontPicture = directBasic(DirectRender{});
    QCOMPARE(firstDifference(shown(), frontPicture), QString());
    // The bone is there: the picture is not one colour.
    QVERIFY(shown().pixel(256, 256) != shown().pixel(5, 5));
    QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), shown());
    QVERIFY(!paints.paints.empty());
    // The last paint must come while the wait cursor is still up, and the cursor must be gone once
    // the command returns.
    QVERIFY(paints.paints.back().busy);
    QVERIFY(!QApplication::overrideCursor());
  }

  void photoRealShowsTheLightMapPair() {
    click("LUMRAHQCK");
    QCOMPARE(firstDifference(shown(), directPhotoReal()), QString());
    // The second click unticks the box, which brings back the basic render and leaves the mode the
    // later tests expect.
    click("LUMRAHQCK");
    QCOMPARE(firstDifference(shown(), frontPicture), QString());
  }

  void viewCommandsSetTheAngles() {
    click("BACKBTN");
    QCOMPARE(volumes().viewAngles.spin, 180.0f);
    QVERIFY(!firstDifference(shown(), frontPicture).isEmpty());
    // An empty answer and a cancelled prompt (nullopt) both read as 0.
    program->dialogs.inputAnswers = {std::string("30"), std::string(""), std::nullopt};
    click("ANGSPCFYBTN");
    // Prompts are never cleared, and this size holds only because no earlier test has asked
    // anything. The indexes 3 and 4 used further down count on it.
    QCOMPARE(program->dialogs.prompts.size(), size_t{3});
    QCOMPARE(program->dialogs.prompts[0].prompt, std::string("ang spin = "));
    // The offer is 0 although "Back" has just set the spin to 180: the prompts remember the typed
    // angles, not the current view. The last line of this test checks the same for "Front".
    QCOMPARE(program->dialogs.prompts[0].defaultText, std::string(" 0"));
    QCOMPARE(program->dialogs.prompts[1].prompt, std::string("ang tilt = "));
    QCOMPARE(program->dialogs.prompts[2].prompt, std::string("ang rot. = "));
    QCOMPARE(volumes().viewAngles.spin, 30.0f);
    QCOMPARE(volumes().viewAngles.tilt, 0.0f);
    QCOMPARE(volumes().viewAngles.rotation, 0.0f);
    // The next prompts offer what was typed, in signed-blank style.
    program->dialogs.inputAnswers = {std::string("-12.5"), std::string("7"), std::string("abc")};
    click("ANGSPCFYBTN");
    QCOMPARE(program->dialogs.prompts[3].defaultText, std::string(" 30"));
    QCOMPARE(program->dialogs.prompts[4].defaultText, std::string(" 0"));
    QCOMPARE(volumes().viewAngles.spin, -12.5f);
    QCOMPARE(volumes().viewAngles.tilt, 7.0f);
    QCOMPARE(volumes().viewAngles.rotation, 0.0f);
    QCOMPARE(firstDifference(shown(), directBasic(DirectRender{-12.5f, 7.0f, 0.0f})), QString());
    click("FRONTBTN");
    QCOMPARE(firstDifference(shown(), frontPicture), QString());
    QCOMPARE(volumes().typedAngles.spin, -12.5f);
  }

  void restoreReloadsAndShowsPreviewThenFinal() {
    setRegion(100, 100, 300, 300);
    click("ROICUTBTN");
    // The region spans columns and rows 100 to 400, so the cut goes through the middle of the
    // slab. Without this check a "Restore" that did nothing could pass.
    QCOMPARE(sample(250, 250, 250), kAir);
    PaintRecorder paints(&program->window->picture());
    click("VOLRSTRBTN");
    QCOMPARE(sample(250, 250, 250), kBone);
    // At least two, because the window system may ask for more paints. Only the first and the last
    // are compared, with the preview and the final picture.
    QVERIFY(paints.paints.size() >= 2);
    QCOMPARE(firstDifference(paints.paints.front().surface, directPreview()), QString());
    QCOMPARE(firstDifference(shown(), frontPicture), QString());
    QVERIFY(paints.paints.back().busy);
  }

  void regionCutsAddUp() {
    setRegion(110, 300, 40, 40);  // x 110..150, z 172..212
    click("ROICUTBTN");
    setRegion(350, 300, 40, 40);  // x 350..390
    click("ROICUTBTN");
    // The first cut must outlive the second one. The other two points lie outside both regions,
    // one beside them in x and one above the first in z.
    QCOMPARE(sample(120, 250, 190), kAir);
    QCOMPARE(sample(370, 250, 190), kAir);
    QCOMPARE(sample(250, 250, 190), kBone);
    QCOMPARE(sample(120, 250, 250), kBone);
    // A depth cut starts from the backup: both region cuts are gone again.
    program->control<QScrollBar>("VS1")->setValue(-256);
    // The bar at -256 lies in front of the slab, so what returns here comes from the backup and
    // the depth cut itself takes nothing from these points.
    QCOMPARE(sample(120, 250, 190), kBone);
    QCOMPARE(sample(370, 250, 190), kBone);
  }

  void depthCutStartsFromTheStateAtToMemory() {
    setRegion(110, 300, 40, 40);
    click("ROICUTBTN");
    // Makes the first cut part of the backup. The second cut comes after it and so exists only in
    // the working volume.
    click("CUTTOORGBTN");
    QCOMPARE(program->window->windowTitle(), QStringLiteral("vol --> vol.org  done!"));
    setRegion(350, 300, 40, 40);
    click("ROICUTBTN");
    QCOMPARE(sample(370, 250, 190), kAir);
    // The previous test left the bar at -256, and a scroll bar reports only a changed value;
    // setting -256 again would start no cut.
    program->control<QScrollBar>("VS1")->setValue(-255);
    QCOMPARE(sample(120, 250, 190), kAir);  // kept by "to mem"
    QCOMPARE(sample(370, 250, 190), kBone);
    // "Restore" reads the file again: every cut is gone.
    click("VOLRSTRBTN");
    // The backup is checked as well, since a "Restore" that refilled only the working volume would
    // let the saved cut return with the next depth cut.
    QCOMPARE(volumes().backupVolume->at(120, 250, 190), kBone);
    QCOMPARE(sample(120, 250, 190), kBone);
  }

  void gaugePressCutsAtItsDepth() {
    auto* gauge = program->control<QWidget>("VH1");
    auto* marker = program->control<QWidget>("LN1");
    // Depth 0 is the middle of the gauge, and the cut takes away the low-y side there.
    const int middle = gauge->height() / 2;  // depth 0
    pressGauge(QPoint(gauge->width() / 2, middle));
    QCOMPARE(marker->y(), middle);
    QCOMPARE(sample(250, 252, 250), kAir);
    // The cut has a soft edge: y = 252 is air at -1000, y = 253 lies one above it, and by y = 259
    // the bone is whole again at 1000.
    QCOMPARE(sample(250, 253, 250), int16_t{-999});
    QCOMPARE(sample(250, 259, 250), kBone);
    // On the border nothing happens: the line stays and the volume is not restored.
    volumes().workingVolume->at(250, 280, 250) = 77;
    // The 77 planted above is neither bone nor air. A depth cut would first bring back 1000 from
    // the backup, so finding 77 afterwards proves that the presses at x = 0 and y = 0 did nothing.
    pressGauge(QPoint(0, 10));
    pressGauge(QPoint(gauge->width() / 2, 0));
    QCOMPARE(marker->y(), middle);
    QCOMPARE(sample(250, 280, 250), int16_t{77});
    // One pixel inside the border is already a valid press, and the 77 gives way to bone.
    pressGauge(QPoint(gauge->width() / 2, 1));
    QCOMPARE(marker->y(), 1);
    QCOMPARE(sample(250, 280, 250), kBone);  // restored before the (shallow) cut
  }

  // Two points tell the directions apart. A middle cut along y removes (300, 220, 250), whose y is
  // low, and keeps (200, 280, 250); a cut along x removes the second, whose x is low, and keeps
  // the first.
  void fixKeepsEachInputsDirection() {
    auto* fix = program->control<QCheckBox>("ANGFIXCK");
    auto* bar = program->control<QScrollBar>("VS1");
    auto* gauge = program->control<QWidget>("VH1");
    QVERIFY(!fix->isChecked());
    click("FRONTBTN");
    // With the box unticked an input cuts along the current view, so the bar takes its direction
    // at spin 0 and the gauge takes its own at spin 90.
    bar->setValue(0);  // the bar cuts along y
    program->dialogs.inputAnswers = {std::string("90"), std::string("0"), std::string("0")};
    click("ANGSPCFYBTN");
    pressGauge(QPoint(gauge->width() / 2, gauge->height() / 2));  // the gauge along x
    QCOMPARE(sample(300, 220, 250), kBone);
    QCOMPARE(sample(200, 280, 250), kAir);
    // From here on both inputs keep the direction of their last cut, although the view turns to 45
    // degrees.
    fix->setChecked(true);
    program->dialogs.inputAnswers = {std::string("45"), std::string("0"), std::string("0")};
    click("ANGSPCFYBTN");
    // The value must differ from the 0 set before, or the bar would send no signal and no cut
    // would run.
    bar->setValue(1);
    QCOMPARE(sample(300, 220, 250), kAir);  // along y, as captured
    QCOMPARE(sample(200, 280, 250), kBone);
    pressGauge(QPoint(gauge->width() / 2, gauge->height() / 2 + 1));
    QCOMPARE(sample(300, 220, 250), kBone);  // along x, as captured
    QCOMPARE(sample(200, 280, 250), kAir);
    // Unticks the box, removes the cuts and returns to the front view, which the drag tests start
    // from.
    fix->setChecked(false);
    click("VOLRSTRBTN");
    click("FRONTBTN");
  }

  void rotationDragRendersTheFinalPictureOnRelease() {
    // The region lies at 240 to 290, so the press at (100, 100) starts outside it.
    setRegion(240, 240, 50, 50);
    PaintRecorder paints(&program->window->picture());
    QTest::mousePress(picture(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseMove(picture(), QPoint(120, 110));
    // Half a degree per pixel: 20 pixels across give a spin of 10 and 10 pixels down a tilt of 5.
    QCOMPARE(volumes().viewAngles.spin, 10.0f);
    QCOMPARE(volumes().viewAngles.tilt, 5.0f);
    QVERIFY(!paints.paints.empty());
    QVERIFY(!paints.paints.back().busy);
    // A move while a render runs is dropped.
    volumes().renderBusy = 1;
    // The dropped move must not count as the last position either. The next move, to (140, 130),
    // is 40 and 30 pixels from the press and gives 20 and 15 degrees.
    QTest::mouseMove(picture(), QPoint(300, 300));
    volumes().renderBusy = 0;
    QCOMPARE(volumes().viewAngles.spin, 10.0f);
    QTest::mouseMove(picture(), QPoint(140, 130));
    QCOMPARE(volumes().viewAngles.spin, 20.0f);
    QCOMPARE(volumes().viewAngles.tilt, 15.0f);
    QTest::mouseRelease(picture(), Qt::LeftButton, Qt::NoModifier, QPoint(140, 130));
    // Pictures during the drag come without the wait cursor. The release renders once more, and
    // that picture must equal the full basic render at the final angles.
    QCOMPARE(firstDifference(shown(), directBasic(DirectRender{20.0f, 15.0f, 0.0f})), QString());
    QVERIFY(paints.paints.back().busy);
    QCOMPARE(volumes().renderBusy, int16_t{0});
    click("FRONTBTN");
  }

  // Across changes the width and down moves the centre, by 1 for each 5 pixels. From 150 wide
  // about -225, a move of (10, 25) gives 152 about -220, which is -296 to -144.
  void rightDragMovesTheThresholds() {
    auto* ct1 = program->control<QLineEdit>("SIKI1TX");
    auto* ct2 = program->control<QLineEdit>("SIKI2TX");
    ct1->setText(QStringLiteral("-300"));
    ct2->setText(QStringLiteral("-150"));  // 150 wide about -225
    QTest::mousePress(picture(), Qt::RightButton, Qt::NoModifier, QPoint(500, 200));
    QTest::mouseMove(picture(), QPoint(510, 225));  // 2 wider, centre 5 up the scale
    QCOMPARE(ct1->text(), QStringLiteral("-296"));
    QCOMPARE(ct2->text(), QStringLiteral("-144"));
    QTest::mouseMove(picture(), QPoint(0, 225));  // would be 50 wide: held at 100
    // The pointer is now 500 pixels left of the press, which would make 150 - 100 = 50. The width
    // is held at 100 about the same centre -220, so the limits are -270 and -170.
    QCOMPARE(ct1->text(), QStringLiteral("-270"));
    QCOMPARE(ct2->text(), QStringLiteral("-170"));
    QTest::mouseRelease(picture(), Qt::RightButton, Qt::NoModifier, QPoint(0, 225));
    DirectRender narrow;
    narrow.ct1 = -270;
    narrow.ct2 = -170;
    QCOMPARE(firstDifference(shown(), directBasic(narrow)), QString());
    // Puts back the thresholds of kParameterTexts, which the DirectRender defaults rely on.
    ct1->setText(QStringLiteral("-950"));
    ct2->setText(QStringLiteral("400"));
  }

  // Runs last because it leaves the volume view. The volume itself stays loaded, so only the
  // display mode decides what a drag means.
  void showingASliceReturnsToTheSliceView() {
    program->addSlice("A0001.raw", std::vector<int16_t>(512 * 512, 40));
    program->addSlice("A0002.raw", std::vector<int16_t>(512 * 512, 40));
    auto* scroll = program->control<QScrollBar>("HS1");
    // The range has to come first: a scroll bar clamps its value to the range. Moving to 1 then
    // shows the second slice.
    scroll->setRange(0, 1);
    scroll->setValue(1);
    QCOMPARE(program->state().displayMode, int16_t{0});
    QVERIFY(!firstDifference(shown(), frontPicture).isEmpty());
    // A drag over the slice is the window drag again, not a rotation.
    const float spin = volumes().viewAngles.spin;
    QTest::mousePress(picture(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseMove(picture(), QPoint(150, 100));
    QTest::mouseRelease(picture(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 100));
    // The same kind of drag changed the spin in the volume view; here it must leave it exactly as
    // it was.
    QCOMPARE(volumes().viewAngles.spin, spin);
  }
};

QTEST_MAIN(VolumeRenderTest)
#include "volume_render_test.moc"
