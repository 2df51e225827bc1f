// Projections and sections: agreement with the plain per-ray form, geometry, slab bounds and extreme values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "lumra.h"
#include "phantom/phantom.h"
#include "projection_renderer.h"
#include "reference_projection.h"
#include "render_fixtures.h"

namespace {

using lumra_test::Volume;

constexpr int16_t kUntouchedPixel = 0x5A5A;
constexpr int16_t kNoSample = -32768;
enum Mode { kMaximum = 0, kMinimum = 1, kAverage = 2, kSection = 3 };

struct Projection {
  int width = 32, height = 32;
  int mode = kMaximum;
  float centre = 0.0f, thickness = 10000.0f;
  float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
  std::vector<float> view = lumra_test::viewParams(0.0f, 0.0f);
  int workers = 4;
};

std::vector<int16_t> project(const Volume& volume, const Projection& p) {
  std::vector<int16_t> picture(size_t(p.width) * p.height, kUntouchedPixel);
  vr3dprojms(picture.data(), volume.samples.data(), volume.nx, volume.ny, volume.nz, p.width, p.height, p.mode,
             p.centre, p.thickness, p.a1, p.a2, p.a3, p.view.data(), p.workers);
  return picture;
}

// The optimised code one ray at a time, without the eight-ray lanes.
std::vector<int16_t> projectOneRayAtATime(const Volume& volume, const Projection& p) {
  std::vector<int16_t> picture(size_t(p.width) * p.height, kUntouchedPixel);
  lumra::ProjectionArguments arguments{
      picture.data(), volume.samples.data(), volume.nx, volume.ny, volume.nz, p.width,       p.height, p.mode,
      p.centre,       p.thickness,           p.a1,      p.a2,      p.a3,      p.view.data(), p.workers};
  arguments.lanes = false;
  lumra::renderProjection(arguments);
  return picture;
}

// With the volume's generation stated: brick bounds built for it are kept, and rays in lanes test them too.
std::vector<int16_t> projectKept(const Volume& volume, const Projection& p) {
  vr3dgeneration(volume.samples.data(), volume.nx, volume.ny, volume.nz, 1);
  std::vector<int16_t> picture = project(volume, p);
  vr3dgeneration(volume.samples.data(), volume.nx, volume.ny, volume.nz, 0);
  return picture;
}

std::vector<int16_t> projectReference(const Volume& volume, const Projection& p) {
  std::vector<int16_t> picture(size_t(p.width) * p.height, kUntouchedPixel);
  reference::projection(picture.data(), volume.samples.data(), volume.nx, volume.ny, volume.nz, p.width, p.height,
                        p.mode, p.centre, p.thickness, p.a1, p.a2, p.a3, p.view.data(), p.workers);
  return picture;
}

void expectSamePictures(const std::vector<int16_t>& fast, const std::vector<int16_t>& slow, int width) {
  ASSERT_EQ(fast.size(), slow.size());
  for (size_t i = 0; i < fast.size(); ++i)
    ASSERT_EQ(fast[i], slow[i]) << "pixel row " << i / width << " column " << i % width;
}

int countSampled(const std::vector<int16_t>& picture) {
  int sampled = 0;
  for (const int16_t value : picture) sampled += value != kNoSample && value != kUntouchedPixel;
  return sampled;
}

Volume phantom(int size) {
  Volume volume(size, size, size, 0);
  volume.samples = kestrave::phantom::makeVolume(size, 3);
  return volume;
}

struct ViewCase {
  const char* name;
  int width, height;
  float a1, a2, a3;
  float zoom, panH, panV;
};

struct SlabCase {
  const char* name;
  float centre, thickness;
};

const ViewCase kViews[] = {
    {"front", 40, 40, 0, 0, 0, 1, 0, 0},
    {"frontZoomedPanned", 33, 29, 0, 0, 0, 0.55f, 3.5f, -4.25f},
    {"quarterTurn", 40, 40, 1.5707964f, 0, 0, 1, 0, 0},
    {"spinTilt", 36, 36, 0.5235988f, 0.3490659f, 0, 1, 0, 0},
    {"allAngles", 30, 34, 1.1f, -0.7f, 0.4f, 1.3f, -2, 1},
    {"behindZoomed", 32, 32, 3.14159265f, 0.2f, -1.3f, 0.7f, 1.5f, 2},
};

// Whole volume, slabs inside, slabs reaching past the faces (the phantom is 40 deep: depths -20 .. 19), and a
// slab lying wholly beyond them.
const SlabCase kSlabs[] = {
    {"whole", 0.0f, 10000.0f},       {"thin", 3.0f, 0.0f},         {"middle", -2.5f, 7.0f},
    {"pastNearFace", -19.0f, 12.0f}, {"pastFarFace", 18.0f, 9.5f}, {"beyond", 60.0f, 20.0f},
};

TEST(Projection, EveryModeMatchesThePerRayFormAcrossViewsAndSlabs) {
  const Volume volume = phantom(40);
  int shown = 0;
  for (const ViewCase& view : kViews)
    for (const SlabCase& slab : kSlabs)
      for (const int mode : {kMaximum, kMinimum, kAverage, kSection}) {
        SCOPED_TRACE(std::string(view.name) + " " + slab.name + " mode " + std::to_string(mode));
        Projection p;
        p.width = view.width;
        p.height = view.height;
        p.mode = mode;
        p.centre = slab.centre;
        p.thickness = slab.thickness;
        p.a1 = view.a1;
        p.a2 = view.a2;
        p.a3 = view.a3;
        p.view = lumra_test::viewParams(0, 0, view.zoom, view.panH, view.panV);
        p.workers = 1 + mode;
        const std::vector<int16_t> slow = projectReference(volume, p);
        expectSamePictures(project(volume, p), slow, p.width);
        expectSamePictures(projectOneRayAtATime(volume, p), slow, p.width);
        expectSamePictures(projectKept(volume, p), slow, p.width);
        shown += countSampled(slow) > 0;
      }
  // Only the slab beyond the volume shows nothing (the section at depth 60 included).
  EXPECT_EQ(shown, int(std::size(kViews)) * (int(std::size(kSlabs)) - 1) * 4);
}

// Small bright and dark objects in air: maximum and minimum rays pass over bricks that cannot change their best
// value, which must not change a pixel, also where an object lies just beside a brick's border.
// Sizes that are powers of two are indexed by shifts in lanes; the others by products.
TEST(Projection, SparseVolumeMatchesThePerRayFormFromManyDirections) {
  Volume cube(48, 48, 48, -1000), powersOfTwo(64, 32, 48, -1000);
  for (Volume* volume : {&cube, &powersOfTwo}) {
    volume->box(10, 12, 26, 31, 20, 22, 900);
    volume->box(23, 24, 15, 17, 7, 8, -3000);
    volume->box(31, 31, 31, 31, 31, 31, 2000);  // one sample at a brick corner
    volume->box(16, 40, 30, 30, 8, 8, 600);     // a thin plate
  }
  const float angles[][3] = {{0, 0, 0}, {0.7f, 0.2f, 0}, {-1.9f, 0.9f, 0.3f}, {1.5707964f, 0, 0}, {0.1f, -1.4f, 2.2f}};
  for (const Volume* each : {&cube, &powersOfTwo})
    for (const auto& a : angles)
      for (const int mode : {kMaximum, kMinimum}) {
        const Volume& volume = *each;
        Projection p;
        p.width = p.height = 48;
        p.mode = mode;
        p.a1 = a[0];
        p.a2 = a[1];
        p.a3 = a[2];
        p.workers = 3;
        SCOPED_TRACE("size " + std::to_string(volume.nx) + " angles " + std::to_string(a[0]) + " " +
                     std::to_string(a[1]) + " mode " + std::to_string(mode));
        const std::vector<int16_t> slow = projectReference(volume, p);
        expectSamePictures(project(volume, p), slow, p.width);
        expectSamePictures(projectOneRayAtATime(volume, p), slow, p.width);
        expectSamePictures(projectKept(volume, p), slow, p.width);
      }
}

// At zero angles and 1:1, pixel (r, c) of the section at depth d is sample (c, d + ny/2, r), and a maximum over a
// slab is the greatest sample along y within it.
TEST(Projection, FrontViewReadsTheVolumeAlongY) {
  Volume volume(24, 20, 16, 0);
  for (int z = 0; z < 16; ++z)
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 24; ++x) volume.at(x, y, z) = int16_t(x + 30 * z - 7 * (y - 9) * (y - 9));
  Projection p;
  p.width = 24;
  p.height = 16;
  p.workers = 2;
  p.mode = kSection;
  p.centre = -3.0f;
  std::vector<int16_t> section = project(volume, p);
  p.mode = kMaximum;
  p.centre = 2.0f;
  p.thickness = 4.0f;  // depths 0 .. 4, y = 10 .. 14
  std::vector<int16_t> maximum = project(volume, p);
  for (int r = 0; r < 15; ++r)  // the last row and column lie on the far faces, where no blend counts
    for (int c = 0; c < 23; ++c) {
      EXPECT_EQ(section[r * 24 + c], volume.at(c, 7, r)) << "row " << r << " column " << c;
      EXPECT_EQ(maximum[r * 24 + c], volume.at(c, 10, r)) << "row " << r << " column " << c;
    }
  EXPECT_EQ(section[15 * 24], kNoSample);
  EXPECT_EQ(section[23], kNoSample);
}

