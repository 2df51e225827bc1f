// The cuts as the library sees them: the view-plane rectangle, the gauge depth, which
// angles each depth input cuts along, and the restore before every depth cut.

#include "volume/cutting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "frame/program_state.h"
#include "recording_lumra_calls.h"

using kestrave::testing::callNames;
using kestrave::testing::RecordedCall;
namespace volume = kestrave::volume;

namespace {

// View angles are held in degrees but reach the library in radians. The product is compared with a
// tolerance because the recorded values are single precision.
constexpr double kDegree = 3.14159265358979323846 / 180.0;

TEST(CutRectangle, RegionIsMeasuredFromThePictureCentreWithVUpwards) {
  struct Case {
    kestrave::frame::RoiRect region;
    volume::ViewPlaneRectangle expected;
  };
  // The region is left, top, width, height. For {240, 240, 50, 50}, u runs from 240 - 256 = -16 to
  // 290 - 256 = 34, and v from 256 - 290 = -34 to 256 - 240 = 16: the bottom edge gives vMin
  // because v points up.
  const Case cases[] = {
      {{240, 240, 50, 50}, {-16, -34, 34, 16}},
      {{10, 20, 30, 40}, {-246, 196, -216, 236}},
      {{0, 0, 511, 511}, {-256, -255, 255, 256}},
  };
  for (const Case& c : cases) {
    const volume::ViewPlaneRectangle r = volume::cutRectangle(c.region);
    EXPECT_EQ(r.uMin, c.expected.uMin) << c.region.x0;
    EXPECT_EQ(r.vMin, c.expected.vMin) << c.region.x0;
    EXPECT_EQ(r.uMax, c.expected.uMax) << c.region.x0;
    EXPECT_EQ(r.vMax, c.expected.vMax) << c.region.x0;
  }
}

TEST(GaugeDepth, TopIsMinus256BottomIsLimitedTo255AndTiesGoToEven) {
  const volume::GaugeRectangle gauge{50, 100, 16, 80};
  const std::pair<float, int> onGauge[] = {{100, -256}, {140, 0}, {180, 255}, {179, 250}, {60, -256}, {400, 255}};
  for (const auto& [line, depth] : onGauge) EXPECT_EQ(volume::gaugeDepth(line, gauge), depth) << "line " << line;
  // 1024 high: each unit is half a depth step, so odd lines fall on halves.
  const volume::GaugeRectangle fine{0, 0, 16, 1024};
  const std::pair<float, int> ties[] = {{1, -256}, {3, -254}, {5, -254}, {7, -252}, {511, 0}, {513, 0}, {515, 2}};
  for (const auto& [line, depth] : ties) EXPECT_EQ(volume::gaugeDepth(line, fine), depth) << "line " << line;
}

TEST(GaugeDepth, OnlyAPressStrictlyInsideCounts) {
  const volume::GaugeRectangle gauge{50, 100, 16, 80};
  EXPECT_TRUE(volume::insideGauge(gauge, 51, 101));
  EXPECT_TRUE(volume::insideGauge(gauge, 65.5f, 179.5f));
  // The first four points lie exactly on the left, right, top and bottom edges; the last is well
  // outside.
  for (auto [x, y] : {std::pair<float, float>{50, 140}, {66, 140}, {58, 100}, {58, 180}, {10, 140}}) {
    EXPECT_FALSE(volume::insideGauge(gauge, x, y)) << x << "," << y;
  }
}

// Base classes are constructed before members, so the volumes, program, library and dispatcher
// handed to cutting already exist at that point.
struct CutFixture : ::testing::Test, kestrave::testing::LoadedVolumeSetup {
  CutFixture() : cutting(volumes, program, lumra, dispatcher) {}

  // Keeps the calls whose name begins with "cut", in call order. That covers region cuts, depth
  // cuts and the plain restore, but no renders.
  std::vector<RecordedCall> cuts() const {
    std::vector<RecordedCall> found;
    for (const RecordedCall& call : log) {
      if (call.name.rfind("cut", 0) == 0) found.push_back(call);
    }
    return found;
  }

