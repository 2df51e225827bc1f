// The interactive depth renderer: geometry, compositing, band split and agreement with the reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <vector>

#include "lumra.h"
#include "phantom/phantom.h"
#include "reference_renderer.h"
#include "render_fixtures.h"

namespace {

using lumra_test::Volume;

using lumra_test::kUntouched;

struct Settings : lumra_test::RenderSettings {
  int workers = 4;
};

std::vector<uint8_t> render(const Volume& volume, int width, int height, const Settings& s) {
  std::vector<uint8_t> picture(size_t(width) * height * 4, kUntouched);
  vr3dz1ms(picture.data(), volume.samples.data(), s.colours.data(), volume.nx, volume.ny, volume.nz, width, height,
           s.low, s.high, s.a1, s.a2, s.a3, s.view.data(), s.ambient, s.material.data(), s.workers);
  return picture;
}

std::vector<uint8_t> renderReference(const Volume& volume, int width, int height, const Settings& s) {
  std::vector<uint8_t> picture(size_t(width) * height * 4, kUntouched);
  reference::depthRender(picture.data(), volume.samples.data(), s.colours.data(), volume.nx, volume.ny, volume.nz,
                         width, height, s.low, s.high, s.a1, s.a2, s.a3, s.view.data(), s.ambient, s.material.data(),
                         s.workers);
  return picture;
}

Volume phantom(int size) {
  Volume volume(size, size, size, 0);
  volume.samples = kestrave::phantom::makeVolume(size, 3);
  return volume;
}

bool colourBytesAllZero(const std::vector<uint8_t>& picture) {
  for (size_t i = 0; i < picture.size(); i += 4)
    if (picture[i] || picture[i + 1] || picture[i + 2]) return false;
  return true;
}

void expectFourthBytesUntouched(const std::vector<uint8_t>& picture) {
  for (size_t i = 3; i < picture.size(); i += 4) ASSERT_EQ(picture[i], kUntouched) << "pixel " << i / 4;
}

struct ReferenceCase {
  const char* name;
  int size, width, height;
  float a1, a2, a3;
  float zoom, panH, panV;
  float slopeH, slopeV;
  float low, high;
  int workers;
};

void PrintTo(const ReferenceCase& c, std::ostream* os) {
  *os << c.name;
}

class DepthMatchesReference : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(DepthMatchesReference, ByteForByte) {
  const ReferenceCase& c = GetParam();
  const Volume volume = phantom(c.size);
  Settings s;
  s.a1 = c.a1;
  s.a2 = c.a2;
  s.a3 = c.a3;
  s.view = lumra_test::viewParams(c.slopeH, c.slopeV, c.zoom, c.panH, c.panV);
  s.low = c.low;
  s.high = c.high;
  s.workers = c.workers;
  const std::vector<uint8_t> fast = render(volume, c.width, c.height, s);
  const std::vector<uint8_t> slow = renderReference(volume, c.width, c.height, s);
  ASSERT_FALSE(colourBytesAllZero(slow)) << "the case must show something";
  for (size_t i = 0; i < fast.size(); ++i) ASSERT_EQ(fast[i], slow[i]) << "byte " << i << " pixel " << i / 4;
}

INSTANTIATE_TEST_SUITE_P(
    Views, DepthMatchesReference,
    ::testing::Values(
        ReferenceCase{"front", 40, 40, 40, 0, 0, 0, 1, 0, 0, 0.0875f, -0.268f, 150, 400, 8},
        ReferenceCase{"softTissue", 40, 33, 41, 0, 0, 0, 1, 0, 0, 0, 0, -200, 100, 1},
        ReferenceCase{"frontPannedSkin", 40, 40, 40, 0, 0, 0, 1, 3, -2, 0.0875f, -0.268f, -950, 400, 4},
        ReferenceCase{"spinTilt", 48, 48, 48, 0.5235988f, 0.3490659f, 0, 1, 0, 0, 0.0875f, -0.268f, 150, 400, 8},
        ReferenceCase{"allAngles", 40, 36, 30, 1.1f, -0.7f, 0.4f, 1, 0, 0, -0.3f, 0.2f, -300, 300, 3},
        ReferenceCase{"zoomPan", 40, 32, 32, 2.6f, 0.2f, -1.3f, 0.55f, 3.5f, -4.25f, 0.4f, 0.1f, -500, 600, 2},
        ReferenceCase{"behind", 32, 32, 32, 3.14159265f, 0, 0, 1.3f, -2, 1, 0, 0, 100, 1200, 5},
        // Quarter turns at 1:1: most samples fall on whole positions, some just beside them.
        ReferenceCase{"sideOnSkin", 40, 40, 40, 1.5707964f, 0, 0, 1, 0, 0, 0.0875f, -0.268f, -950, 400, 4},
        ReferenceCase{"rolledQuarterTurn", 36, 36, 36, 0, 0, 1.5707964f, 1, 0, 0, 0.2f, 0.1f, -500, 400, 3}),
    [](const ::testing::TestParamInfo<ReferenceCase>& info) { return std::string(info.param.name); });

// Small objects in a large empty volume: rays cross long runs of air and skip over them in leaps,
// which must neither miss an object's edge nor change any byte.
TEST(DepthRenderer, SparseVolumeMatchesReferenceFromManyDirections) {
  Volume volume(64, 64, 64, -1000);
  volume.box(10, 12, 40, 41, 20, 22, 900);
  volume.box(50, 51, 8, 9, 50, 51, 300);
  volume.box(30, 30, 30, 30, 30, 30, 2000);  // one sample
  volume.box(20, 45, 55, 56, 9, 9, 600);     // a thin plate
  Settings s;
  s.low = 100.0f;
  s.high = 800.0f;
  s.workers = 3;
  const float angles[][3] = {{0, 0, 0}, {0.7f, 0.2f, 0}, {-1.9f, 0.9f, 0.3f}, {1.5707964f, 0, 0}, {0.1f, -1.4f, 2.2f}};
  for (const auto& a : angles) {
    s.a1 = a[0];
    s.a2 = a[1];
    s.a3 = a[2];
    const std::vector<uint8_t> fast = render(volume, 45, 45, s);
    const std::vector<uint8_t> slow = renderReference(volume, 45, 45, s);
    EXPECT_FALSE(colourBytesAllZero(slow));
    EXPECT_EQ(fast, slow) << a[0] << " " << a[1] << " " << a[2];
  }
}

// Content up to every face and faint opacity: each ray composites every sample it meets, so a sample lost or
// gained at the volume's edges changes the picture.
TEST(DepthRenderer, FilledVolumeMatchesReferenceUpToTheFaces) {
  Volume volume(36, 40, 32, 0);
  std::mt19937 random(17);
  for (int16_t& sample : volume.samples) sample = static_cast<int16_t>(static_cast<int>(random() % 2000) - 400);
  Settings s;
  s.low = 0.0f;
  s.high = 30000.0f;
  s.workers = 2;
  const float views[][6] = {{0, 0, 0, 1, 0, 0},
                            {0.6f, 0.3f, 0, 1, 0, 0},
                            {1.5707964f, 0, 0, 1, 0, 0},
                            {-2.3f, 1.1f, 0.7f, 1.2f, 2, -3},
                            {0.05f, -0.04f, 0.02f, 0.8f, 0, 0}};
  for (const auto& view : views) {
    s.a1 = view[0];
    s.a2 = view[1];
    s.a3 = view[2];
    s.view = lumra_test::viewParams(0.1f, 0.2f, view[3], view[4], view[5]);
    const std::vector<uint8_t> slow = renderReference(volume, 37, 34, s);
    EXPECT_FALSE(colourBytesAllZero(slow));
    EXPECT_EQ(render(volume, 37, 34, s), slow) << view[0] << " " << view[1] << " " << view[2];
  }
}

// Two boxes on the same footprint: a fully opaque one near y = 0 and a faint one (alpha 0.25) behind it.
// Only a ray running along +y meets the opaque box first and ends there without any of the back box's colour.
TEST(DepthRenderer, FrontViewLooksAlongPlusYWithColumnsOnXAndRowsOnZ) {
  Volume volume(32, 32, 32, -1000);
  volume.box(6, 12, 8, 12, 16, 27, 1000);  // opaque: alpha 1
  volume.box(6, 12, 20, 24, 16, 27, 250);  // alpha (250 - 0) / 1000 = 0.25
  Settings s;
  s.low = 0.0f;
  s.high = 1000.0f;
  s.view = lumra_test::viewParams(0.0f, 0.0f);
  s.colours.assign(768, 0.0f);
  for (int k = 0; k < 256; ++k) (k == 255 ? s.colours[k] : s.colours[512 + k]) = 200.0f;  // opaque red, else blue
  s.material = {20.0f, 1.0f, 0.0f};
  s.ambient = 1.0f;  // shading factor 1: colour * alpha * T
  s.workers = 2;
  const std::vector<uint8_t> picture = render(volume, 32, 32, s);  // W = nx, H = nz: pixel (r, c) on x = c, z = r
  for (int r = 0; r < 32; ++r)
    for (int c = 0; c < 32; ++c) {
      const uint8_t* pixel = &picture[4 * (r * 32 + c)];
      const bool footprint = c >= 6 && c <= 12 && r >= 16 && r <= 27;
      if (footprint) {
        EXPECT_EQ(pixel[2], 200) << r << "," << c;  // the first opaque sample, nothing before or after it
        EXPECT_EQ(pixel[0], 0) << r << "," << c;
      } else {
        EXPECT_EQ(pixel[0] + pixel[1] + pixel[2], 0) << r << "," << c;
      }
    }
}

TEST(DepthRenderer, ZoomAndPanMoveTheFieldOfView) {
  Volume volume(32, 32, 32, -1000);
  volume.box(14, 18, 10, 20, 14, 18, 1000);
  Settings s;
  s.low = 0.0f;
  s.high = 1000.0f;
  s.workers = 1;
  // With W = nx, u = (c - 16) * zoom + pan: zoom 0.5 and pan 8 put the box centre (x = 16, u = 0) in
  // column 0, and column 20 at x = 26, beyond the box.
  s.view = lumra_test::viewParams(0.0f, 0.0f, 0.5f, 8.0f, 0.0f);
  const std::vector<uint8_t> panned = render(volume, 32, 32, s);
  const std::vector<uint8_t> expected = renderReference(volume, 32, 32, s);
  EXPECT_EQ(panned, expected);
  const int row = 16;
  EXPECT_GT(panned[4 * (row * 32 + 0) + 2], 0);   // box centre at the left edge
  EXPECT_EQ(panned[4 * (row * 32 + 20) + 2], 0);  // right half shows x > 22: air
}

TEST(DepthRenderer, WorkersWriteOnlyTheirBandsAndNeverTheFourthByte) {
  const Volume volume = phantom(32);
  Settings s;
  s.low = -300.0f;
  s.high = 300.0f;
  struct Split {
    int height, workers, rowsWritten;
  };
  for (const Split split : {Split{30, 8, 24}, Split{31, 4, 28}, Split{20, 3, 18}, Split{16, 16, 16}}) {
    s.workers = split.workers;
    const std::vector<uint8_t> picture = render(volume, 32, split.height, s);
    expectFourthBytesUntouched(picture);
    const std::vector<uint8_t> expected = renderReference(volume, 32, split.height, s);
    EXPECT_EQ(picture, expected) << "H " << split.height << " K " << split.workers;
    for (size_t i = size_t(split.rowsWritten) * 32 * 4; i < picture.size(); ++i)
      ASSERT_EQ(picture[i], kUntouched) << "H " << split.height << " K " << split.workers << " byte " << i;
    bool bandWritten = false;
    for (size_t i = 0; i < size_t(split.rowsWritten) * 32 * 4; ++i) bandWritten |= picture[i] != kUntouched;
    EXPECT_TRUE(bandWritten);
  }
}

TEST(DepthRenderer, NoWorkersLeavesThePictureUntouched) {
  const Volume volume = phantom(32);
  Settings s;
  s.low = -300.0f;
  for (const int workers : {0, -1, -8}) {
    s.workers = workers;
    const std::vector<uint8_t> picture = render(volume, 32, 32, s);
    EXPECT_TRUE(std::all_of(picture.begin(), picture.end(), [](uint8_t b) { return b == kUntouched; }))
        << "K " << workers;
  }
}

// Volumes that must come out black: colour bytes zero, fourth byte as it was.
TEST(DepthRenderer, BlackWhereNothingContributes) {
  Settings s;
  s.low = 150.0f;
  s.high = 400.0f;
  s.workers = 2;
  {
    SCOPED_TRACE("everything below low");
    Settings below = s;
    below.low = 5000.0f;
    below.high = 6000.0f;
    const std::vector<uint8_t> picture = render(phantom(32), 32, 32, below);
    EXPECT_TRUE(colourBytesAllZero(picture));
    expectFourthBytesUntouched(picture);
  }
  {
    SCOPED_TRACE("uniform volume above low has no surface");
    const std::vector<uint8_t> picture = render(Volume(32, 32, 32, 300), 32, 32, s);
    EXPECT_TRUE(colourBytesAllZero(picture));
    expectFourthBytesUntouched(picture);
  }
  {
    SCOPED_TRACE("samples exactly at low have zero opacity");
    Volume volume(32, 32, 32, -1000);
    volume.box(8, 23, 8, 23, 8, 23, 150);
    EXPECT_TRUE(colourBytesAllZero(render(volume, 32, 32, s)));  // zero angles: samples fall on the grid
    Settings justBelow = s;
    justBelow.low = 149.0f;
    EXPECT_FALSE(colourBytesAllZero(render(volume, 32, 32, justBelow))) << "control: one unit lower shows the box";
  }
}

// Zoom and pan that are not finite put every ray outside the volume: a black picture, no sample read.
TEST(DepthRenderer, ViewsThatAreNotFiniteDrawNothing) {
  const Volume volume = phantom(32);
  Settings s;
  s.low = -300.0f;
  s.high = 300.0f;
  s.a1 = 0.6f;
  s.a2 = 0.4f;
  const float nan = std::numeric_limits<float>::quiet_NaN(), infinity = std::numeric_limits<float>::infinity();
  const float views[][3] = {{nan, 0.0f, 0.0f}, {infinity, 0.0f, 0.0f}, {1.0f, nan, 0.0f}, {1.0f, 0.0f, -infinity}};
  for (const auto& view : views) {
    s.view = lumra_test::viewParams(0.0875f, -0.268f, view[0], view[1], view[2]);
    const std::vector<uint8_t> picture = render(volume, 32, 32, s);
    EXPECT_TRUE(colourBytesAllZero(picture)) << view[0] << " " << view[1] << " " << view[2];
    expectFourthBytesUntouched(picture);
  }
}

// A uniform block shows its faces; the inside adds nothing, so a hollow and a solid block look the same.
TEST(DepthRenderer, OnlySurfacesShow) {
  Settings s;
  s.low = 0.0f;
  s.high = 4000.0f;  // low opacity: rays run through the whole block
  s.a1 = 0.3f;
  s.a2 = -0.2f;
  s.workers = 2;
  Volume solid(40, 40, 40, -1000);
  solid.box(10, 29, 10, 29, 10, 29, 1000);
  Volume hollow = solid;
  hollow.box(14, 25, 14, 25, 14, 25, 1000);  // same values: unchanged
  EXPECT_EQ(render(solid, 40, 40, s), render(hollow, 40, 40, s));
  const std::vector<uint8_t> picture = render(solid, 40, 40, s);
  EXPECT_FALSE(colourBytesAllZero(picture));
  EXPECT_EQ(picture, renderReference(solid, 40, 40, s));
}

TEST(DepthRenderer, ChannelsStopAt254) {
  Volume volume(32, 32, 32, -1000);
  volume.box(8, 23, 8, 23, 8, 23, 2000);
  Settings s;
  s.low = 0.0f;
  s.high = 100.0f;
  s.colours.assign(768, 255.0f);
  s.material = {10.0f, 1.0f, 2.0f};
  s.ambient = 1.0f;
  s.workers = 2;
  const std::vector<uint8_t> picture = render(volume, 32, 32, s);
  int highest = 0;
  for (size_t i = 0; i < picture.size(); ++i)
    if (i % 4 != 3) highest = std::max<int>(highest, picture[i]);
  EXPECT_EQ(highest, 254);
}

}  // namespace