// The average rounds halves away from zero: samples 0 and 1 average to 0.5 -> 1, samples 0 and -1 to -1.
TEST(Projection, AverageRoundsHalvesAwayFromZero) {
  for (const int16_t second : {int16_t(1), int16_t(-1)}) {
    Volume volume(4, 4, 4, 0);
    volume.box(0, 3, 2, 3, 0, 3, second);
    Projection p;
    p.width = p.height = 4;
    p.mode = kAverage;
    p.centre = -0.5f;
    p.thickness = 1.0f;  // depths -1 and 0, y = 1 and 2
    p.workers = 1;
    const std::vector<int16_t> picture = project(volume, p);
    EXPECT_EQ(picture[0], second) << "second sample " << second;
  }
}

TEST(Projection, EmptySlabsAndMissedVolumeGiveNoSample) {
  const Volume volume = phantom(24);
  const struct {
    const char* name;
    int mode;
    float centre, thickness;
  } cases[] = {
      {"between two depths", kMaximum, 0.3f, 0.2f},           {"negative thickness", kAverage, 0.0f, -4.0f},
      {"centre not a number", kMinimum, std::nanf(""), 4.0f}, {"beyond the far face", kMaximum, 40.0f, 10.0f},
      {"section before the volume", kSection, -30.0f, 0.0f},
  };
  for (const auto& c : cases) {
    Projection p;
    p.width = p.height = 16;
    p.mode = c.mode;
    p.centre = c.centre;
    p.thickness = c.thickness;
    const std::vector<int16_t> picture = project(volume, p);
    for (size_t i = 0; i < picture.size(); ++i) ASSERT_EQ(picture[i], kNoSample) << c.name << ", pixel " << i;
  }
}

