// The argument lists the three render procedures hand to the library, as recorded by a
// stand-in library, and the order of renders, shows and clipboard.

#include <gtest/gtest.h>

#include <cmath>

#include "frame/program_state.h"
#include "recording_lumra_calls.h"
#include "volume/render_arguments.h"
#include "volume/render_dispatch.h"

using kestrave::testing::callNames;
using kestrave::testing::RecordedCall;
namespace volume = kestrave::volume;

namespace {

// Kept in double precision, so the expected values are finer than the float arguments under test;
// hence the tolerance of 1e-6 in the angle and light checks.
constexpr double kDegree = 3.14159265358979323846 / 180.0;

// The loaded volume seen at angles 30, -20, 10 with a pan.
struct RenderFixture : ::testing::Test, kestrave::testing::LoadedVolumeSetup {
  // The test framework builds a new fixture for each test, so each one starts with an empty log.
  // The three angles differ in size and sign, which makes a swapped or negated argument show up.
  RenderFixture() {
    volumes.viewAngles = {30.0f, -20.0f, 10.0f};
    volumes.renderPan = {3.0f, -4.5f};
  }

  // Goes through the whole log instead of stopping at the first match, so that a second call of
  // the same name is reported. The result refers into the log, so take it after the last render of
  // a test: a further entry may move the storage. EXPECT is used because ASSERT cannot be used in
  // a function that returns a value.
  const RecordedCall& only(const std::string& name) {
    const RecordedCall* found = nullptr;
    for (const RecordedCall& call : log) {
      if (call.name == name) {
        EXPECT_EQ(found, nullptr) << name << " called twice";
        found = &call;
      }
    }
    EXPECT_NE(found, nullptr) << name << " not called";
    return *found;
  }

  // The fixture sets degrees and the library receives radians, so 30 must arrive as about 0.5236.
  // Indices 2 to 4 fit the shaded render calls, where low and high take the first two places.
  void expectAngles(const RecordedCall& call) {
    EXPECT_NEAR(call.floats[2], 30.0 * kDegree, 1e-6);
    EXPECT_NEAR(call.floats[3], -20.0 * kDegree, 1e-6);
    EXPECT_NEAR(call.floats[4], 10.0 * kDegree, 1e-6);
  }

