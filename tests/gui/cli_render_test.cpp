// "kestrave-cli render" with the projection modes: each picture against the library and the window transfer
// called directly on the same volume, the frames of a turntable, and the refusals.

#include <QImage>
#include <QProcess>
#include <QtTest>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "frame/library_exports.h"
#include "temp_folder.h"
#include "volume/projection_render.h"
#include "volume/render_arguments.h"

namespace volume = kestrave::volume;
using kestrave::testing::programFolder;

namespace {

// Draws a synthetic volume of 512 samples a side through the command-line program, run as a
// separate process, and checks the PNGs and exit codes. The volume is built and written once
// before the first test and also stays in memory, so the expected picture is computed from the
// same samples the program reads from disk. The picture tests compare pixels, or frames with each
// other. The refusal tests look only at the exit code and whether an output file appeared.
constexpr int kSide = 512;

// Air with a bone slab, a softer block in front of it and a dark pocket behind it.
int16_t sample(int x, int y, int z) {
  // The three boxes share no y range (200 to 300, 120 to 160, 340 to 420), so the order of the
  // tests does not matter. The pocket's -3000 lies below the air's -1000, which gives a minimum
  // projection something to find.
  if (x >= 100 && x <= 400 && y >= 200 && y <= 300 && z >= 100 && z <= 400) return 1000;
  if (x >= 200 && x <= 300 && y >= 120 && y <= 160 && z >= 300 && z <= 360) return 600;
  if (x >= 150 && x <= 220 && y >= 340 && y <= 420 && z >= 150 && z <= 260) return -3000;
  return -1000;
}

// Returns -1 when the program does not start, runs longer than five minutes or crashes. The tests
// expect 0 or 1, so a crash cannot pass for a refusal.
int runCli(const QStringList& arguments) {
  QProcess cli;
  cli.start(QString::fromStdString(programFolder() + "kestrave-cli"), arguments);
  if (!cli.waitForFinished(300000)) return -1;
  return cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
}

}  // namespace

class CliRenderTest : public QObject {
  Q_OBJECT

  kestrave::testing::TempFolder folder;
  std::string volumePath;
  // Kept for the whole run because expectedPicture projects it again for each mode; 512 x 512 x
  // 512 samples of two bytes take 256 MiB.
  std::vector<int16_t> samples;