TEST(Projection, AirVolumeAndExtremeValues) {
  Volume air(20, 20, 20, -1000);
  Projection p;
  p.width = p.height = 20;
  p.a1 = 0.4f;
  for (const int mode : {kMaximum, kMinimum, kAverage, kSection}) {
    p.mode = mode;
    const std::vector<int16_t> picture = project(air, p);
    int inside = 0;
    for (const int16_t value : picture) {
      ASSERT_TRUE(value == -1000 || value == kNoSample) << "mode " << mode << " value " << value;
      inside += value == -1000;
    }
    EXPECT_GT(inside, 100) << "mode " << mode;
  }
  Volume extremes(20, 20, 20, 0);
  extremes.box(0, 19, 0, 9, 0, 19, 32767);
  extremes.box(0, 19, 10, 19, 0, 19, -32767);
  p.a1 = 0.0f;
  p.a2 = 0.3f;
  const int16_t expected[] = {32767, -32767};
  for (const int mode : {kMaximum, kMinimum, kAverage, kSection}) {
    p.mode = mode;
    const std::vector<int16_t> picture = project(extremes, p);
    expectSamePictures(picture, projectReference(extremes, p), p.width);
    if (mode < 2) {
      EXPECT_EQ(picture[10 * 20 + 10], expected[mode]) << "mode " << mode;
    }
  }
}

TEST(Projection, WritesOnlyTheWorkersRowsAndNothingForBadCalls) {
  const Volume volume = phantom(24);
  Projection p;
  p.width = 16;
  p.height = 13;
  p.workers = 4;  // row 12 stays
  std::vector<int16_t> picture = project(volume, p);
  EXPECT_GT(countSampled(std::vector<int16_t>(picture.begin(), picture.begin() + 12 * 16)), 0);
  for (int c = 0; c < 16; ++c) EXPECT_EQ(picture[12 * 16 + c], kUntouchedPixel) << "column " << c;
  const std::pair<int, int> badCalls[] = {{0, kMaximum}, {-2, kMaximum}, {4, 4}, {4, -1}};
  for (const auto& bad : badCalls) {
    p.workers = bad.first;
    p.mode = bad.second;
    picture = project(volume, p);
    EXPECT_EQ(countSampled(picture), 0) << "workers " << bad.first << " mode " << bad.second;
    EXPECT_EQ(picture[0], kUntouchedPixel);
  }
}

}  // namespace