  volume::Cutting cutting;
};

TEST_F(CutFixture, RegionCutUsesTheCurrentViewThenShowsPreviewAndFinal) {
  volumes.viewAngles = {90.0f, 0.0f, -45.0f};
  ASSERT_TRUE(cutting.cutRegion({240, 240, 50, 50}));
  // One cut leads to two renders: a preview that is enlarged before it is shown, then the final
  // picture, which also replaces the clipboard content.
  EXPECT_EQ(callNames(log), (std::vector<std::string>{"cutroi", "vr3dz1ms", "ucharcubicmag", "show", "clear clipboard",
                                                      "vr3dz1ms", "show", "copy to clipboard"}));
  const RecordedCall& cut = log[0];
  EXPECT_EQ(cut.pointers[0], volumes.workingVolume->data());
  EXPECT_EQ(cut.integers, (std::vector<int32_t>{512, 512, 512}));
  // The floats are the three view angles followed by uMin, vMin, uMax and vMax.
  EXPECT_NEAR(cut.floats[0], 90 * kDegree, 1e-6);
  EXPECT_EQ(cut.floats[1], 0.0f);
  EXPECT_NEAR(cut.floats[2], -45 * kDegree, 1e-6);
  EXPECT_EQ((std::vector<float>(cut.floats.begin() + 3, cut.floats.end())), (std::vector<float>{-16, -34, 34, 16}));
}

TEST_F(CutFixture, DepthCutStartsFromTheBackupAndLimitsTheDepth) {
  volumes.viewAngles = {30.0f, 0.0f, 0.0f};
  // The second and third depths lie outside -256 .. 255 and must reach the library limited to that
  // range.
  for (int depth : {40, 300, -300}) ASSERT_TRUE(cutting.depthCut(volumes.sliderCutAngles, false, depth));
  const std::vector<RecordedCall> calls = cuts();
  ASSERT_EQ(calls.size(), 3u);
  const int expected[3] = {40, 255, -256};
  for (int i = 0; i < 3; ++i) {
    // The cut of the backup written to the working volume: the restore and the cut in one call.
    const RecordedCall& cut = calls[i];
    ASSERT_EQ(cut.name, "cut3dexecfrom");
    EXPECT_EQ(cut.pointers[0], volumes.workingVolume->data());  // destination first
    EXPECT_EQ(cut.pointers[1], volumes.backupVolume->data());
    EXPECT_EQ(cut.integers, (std::vector<int32_t>{512, 512, 512, expected[i]}));
    EXPECT_NEAR(cut.floats[0], 30 * kDegree, 1e-6);
  }
  // The flag has to be back at zero, otherwise every later depth cut would be refused.
  EXPECT_EQ(volumes.cutBusy, 0);
}

// A cut with fix off stores the current view in the angles passed to it, and a cut with fix on
// reuses what is stored there. The slider therefore stays at 10 degrees and the gauge at 20,
// although the view has moved on to 70.
TEST_F(CutFixture, FixKeepsEachInputsOwnDirection) {
  volumes.viewAngles = {10.0f, 0.0f, 0.0f};
  cutting.depthCut(volumes.sliderCutAngles, false, 0);
  volumes.viewAngles = {20.0f, 0.0f, 0.0f};
  cutting.depthCut(volumes.gaugeCutAngles, false, 0);
  volumes.viewAngles = {70.0f, 5.0f, 0.0f};
  log.clear();
  cutting.depthCut(volumes.sliderCutAngles, true, 0);
  cutting.depthCut(volumes.gaugeCutAngles, true, 0);
  const std::vector<RecordedCall> fixed = cuts();
  ASSERT_EQ(fixed.size(), 2u);
  EXPECT_NEAR(fixed[0].floats[0], 10 * kDegree, 1e-6);
  EXPECT_NEAR(fixed[1].floats[0], 20 * kDegree, 1e-6);
  EXPECT_EQ(fixed[1].floats[1], 0.0f);
  // Fix off again: the view of the moment.
  log.clear();
  cutting.depthCut(volumes.gaugeCutAngles, false, 0);
  EXPECT_NEAR(cuts()[0].floats[0], 70 * kDegree, 1e-6);
  EXPECT_NEAR(cuts()[0].floats[1], 5 * kDegree, 1e-6);
}

TEST_F(CutFixture, ADepthCutArrivingDuringTheReRenderIsIgnored) {
  int nestedAnswers = 0;
  // Stands for input that arrives while a picture is being shown. The nested call must return
  // false and reach no library cut; accepting it would render, show and so call this again.
  panel.onShow = [&] {
    if (!cutting.depthCut(volumes.gaugeCutAngles, false, 100)) ++nestedAnswers;
  };
  ASSERT_TRUE(cutting.depthCut(volumes.sliderCutAngles, false, 10));
  EXPECT_EQ(nestedAnswers, 2);  // once in the preview, once in the final show
  EXPECT_EQ(cuts().size(), 1u);
  EXPECT_EQ(volumes.cutBusy, 0);
}

TEST_F(CutFixture, NothingIsCutWithoutAVolume) {
  volumes.volumeLoaded = 0;
  EXPECT_FALSE(cutting.cutRegion({240, 240, 50, 50}));
  EXPECT_FALSE(cutting.depthCut(volumes.sliderCutAngles, false, 0));
  // An empty log shows that nothing was rendered either.
  EXPECT_TRUE(log.empty());
}

TEST_F(CutFixture, ToMemoryCopiesTheWorkingVolumeIntoTheBackupWhenBothExist) {
  ASSERT_TRUE(cutting.toMemory());
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].name, "cut3drestore");
  // The destination comes first, as in the depth cut, so the copy runs from the working volume to
  // the backup.
  EXPECT_EQ(log[0].pointers[0], volumes.backupVolume->data());
  EXPECT_EQ(log[0].pointers[1], volumes.workingVolume->data());
  volumes.workingVolume.reset();
  EXPECT_FALSE(cutting.toMemory());
  // The refused copy made no library call.
  EXPECT_EQ(log.size(), 1u);
}

}  // namespace

