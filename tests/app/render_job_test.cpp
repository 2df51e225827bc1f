// The options of "kestrave-cli render": what is accepted, what is refused with which
// message, and the parameter texts a job renders with.

#include <gtest/gtest.h>

#include <cstring>

#include "temp_folder.h"
#include "volume/render_job.h"

namespace volume = kestrave::volume;

namespace {

// Lets the tables below write arguments as plain literals while the parser gets the strings it
// takes.
std::vector<std::string> words(std::initializer_list<const char*> list) {
  return std::vector<std::string>(list.begin(), list.end());
}

TEST(RenderJobOptions, AcceptsEveryOption) {
  volume::RenderJob job;
  std::string error;
  ASSERT_TRUE(volume::parseRenderJob(
      words({"v.dat", "-o", "p.png", "--spin", "30", "--tilt", "-20.5", "--rot", "5", "--set", "3", "--ct1", "150",
             "--rs", "0.5", "--zoom", "2", "--pan", "4,-6", "--photoreal", "--cut-depth", "-20", "--size", "256"}),
      job, &error))
      << error;
  EXPECT_EQ(job.volumePath, "v.dat");
  EXPECT_EQ(job.picturePath, "p.png");
  EXPECT_EQ(job.angles.spin, 30.0f);
  EXPECT_EQ(job.angles.tilt, -20.5f);
  EXPECT_EQ(job.angles.rotation, 5.0f);
  EXPECT_EQ(job.parameterSet, 3);
  EXPECT_EQ(job.values[volume::kCt1], 150.0f);
  EXPECT_EQ(job.values[volume::kAmbient], 0.5f);
  // A value that was not typed stays empty instead of becoming 0, which lets jobParameterTexts
  // tell "not given" from a real 0 and keep the number from the set.
  EXPECT_FALSE(job.values[volume::kCt2].has_value());
  EXPECT_EQ(job.zoom, 2.0f);
  EXPECT_EQ(job.pan, (std::array<float, 2>{4.0f, -6.0f}));
  EXPECT_TRUE(job.photoReal);
  EXPECT_EQ(job.cutDepth, -20);
  EXPECT_EQ(job.size, 256);
}

TEST(RenderJobOptions, RefusesWhatIsOutOfRangeOrMissing) {
  // Each message is a fragment that the error must contain, which is why some rows give just its
  // start. Unlike the panel texts, which are clamped and may carry trailing characters, options
  // are refused: "3.5" is not lowered to 3 and "2x" is not read as 2. The row with "--spin" last
  // covers an option with nothing after it.
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {words({"v.dat"}), "no picture file"},
      {words({"-o", "p.png"}), "no volume file"},
      {words({"v.dat", "-o", "p.png", "--size", "300"}), "--size must be 256 or 512"},
      {words({"v.dat", "-o", "p.png", "--zoom", "3.5"}), "--zoom must be a number from 1 to 3"},
      {words({"v.dat", "-o", "p.png", "--zoom", "2x"}), "--zoom must be"},
      {words({"v.dat", "-o", "p.png", "--set", "11"}), "--set must be a set number from 1 to 10"},
      {words({"v.dat", "-o", "p.png", "--set", "2.5"}), "--set must be"},
      {words({"v.dat", "-o", "p.png", "--cut-depth", "256"}), "--cut-depth must be a number from -256 to 255"},
      {words({"v.dat", "-o", "p.png", "--ct2", "4000"}), "--ct2 must be a number from -500 to 3000"},
      {words({"v.dat", "-o", "p.png", "--spec1", "0.1"}), "--spec1 must be a number from 0.2 to 1"},
      {words({"v.dat", "-o", "p.png", "--pan", "4"}), "--pan must be X,Y"},
      {words({"v.dat", "-o", "p.png", "--spin"}), "--spin needs a value"},
      {words({"v.dat", "-o", "p.png", "--colour", "1"}), "unknown option --colour"},
      {words({"v.dat", "w.dat", "-o", "p.png"}), "only one volume file"},
  };
  for (const auto& [arguments, message] : cases) {
    // A fresh job and error text for each row keep one refusal from hiding the next.
    volume::RenderJob job;
    std::string error;
    EXPECT_FALSE(volume::parseRenderJob(arguments, job, &error)) << message;
    EXPECT_NE(error.find(message), std::string::npos) << "got: " << error;
  }
}