  // The picture the program shows for these settings: the library's values windowed by the slice transfer,
  // top row first as the PNG holds it.
  QImage expectedPicture(const volume::ProjectionSettings& settings, float spin, float tilt) {
    kestrave::frame::LumraLibrary lumra(programFolder());
    kestrave::frame::TessikLibrary tessik(programFolder());
    const float pi = 4.0f * std::atan(1.0f);
    volume::ViewParams view{};
    view[100] = 1.0f;
    std::vector<int16_t> values(size_t{kSide} * kSide);
    lumra.vr3dprojms(values.data(), samples.data(), kSide, kSide, kSide, kSide, kSide,
                     volume::lumraProjectionMode(settings.mode), settings.slabCentre, settings.slabThickness,
                     volume::toRadians(spin, pi), volume::toRadians(tilt, pi), 0.0f, view.data(), 8);
    std::vector<int16_t> slice(values.size());
    // Reverses the row order: the library's row 0 becomes row 511 of the slice handed to the
    // window transfer.
    for (int row = 0; row < kSide; ++row)
      std::copy_n(values.data() + size_t(kSide - 1 - row) * kSide, kSide, slice.data() + size_t(row) * kSide);
    std::vector<uint8_t> grey(values.size());
    tessik.ct2trn(slice.data(), grey.data(), settings.windowWidth, settings.windowCentre, 0);
    QImage picture(kSide, kSide, QImage::Format_Grayscale8);
    // Picture row 0 takes grey row 511. Rows are addressed through bytesPerLine because QImage may
    // pad them.
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) picture.bits()[y * picture.bytesPerLine() + x] = grey[size_t(kSide - 1 - y) * kSide + x];
    return picture;
  }

 private slots:
  // Qt Test calls this once, before the first test.
  void initTestCase() {
    samples.resize(size_t{kSide} * kSide * kSide);
    // x runs fastest, then y, then z: sample (1, 2, 3) lies at 1 + 512 * (2 + 512 * 3) = 787457.
    // The file is this array as it stands in memory, without a header.
    for (int z = 0; z < kSide; ++z)
      for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) samples[x + size_t{kSide} * (y + size_t{kSide} * z)] = sample(x, y, z);
    volumePath = folder.file("volume.dat");
    std::ofstream out(volumePath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size() * 2));
    QVERIFY(out.good());
  }

  // The mode appears twice: as the word given to the program and as the enum value for the
  // expected picture, so a word mapped to the wrong mode shows up as differing pixels. The column
  // types must match those in QFETCH.
  void eachModeEqualsTheLibrary_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("pictureMode");
    QTest::addColumn<float>("spin");
    QTest::addColumn<float>("tilt");
    QTest::addColumn<float>("centre");
    QTest::addColumn<float>("thickness");
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<int>("windowCentre");
    QTest::newRow("mip") << "mip" << int(volume::PictureMode::kMaximum) << 30.0f << 20.0f << 0.0f << 1024.0f << 2000
                         << 0;
    QTest::newRow("minip slab") << "minip" << int(volume::PictureMode::kMinimum) << 0.0f << 0.0f << -6.0f << 80.0f
                                << 4000 << -1000;
    QTest::newRow("average") << "average" << int(volume::PictureMode::kAverage) << -45.0f << 10.0f << 0.0f << 1024.0f
                             << 1000 << -500;
    // The thickness of 0 is only a filler: for a section the test neither passes it on nor uses it
    // in the expected settings.
    QTest::newRow("section") << "section" << int(volume::PictureMode::kSection) << 20.0f << -30.0f << -10.5f << 0.0f
                             << 2500 << 0;
  }

  void eachModeEqualsTheLibrary() {
    QFETCH(QString, mode);
    QFETCH(int, pictureMode);
    QFETCH(float, spin);
    QFETCH(float, tilt);
    QFETCH(float, centre);
    QFETCH(float, thickness);
    QFETCH(int, windowWidth);
    QFETCH(int, windowCentre);
    const QString output = QString::fromStdString(folder.file(mode.toStdString() + ".png"));
    QStringList arguments = {"render", QString::fromStdString(volumePath), "-o", output, "--mode", mode,
                             "--spin", QString::number(spin), "--tilt", QString::number(tilt), "--slab-centre",
                             QString::number(centre), "--window",
                             QString("%1,%2").arg(windowWidth).arg(windowCentre)};
    if (mode != "section") arguments << "--slab-thickness" << QString::number(thickness);
    QCOMPARE(runCli(arguments), 0);
    // A missing or unreadable PNG gives a null image of size 0 x 0, so the size check below fails
    // before a pixel is read.
    const QImage shown = QImage(output).convertToFormat(QImage::Format_Grayscale8);
    QCOMPARE(shown.size(), QSize(kSide, kSide));
    volume::ProjectionSettings settings;
    settings.mode = static_cast<volume::PictureMode>(pictureMode);
    settings.slabCentre = centre;
    settings.slabThickness = mode == "section" ? volume::kWholeVolumeSlab : thickness;
    settings.windowWidth = windowWidth;
    settings.windowCentre = windowCentre;
    const QImage expected = expectedPicture(settings, spin, tilt);
    // Marks each grey level seen; the sum below counts the different ones. Without it, two equally
    // blank pictures would pass.
    int levels[256] = {};
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const int got = shown.pixelColor(x, y).red(), want = qGray(expected.pixel(x, y));
        if (got != want) QFAIL(qPrintable(QString("pixel %1,%2: %3, expected %4").arg(x).arg(y).arg(got).arg(want)));
        levels[got] = 1;
      }
    int distinct = 0;
    for (const int level : levels) distinct += level;
    QVERIFY2(distinct >= 3, "the picture must show the objects");
  }

  // Four frames are a quarter turn apart and numbered 000 to 003. The name given with -o serves
  // only as a pattern, so spin.png itself must not appear.
  void turntableWritesNumberedFramesOfAFullSpin() {
    const std::string base = folder.file("spin.png");
    QCOMPARE(runCli({"render", QString::fromStdString(volumePath), "-o", QString::fromStdString(base), "--mode",
                     "section", "--size", "256", "--turntable", "4", "--window", "2500,0"}),
             0);
    QVERIFY(!std::filesystem::exists(base));
    std::vector<QImage> frames;
    for (int k = 0; k < 4; ++k) {
      const std::string path = folder.file("spin_00" + std::to_string(k) + ".png");
      QVERIFY2(std::filesystem::exists(path), path.c_str());
      frames.emplace_back(QString::fromStdString(path));
      QCOMPARE(frames.back().size(), QSize(256, 256));
    }
    QVERIFY(!std::filesystem::exists(folder.file("spin_004.png")));
    // A quarter turn apart, every frame shows the section from another side.
    QVERIFY(frames[0] != frames[1]);
    QVERIFY(frames[1] != frames[2]);
    // Half a turn mirrors the section left to right.
    const QImage mirrored = frames[2].mirrored(true, false);
    // Column 0 is left out. Of the 65280 pixels compared, fewer than 2048 may differ, on average
    // under 8 in a row of 255.
    int differing = 0;
    for (int y = 0; y < 256; ++y)
      for (int x = 1; x < 256; ++x) differing += frames[0].pixel(x, y) != mirrored.pixel(x, y);
    QVERIFY2(differing < 256 * 8, qPrintable(QString::number(differing)));
  }

  // Each row is added to an otherwise valid command line, so the listed options are the reason for
  // the refusal. Rows without --mode use the program's default picture.
  void refusalsExitWithOne_data() {
    QTest::addColumn<QStringList>("options");
    QTest::newRow("unknown mode") << QStringList{"--mode", "xray"};
    QTest::newRow("window width zero") << QStringList{"--mode", "mip", "--window", "0,40"};
    QTest::newRow("window not a pair") << QStringList{"--mode", "mip", "--window", "400"};
    QTest::newRow("negative thickness") << QStringList{"--mode", "average", "--slab-thickness", "-1"};
    QTest::newRow("centre out of range") << QStringList{"--mode", "section", "--slab-centre", "900"};
    QTest::newRow("slab on the shaded picture") << QStringList{"--slab-centre", "10"};
    QTest::newRow("photo real projection") << QStringList{"--mode", "mip", "--photoreal"};
    QTest::newRow("no frames") << QStringList{"--mode", "mip", "--turntable", "0"};
    QTest::newRow("fractional frames") << QStringList{"--turntable", "2.5"};
  }

  void refusalsExitWithOne() {
    QFETCH(QStringList, options);
    const std::string output = folder.file("refused.png");
    QCOMPARE(runCli(QStringList{"render", QString::fromStdString(volumePath), "-o", QString::fromStdString(output)} +
                    options),
             1);
    // All rows share this file name, so a file written by one row would fail the later ones as
    // well.
    QVERIFY(!std::filesystem::exists(output));
  }

  // Exit code 1 also shows that the program ended normally, since a crash would give -1.
  void missingVolumeExitsWithOne() {
    QCOMPARE(runCli({"render", QString::fromStdString(folder.file("none.dat")), "-o",
                     QString::fromStdString(folder.file("none.png")), "--mode", "mip"}),
             1);
  }
};

QTEST_MAIN(CliRenderTest)
#include "cli_render_test.moc"