// The library keeps what it builds from the volume while the stated generation stays: every render states the
// working volume's present one, and every cut, restore and copy renews the generation of the volume it writes.
TEST_F(CutFixture, EachRenderStatesThePresentGenerationAndEveryWriteRenewsIt) {
  // Looks up the generation stated directly before each render from fromCall on and compares it
  // with the working volume's generation at the time of checking. It must therefore run after the
  // cut under test and before the next write.
  const auto expectStatedBeforeEachRender = [&](size_t fromCall) {
    const uint64_t present = volumes.workingVolume->generation();
    for (size_t i = fromCall; i < log.size(); ++i) {
      if (log[i].name != "vr3dz1ms" && log[i].name != "vr3dsdms" && log[i].name != "vr3dprojms") continue;
      const auto stated = std::find_if(lumra.generations.begin(), lumra.generations.end(),
                                       [&](const kestrave::testing::StatedGeneration& g) { return g.beforeCall == i; });
      ASSERT_NE(stated, lumra.generations.end()) << log[i].name << " at " << i;
      EXPECT_EQ(stated->volume, volumes.workingVolume->data());
      EXPECT_EQ(stated->sizes, (std::array<int32_t, 3>{512, 512, 512}));
      EXPECT_EQ(stated->generation, present);
    }
  };
  dispatcher.VRDISP(1);
  expectStatedBeforeEachRender(0);
  // Holds every generation met so far, for both volumes, so a renewed one may not repeat an older
  // value of either.
  std::vector<uint64_t> seen = {volumes.workingVolume->generation(), volumes.backupVolume->generation()};
  const auto expectRenewed = [&](uint64_t generation, const char* after) {
    EXPECT_EQ(std::find(seen.begin(), seen.end(), generation), seen.end()) << after;
    seen.push_back(generation);
  };

  // Earlier renders stated an older generation, so only calls logged from here on are compared
  // with the new one.
  size_t from = log.size();
  ASSERT_TRUE(cutting.cutRegion({240, 240, 50, 50}));
  expectRenewed(volumes.workingVolume->generation(), "region cut");
  expectStatedBeforeEachRender(from);

  from = log.size();
  ASSERT_TRUE(cutting.depthCut(volumes.sliderCutAngles, false, 20));
  expectRenewed(volumes.workingVolume->generation(), "depth cut");
  expectStatedBeforeEachRender(from);

  ASSERT_TRUE(cutting.toMemory());
  expectRenewed(volumes.backupVolume->generation(), "copy to the backup");
  // The last element is the backup's new generation; the one before it is the working volume's
  // from the depth cut, which a copy that only reads must leave in place.
  EXPECT_EQ(volumes.workingVolume->generation(), seen[seen.size() - 2]);  // read only
}