TEST(RenderJobOptions, ProjectionModesSlabWindowAndTurntable) {
  volume::RenderJob job;
  std::string error;
  ASSERT_TRUE(volume::parseRenderJob(words({"v.dat", "-o", "p.png", "--mode", "minip", "--slab-centre", "-12.5",
                                            "--slab-thickness", "30", "--window", "1500,-600", "--turntable", "36"}),
                                     job, &error))
      << error;
  // The word minip selects the minimum projection. The slab centre below keeps its fraction, while
  // the window pair is held as whole numbers, which is why "40,1.5" is refused further down.
  EXPECT_EQ(job.projection.mode, volume::PictureMode::kMinimum);
  EXPECT_EQ(job.projection.slabCentre, -12.5f);
  EXPECT_EQ(job.projection.slabThickness, 30.0f);
  EXPECT_EQ(job.projection.windowWidth, 1500);
  EXPECT_EQ(job.projection.windowCentre, -600);
  EXPECT_EQ(job.turntableFrames, 36);

  // Two kinds of refusal are mixed here: single values that are malformed or out of range, and
  // options that are valid alone but clash. A window needs a projection mode and shaded is what a
  // job has without --mode, while --photoreal is confined to shaded. Mode names are
  // case-sensitive, so "MIP" fails.
  const std::pair<std::vector<std::string>, const char*> refused[] = {
      {words({"v.dat", "-o", "p.png", "--mode", "MIP"}), "--mode must be shaded, mip, minip, average or section"},
      {words({"v.dat", "-o", "p.png", "--mode", "mip", "--window", "40,1.5"}), "--window must be W,C"},
      {words({"v.dat", "-o", "p.png", "--mode", "mip", "--slab-thickness", "2000"}),
       "--slab-thickness must be a number from 0 to 1024"},
      {words({"v.dat", "-o", "p.png", "--window", "400,40"}), "need a --mode other than shaded"},
      {words({"v.dat", "-o", "p.png", "--mode", "section", "--photoreal"}), "--photoreal applies to --mode shaded"},
      {words({"v.dat", "-o", "p.png", "--turntable", "3601"}), "--turntable must be a number from 1 to 3600"},
  };
  for (const auto& [arguments, message] : refused) {
    volume::RenderJob refusedJob;
    EXPECT_FALSE(volume::parseRenderJob(arguments, refusedJob, &error)) << message;
    // The error string is shared between rows, yet a text left from the previous row would not
    // pass, since no row's message is contained in the one before.
    EXPECT_NE(error.find(message), std::string::npos) << "got: " << error;
  }
}

TEST(RenderJobOptions, TurntableFramesAreNumberedBeforeTheExtension) {
  // Frame numbers get at least three digits: 7 of 36 becomes 007, and 1234 of 3600 uses four.
  EXPECT_EQ(volume::turntableFramePath("out/spin.png", 7, 36), "out/spin_007.png");
  EXPECT_EQ(volume::turntableFramePath("spin.png", 1234, 3600), "spin_1234.png");
  // A dot counts as the start of an extension only inside the file name and not at its beginning.
  // The dot in the folder "a.b" and the leading one of ".hidden" therefore leave the number at the
  // end of the path.
  EXPECT_EQ(volume::turntableFramePath("a.b/spin", 0, 2), "a.b/spin_000");
  EXPECT_EQ(volume::turntableFramePath("./.hidden", 3, 4), "./.hidden_003");
}

TEST(RenderJobParameters, SetFromTheFileThenTypedValuesOverIt) {
  kestrave::testing::TempFolder folder;
  // Set 2 at offset 64; the gap of set 1 is never read.
  std::vector<float> record = {12, -15, 30, 20, 0.25f, 50, 0.95f, 0.5f, 150, 400};
  std::string bytes(64, '\0');
  // The ten floats are written as raw bytes in the machine's own order, 40 bytes after the 64 of
  // padding, so the file ends at byte 104.
  bytes.append(reinterpret_cast<const char*>(record.data()), record.size() * sizeof(float));
  const std::string path = folder.write("PARAM.DAT", bytes);

  volume::RenderJob job;
  volume::ParameterTexts texts;
  std::string error;
  // Without a set number the result is the panel's default texts, although the file at this path
  // holds other values.
  ASSERT_TRUE(volume::jobParameterTexts(job, path, texts, &error));
  EXPECT_EQ(texts, (volume::ParameterTexts{"5", "-10", "30", "30", "0.7", "60", "0.9", "0.3", "-950", "400"}));

  // The set fills all ten texts first and the typed value then replaces one of them, so ct2
  // becomes 900 while ct1 keeps the 150 of the file.
  job.parameterSet = 2;
  job.values[volume::kCt2] = 900.0f;
  ASSERT_TRUE(volume::jobParameterTexts(job, path, texts, &error)) << error;
  // Going through LUMRAPARAM shows that the texts read back as the same floats. The numbers lie
  // within its limits, so a difference would come from the conversion to text and not from a
  // clamp.
  const volume::ClampedParameters p = volume::LUMRAPARAM(texts);
  EXPECT_EQ(p.angx, 12.0f);
  EXPECT_EQ(p.rs, 0.25f);
  EXPECT_EQ(p.material[1], 0.95f);
  EXPECT_EQ(p.ct1, 150.0f);
  EXPECT_EQ(p.ct2, 900.0f);

  job.parameterSet = 3;  // beyond the end of the file
  EXPECT_FALSE(volume::jobParameterTexts(job, path, texts, &error));
  EXPECT_NE(error.find("no set 3"), std::string::npos);
  // Zero is below the lower limits that LUMRAPARAM applies to the widths and the exponent, yet the
  // set is accepted here; such values are raised when the texts are clamped.
  job.parameterSet = 1;  // all zero bytes read as 0, a valid first value
  EXPECT_TRUE(volume::jobParameterTexts(job, path, texts, &error));
  std::string wrong = bytes;
  const float outside = 99.0f;
  // Overwrites the first value of set 2 alone. 99 is beyond the limit of 40 for that angle, so the
  // file is refused instead of being clamped as a typed text would be.
  std::memcpy(&wrong[64], &outside, sizeof outside);
  job.parameterSet = 2;
  EXPECT_FALSE(volume::jobParameterTexts(job, folder.write("WRONG.DAT", wrong), texts, &error));
  EXPECT_NE(error.find("wrong no."), std::string::npos);
}

}  // namespace