  // Main light, zoom and pan; every other entry 0 unless the extra lights are expected.
  void expectView(const RecordedCall& call, float inverseZoom, bool extraLights) {
    // The main light is passed as tangents of the two light angles, here the panel defaults of 5
    // and -10 degrees. A test that types other angles has to check these two entries itself.
    EXPECT_NEAR(call.view[0], std::tan(5.0 * kDegree), 1e-6);
    EXPECT_NEAR(call.view[1], std::tan(-10.0 * kDegree), 1e-6);
    // Zoom is stored as its reciprocal, so a zoom of 2 is expected as 0.5. This and the pan
    // entries are compared exactly because the pan is handed over without any conversion.
    EXPECT_EQ(call.view[100], inverseZoom);
    EXPECT_EQ(call.view[101], 3.0f);
    EXPECT_EQ(call.view[102], -4.5f);
    // Checks that the rest of the array is zero, so a value written to a wrong index fails here.
    // With the extra lights, entries 2 to 9 are left to the caller: four lights with two tangents
    // each.
    for (size_t i = 2; i < call.view.size(); ++i) {
      if (i == 100 || i == 101 || i == 102) continue;
      if (extraLights && i <= 9) continue;
      EXPECT_EQ(call.view[i], 0.0f) << "view entry " << i;
    }
  }
};

TEST_F(RenderFixture, BasicRenderPassesHalfTheAmbientShareIntoTheRenderPicture) {
  panel.magnification = "2";
  dispatcher.VRDISP(2);
  EXPECT_EQ(callNames(log),
            (std::vector<std::string>{"clear clipboard", "vr3dz1ms", "show", "copy to clipboard"}));
  const RecordedCall& call = only("vr3dz1ms");
  // Comparing addresses proves that the dispatcher passes its own buffers and not copies. Index 3,
  // the view array, is left out here; its content is checked through the recorded copy.
  EXPECT_EQ(call.pointers[0], volumes.renderBuffer.data());
  EXPECT_EQ(call.pointers[1], volumes.workingVolume->data());
  EXPECT_EQ(call.pointers[2], volumes.colourTable.data());
  EXPECT_EQ(call.pointers[4], volumes.materialParams.data());
  EXPECT_EQ(call.integers, (std::vector<int32_t>{512, 512, 512, 512, 512, 8}));
  EXPECT_EQ(call.floats[0], -950.0f);
  EXPECT_EQ(call.floats[1], 400.0f);
  expectAngles(call);
  // Exact comparison works because halving a float changes its exponent alone, so 0.7f / 2 is the
  // same float as 0.35f.
  EXPECT_EQ(call.floats[5], 0.35f);  // rs / 2
  EXPECT_EQ(call.material, (std::array<float, 3>{60.0f, 0.9f, 0.3f}));
  expectView(call, 0.5f, false);
}

TEST_F(RenderFixture, PreviewRendersAQuarterAndMagnifiesWithoutTheClipboard) {
  dispatcher.VRDISP(0);
  EXPECT_EQ(callNames(log), (std::vector<std::string>{"vr3dz1ms", "ucharcubicmag", "show"}));
  // The fixed indices rely on the name check above: the render comes first and the magnification
  // second.
  const RecordedCall& render = log[0];
  const RecordedCall& magnify = log[1];
  // The small picture must go to a buffer of its own, since the magnification reads it while
  // filling the render picture.
  EXPECT_NE(render.pointers[0], volumes.renderBuffer.data());
  EXPECT_EQ(render.integers, (std::vector<int32_t>{512, 512, 512, 256, 256, 8}));
  EXPECT_EQ(render.floats[5], 0.35f);
  expectView(render, 1.0f, false);
  EXPECT_EQ(magnify.pointers[0], volumes.renderBuffer.data());
  // Ties the two calls together: the source of the magnification is the very buffer that the
  // render was given.
  EXPECT_EQ(magnify.pointers[1], render.pointers[0]);
  EXPECT_EQ(magnify.integers, (std::vector<int32_t>{512, 512, 256, 256}));
}

TEST_F(RenderFixture, PhotoRealPairGetsTheWholeAmbientShareAndFourExtraLights) {
  panel.photoRealOn = true;
  panel.texts[volume::kAngX] = "10";
  panel.texts[volume::kAngY] = "5";
  // A typed 5 is limited to 3, which gives the 1/3 expected in entry 100 below.
  panel.magnification = "5";
  dispatcher.VRDISP(1);
  // Preview first, then the pair with nothing in between, then the final picture.
  EXPECT_EQ(callNames(log), (std::vector<std::string>{"vr3dz1ms", "ucharcubicmag", "show", "clear clipboard",
                                                      "vr3dsdms", "vr3dzxms", "show", "copy to clipboard"}));
  const RecordedCall& lightMap = only("vr3dsdms");
  const RecordedCall& render = only("vr3dzxms");
  EXPECT_EQ(lightMap.pointers[0], volumes.renderBuffer.data());
  EXPECT_EQ(lightMap.pointers[1], volumes.workingVolume->data());
  EXPECT_EQ(lightMap.integers, (std::vector<int32_t>{512, 512, 512, 512, 512, 200, 8}));
  EXPECT_EQ(render.integers, (std::vector<int32_t>{512, 512, 512, 512, 512, 200, 8}));
  EXPECT_EQ(render.pointers[2], volumes.colourTable.data());
  EXPECT_EQ(render.floats[5], 0.7f);  // rs itself
  // Both calls of the pair must see the same thresholds, angles, zoom and lights, so one loop
  // checks them alike. The ambient value is tested apart, above, because vr3dsdms has no sixth
  // float.
  for (const RecordedCall* call : {&lightMap, &render}) {
    EXPECT_EQ(call->floats[0], -950.0f);
    EXPECT_EQ(call->floats[1], 400.0f);
    expectAngles(*call);
    EXPECT_EQ(call->view[100], 1.0f / 3.0f);
    EXPECT_EQ(call->renderBusy, 1);
    // angx 10, angxw 30: -5, 25, -5, 25; angy 5, angyw 30: -10, -10, 20, 20.
    const double horizontal[4] = {-5, 25, -5, 25};
    const double vertical[4] = {-10, -10, 20, 20};
    EXPECT_NEAR(call->view[0], std::tan(10 * kDegree), 1e-6);
    EXPECT_NEAR(call->view[1], std::tan(5 * kDegree), 1e-6);
    for (int j = 1; j <= 4; ++j) {
      EXPECT_NEAR(call->view[2 * j], std::tan(horizontal[j - 1] * kDegree), 1e-6) << "light " << j;
      EXPECT_NEAR(call->view[2 * j + 1], std::tan(vertical[j - 1] * kDegree), 1e-6) << "light " << j;
    }
  }
  // The preview keeps the extra-light entries empty.
  EXPECT_EQ(log[0].view[2], 0.0f);
  EXPECT_EQ(volumes.renderBusy, 0);
}

TEST_F(RenderFixture, EveryRenderReReadsTheParameterTexts) {
  dispatcher.VRDISP(2);
  panel.texts[volume::kCt1] = "3000";
  panel.texts[volume::kCt2] = "0";
  panel.texts[volume::kAmbient] = "abc";
  dispatcher.VRDISP(2);
  // A render in mode 2 logs four entries, so the second one starts at index 4 with the clipboard
  // event and has its library call at index 5. The name check below stops the test if that count
  // changes.
  const RecordedCall& second = log[5];
  ASSERT_EQ(second.name, "vr3dz1ms");
  EXPECT_EQ(second.floats[0], 3000.0f);
  // The typed 0 is raised to ten above the lower threshold, 3000 + 10.
  EXPECT_EQ(second.floats[1], 3010.0f);
  EXPECT_EQ(second.floats[5], 0.0f);
}

TEST_F(RenderFixture, NothingIsRenderedWithoutAVolumeOrForOtherModes) {
  // The volume is loaded here, so the mode alone must stop the work. An empty log also means that
  // the clipboard was not cleared.
  for (int mode : {3, -1, 9999}) dispatcher.VRDISP(mode);
  EXPECT_TRUE(log.empty());
  volumes.volumeLoaded = 0;
  panel.photoRealOn = true;
  // Now the modes are valid and the missing volume is the one reason to do nothing.
  for (int mode : {0, 1, 2}) dispatcher.VRDISP(mode);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(volumes.renderBusy, 0);
}

TEST(RenderArguments, ZoomIsTheTypedNumberLimitedToOneToThree) {
  // The number at the start of the text counts and the rest is ignored, so " 2.5x" gives 1 / 2.5 =
  // 0.4. Text without a number reads as 0 and is raised to 1, as are 0.5 and -2; 5 is lowered to
  // 3.
  const std::pair<const char*, float> cases[] = {{"2", 0.5f},   {"5", 1.0f / 3.0f}, {"3", 1.0f / 3.0f},
                                                 {"0.5", 1.0f}, {"abc", 1.0f},      {"", 1.0f},
                                                 {"1.0", 1.0f}, {" 2.5x", 0.4f},    {"-2", 1.0f}};
  for (const auto& [text, inverse] : cases) {
    volume::ViewParams view{};
    volume::setZoomAndPan(view, text, {0.0f, 0.0f});
    EXPECT_EQ(view[100], inverse) << '"' << text << '"';
  }
}

TEST(RenderArguments, RenderPictureHeaderIsABottomUp32BitBitmapHeader) {
  const std::array<uint8_t, 40> header = volume::BIH3SET(512, 512);
  // All 40 bytes are compared, so fields that should stay zero are checked as well.
  const std::array<uint8_t, 40> expected = {40, 0, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0,
                                            0,  0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0};
  EXPECT_EQ(header, expected);
}

}  // namespace
