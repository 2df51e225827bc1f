// Light sweep, the renderers lit through the light volume, the light volume's lifetime and the previews.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "five_light_shading.h"
#include "light_cubic.h"
#include "lumra.h"
#include "phantom/phantom.h"
#include "reference_light.h"
#include "render_fixtures.h"
#include "step_accumulation.h"

#if defined(__SANITIZE_ADDRESS__)
// The huge light maps requested below must fail as an allocation, not abort the test program.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1";
}
#endif
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_options() {
  return "allocator_may_return_null=1";
}
#endif

namespace {

using lumra_test::Volume;

using lumra_test::kUntouched;

// Everything a sweep-and-render pair takes.
struct Scene : lumra_test::RenderSettings {
  int side = 24;
  int workers = 4;

  // Five different lights.
  void fiveLights(float scale = 1.0f) {
    const float slopes[10] = {0.0875f, -0.268f, 0.5f, 0.1f, -0.4f, 0.3f, 0.2f, 0.6f, -0.1f, -0.5f};
    for (int k = 0; k < 10; ++k) view[k] = slopes[k] * scale;
  }
  void allLights(float h, float l) {
    for (int k = 0; k < 5; ++k) {
      view[2 * k] = h;
      view[2 * k + 1] = l;
    }
  }
};

void sweep(const Volume& volume, const Scene& s) {
  vr3dsdms(nullptr, volume.samples.data(), volume.nx, volume.ny, volume.nz, 0, 0, s.side, s.low, s.high, s.a1, s.a2,
           s.a3, s.view.data(), s.workers);
}

std::vector<uint8_t> renderHalfSteps(const Volume& volume, int width, int height, const Scene& s) {
  std::vector<uint8_t> picture(size_t(width) * height * 4, kUntouched);
  vr3dzxms(picture.data(), volume.samples.data(), s.colours.data(), volume.nx, volume.ny, volume.nz, width, height,
           s.side, s.low, s.high, s.a1, s.a2, s.a3, s.view.data(), s.ambient, s.material.data(), s.workers);
  return picture;
}

std::vector<uint8_t> renderPerLight(const Volume& volume, int width, int height, const Scene& s) {
  std::vector<uint8_t> picture(size_t(width) * height * 4, kUntouched);
  vr3dzzms(picture.data(), volume.samples.data(), s.colours.data(), volume.nx, volume.ny, volume.nz, width, height,
           s.side, s.low, s.high, s.a1, s.a2, s.a3, s.view.data(), s.ambient, s.material.data());
  return picture;
}

// The reference pair; sweepOf null renders with full light everywhere.
std::vector<uint8_t> renderReference(reference::LitVariant variant, const Volume& volume, const Volume* sweepOf,
                                     int width, int height, const Scene& s) {
  std::vector<float> light;
  if (sweepOf)
    light = reference::lightSweep(sweepOf->samples.data(), sweepOf->nx, sweepOf->ny, sweepOf->nz, s.side, s.low, s.high,
                                  s.a1, s.a2, s.a3, s.view.data(), s.workers);
  std::vector<uint8_t> picture(size_t(width) * height * 4, kUntouched);
  const int workers = variant == reference::LitVariant::PerLight ? 8 : s.workers;
  reference::litRender(variant, picture.data(), volume.samples.data(), s.colours.data(), volume.nx, volume.ny,
                       volume.nz, width, height, s.side, s.low, s.high, s.a1, s.a2, s.a3, s.view.data(), s.ambient,
                       s.material.data(), workers, light);
  return picture;
}

Volume phantom(int size, uint32_t seed = 5) {
  Volume volume(size, size, size, 0);
  volume.samples = kestrave::phantom::makeVolume(size, seed);
  return volume;
}

int colourSum(const std::vector<uint8_t>& picture) {
  int sum = 0;
  for (size_t i = 0; i < picture.size(); i += 4) sum += picture[i] + picture[i + 1] + picture[i + 2];
  return sum;
}

// ---------------------------------------------------------------------------------------------------------
// Helpers against their written-out forms.

TEST(LightCubic, MatchesReferenceInsideAndAtTheBorders) {
  constexpr int kSide = 9;
  std::mt19937 random(11);
  std::uniform_real_distribution<float> value(0.0f, 1.0f), fraction(0.0f, 1.0f);
  std::vector<float> map(kSide * kSide);
  for (float& v : map) v = value(random);
  for (int yi = -2; yi <= kSide + 1; ++yi)
    for (int xi = -2; xi <= kSide + 1; ++xi)
      for (int k = 0; k < 4; ++k) {
        const float fx = fraction(random), fy = fraction(random);
        const float got = lumra::lightcubic(map.data(), kSide, xi, fx, yi, fy);
        ASSERT_EQ(got, reference::lightcubic(map.data(), kSide, xi, fx, yi, fy)) << xi << "," << yi;
        ASSERT_GE(got, 0.0f);
        ASSERT_LE(got, 1.0f);
      }
}

// Many additions of one step taken at once, prepared for the step or not, give the position the additions one by one
// give: across binades, at ties between two floats, for negative positions and through zero.
TEST(StepAccumulation, EqualsTheAdditionsOneByOne) {
  const auto oneByOne = [](float position, float step, int count) {
    for (int k = 0; k < count; ++k) position += step;
    return position;
  };
  std::mt19937 random(17);
  std::uniform_real_distribution<float> position(-700.0f, 700.0f), step(-0.5f, 0.5f);
  std::uniform_int_distribution<int> count(0, 2100);
  struct Case {
    float position, step;
    int count;
  };
  std::vector<Case> cases = {{1.0f, 0.5f, 100},
                             {255.99f, 0.0001f, 1000},
                             {256.0f, -0.25f, 1030},
                             {-3.0f, 0.4999f, 40},
                             {0.3f, -0.2f, 25},
                             {511.5f, 0.5f, 1024},
                             // Exactly halfway between floats of the binade [256, 512): ties round to even.
                             {300.0f, std::ldexp(1.0f, -16) * 3.0f, 500},
                             {300.0f, std::ldexp(1.0f, -16), 700},
                             {-300.0f, -std::ldexp(1.0f, -16) * 5.0f, 900},
                             {2.0f, 0.0f, 50},
                             {128.0f, -std::ldexp(1.0f, -18), 3000}};
  for (int k = 0; k < 20000; ++k) cases.push_back({position(random), step(random), count(random)});
  // Steps whose size is a few units in the last place of the position: most prone to ties and drift.
  for (int k = 0; k < 5000; ++k) {
    const float p = position(random);
    cases.push_back({p, std::ldexp(static_cast<float>(k % 13) - 6.0f, -17 + k % 7), count(random)});
  }
  // Short runs as a ray takes them between samples.
  std::uniform_int_distribution<int> shortCount(0, 60);
  for (int k = 0; k < 5000; ++k) cases.push_back({position(random), step(random), shortCount(random)});
  for (const Case& c : cases) {
    const float expected = oneByOne(c.position, c.step, c.count);
    const float got = lumra::accumulateSteps(c.position, c.step, c.count);
    ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
        << c.position << " + " << c.count << " x " << c.step << ": " << got << " instead of " << expected;
    const float prepared = lumra::StepAccumulator(c.step).advance(c.position, c.count);
    ASSERT_EQ(std::memcmp(&prepared, &expected, sizeof prepared), 0)
        << "prepared: " << c.position << " + " << c.count << " x " << c.step << ": " << prepared << " instead of "
        << expected;
  }
}

TEST(LightCubic, OutsideTheInnerCellsGivesFullLight) {
  constexpr int kSide = 6;
  const std::vector<float> dark(kSide * kSide, 0.0f);
  for (const int xi : {-5, -1, 0, kSide - 1, kSide, 40})
    for (const int yi : {0, 2, kSide - 1}) EXPECT_EQ(lumra::lightcubic(dark.data(), kSide, xi, 0.5f, yi, 0.5f), 1.0f);
  EXPECT_EQ(lumra::lightcubic(dark.data(), kSide, 2, 0.5f, kSide - 1, 0.5f), 1.0f);
  // The inner cells read the map: all dark.
  EXPECT_EQ(lumra::lightcubic(dark.data(), kSide, 1, 0.25f, kSide - 2, 0.75f), 0.0f);
}

TEST(FiveLightShading, MatchesReferenceAndEqualLightsGiveTheSingleLightDiffuse) {
  const Volume volume = phantom(40, 9);
  Scene s;
  s.fiveLights();
  const lumra::ViewRotation rotation(0.4f, -0.3f, 0.2f);
  const lumra::FiveLights five = lumra::FiveLights::of(s.view.data());
  Scene equal;
  equal.allLights(0.3f, -0.2f);
  const lumra::FiveLights same = lumra::FiveLights::of(equal.view.data());
  std::mt19937 random(3);
  std::uniform_real_distribution<float> position(2.0f, 37.0f);
  int surfaces = 0;
  for (int k = 0; k < 2000; ++k) {
    const float x = position(random), y = position(random), z = position(random);
    const lumra::SurfaceLight got = lumra::gradshade5(volume.samples.data(), 40, 40, x, y, z, rotation, five);
    const reference::Shade expected =
        reference::gradshade5(volume.samples.data(), 40, 40, x, y, z, 0.4f, -0.3f, 0.2f, s.view.data());
    ASSERT_EQ(got.surface, expected.surface);
    if (!got.surface) continue;
    ++surfaces;
    ASSERT_EQ(got.diffuse, expected.diffuse);
    ASSERT_EQ(got.specular, expected.specular);
    const lumra::SurfaceLight five5 = lumra::gradshade5(volume.samples.data(), 40, 40, x, y, z, rotation, same);
    const reference::Shade one =
        reference::gradshade(volume.samples.data(), 40, 40, x, y, z, 0.4f, -0.3f, 0.2f, 0.3f, -0.2f, 0.3f, -0.2f);
    EXPECT_NEAR(five5.diffuse, one.diffuse, 1e-6f);
    EXPECT_EQ(five5.specular, one.specular);
  }
  EXPECT_GT(surfaces, 500);
}

// ---------------------------------------------------------------------------------------------------------
// The sweep and the renderers against the reference pair.

struct PairCase {
  const char* name;
  int size, width, height, side, workers;
  float a1, a2, a3;
  float zoom, panH, panV;
  float low, high;
  float lightScale;
};

class LitPairMatchesReference : public ::testing::TestWithParam<PairCase> {
 protected:
  Scene scene() const {
    const PairCase& c = GetParam();
    Scene s;
    s.a1 = c.a1;
    s.a2 = c.a2;
    s.a3 = c.a3;
    s.view = lumra_test::viewParams(0.0f, 0.0f, c.zoom, c.panH, c.panV);
    s.fiveLights(c.lightScale);
    s.low = c.low;
    s.high = c.high;
    s.side = c.side;
    s.workers = c.workers;
    return s;
  }
};

TEST_P(LitPairMatchesReference, HalfStepsByteForByte) {
  const PairCase& c = GetParam();
  const Volume volume = phantom(c.size);
  const Scene s = scene();
  sweep(volume, s);
  const std::vector<uint8_t> fast = renderHalfSteps(volume, c.width, c.height, s);
  const std::vector<uint8_t> slow =
      renderReference(reference::LitVariant::HalfSteps, volume, &volume, c.width, c.height, s);
  ASSERT_GT(colourSum(slow), 0) << "the case must show something";
  for (size_t i = 0; i < fast.size(); ++i) ASSERT_EQ(fast[i], slow[i]) << "byte " << i << " pixel " << i / 4;
}

TEST_P(LitPairMatchesReference, PerLightByteForByte) {
  const PairCase& c = GetParam();
  const Volume volume = phantom(c.size);
  const Scene s = scene();
  sweep(volume, s);
  const std::vector<uint8_t> fast = renderPerLight(volume, c.width, c.height, s);
  const std::vector<uint8_t> slow =
      renderReference(reference::LitVariant::PerLight, volume, &volume, c.width, c.height, s);
  ASSERT_GT(colourSum(slow), 0) << "the case must show something";
  for (size_t i = 0; i < fast.size(); ++i) ASSERT_EQ(fast[i], slow[i]) << "byte " << i << " pixel " << i / 4;
}

// Blocks far inside a volume of air: rays cross tens of samples of empty space before them, where the renderer
// leaps over long runs of accumulated steps at once.
TEST(LitRenderer, LongLeapsThroughAirMatchTheReference) {
  Volume volume(96, 96, 96, -1000);
  volume.box(40, 55, 42, 53, 38, 57, 1200);
  volume.box(60, 63, 20, 75, 44, 47, 300);
  for (const float a1 : {0.0f, 0.47f, -2.2f}) {
    Scene s;
    s.a1 = a1;
    s.a2 = 0.31f;
    s.view = lumra_test::viewParams(0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    s.fiveLights();
    s.low = -950.0f;
    s.high = 400.0f;
    s.side = 20;
    s.workers = 4;
    sweep(volume, s);
    const std::vector<uint8_t> fast = renderHalfSteps(volume, 40, 40, s);
    const std::vector<uint8_t> slow = renderReference(reference::LitVariant::HalfSteps, volume, &volume, 40, 40, s);
    ASSERT_GT(colourSum(slow), 0);
    ASSERT_EQ(fast, slow) << "a1 " << a1;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Views, LitPairMatchesReference,
    ::testing::Values(PairCase{"front", 40, 32, 32, 24, 4, 0, 0, 0, 1, 0, 0, 150, 400, 1},
                      PairCase{"turned", 40, 40, 32, 20, 5, 0.52f, 0.35f, 0, 1, 0, 0, 150, 400, 1},
                      PairCase{"allAnglesSoft", 36, 24, 24, 26, 4, 1.1f, -0.7f, 0.4f, 1, 0, 0, -300, 300, 2.5f},
                      PairCase{"zoomPan", 40, 32, 24, 16, 8, 2.6f, 0.2f, -1.3f, 0.55f, 3.5f, -4.25f, -500, 600, 1},
                      PairCase{"oddDepth", 33, 24, 32, 12, 3, 0.3f, 0.1f, 0, 1, 0, 0, -200, 500, 1},
                      // Rays nearly parallel to the volume's faces, where accumulated steps drift furthest
                      // from the exact line relative to their motion across a face.
                      PairCase{"grazing", 40, 40, 40, 20, 4, 0.0003f, -0.0002f, 0.0001f, 1, 0, 0, -300, 300, 1},
                      PairCase{"behind", 32, 32, 32, 16, 4, 3.14159265f, 0, 0, 1.2f, -1.5f, 2.0f, -300, 300, 1},
                      // The skin ramp from an oblique view: long leaps through the air around the body, light that
                      // goes dark soon after the skin, more workers than cores.
                      PairCase{"skinOblique", 48, 48, 40, 24, 8, 0.61f, 0.44f, 0, 1, 0, 0, -950, 400, 1}),
    [](const ::testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------------
// What the light does.

// A wide bone block seen from the front with all five lights slanting along +x. A plate in front of one half
// of the block, off to the side of the view rays, casts its shadow onto the face.
TEST(LitRenderer, AnOccluderDarkensTheSurfaceThatEmptySpaceLeavesFullyLit) {
  Volume open(48, 48, 48, -1000);
  open.box(6, 42, 26, 40, 6, 42, 1200);
  Volume shaded = open;
  shaded.box(34, 46, 10, 13, 6, 42, 1200);  // beside the viewed face, between it and the light
  Scene s;
  s.low = 100.0f;
  s.high = 300.0f;
  s.allLights(1.0f, 0.0f);
  s.side = 48;
  s.workers = 4;
  sweep(open, s);
  const std::vector<uint8_t> lit = renderHalfSteps(open, 48, 48, s);
  // Empty space in front of the face lets all light through: the same picture as without any light volume.
  EXPECT_EQ(lit, renderHalfSteps(open, 48, 48, s));
  sweep(shaded, s);
  const std::vector<uint8_t> dark = renderHalfSteps(shaded, 48, 48, s);
  int darker = 0, brighter = 0;
  for (int r = 8; r < 40; ++r)
    for (int c = 8; c < 32; ++c) {  // face columns whose view rays pass beside the plate
      const int a = lit[4 * (r * 48 + c) + 2], b = dark[4 * (r * 48 + c) + 2];
      ASSERT_GT(a, 0) << r << "," << c;
      darker += b < a;
      brighter += b > a;
    }
  EXPECT_GT(darker, 100);
  EXPECT_EQ(brighter, 0);
}

// An empty volume lets every light through: its light volume is 1 everywhere, which renders any scene exactly as
// with no light volume at all.
TEST(LitRenderer, EmptyVolumeGivesFullLightEverywhere) {
  const Volume empty(40, 40, 40, -1000);
  const Volume volume = phantom(40);
  Scene s;
  s.fiveLights();
  s.a1 = 0.6f;
  s.a2 = -0.2f;
  sweep(empty, s);
  const std::vector<uint8_t> afterEmptySweep = renderHalfSteps(volume, 32, 32, s);
  const std::vector<uint8_t> fullLight = renderReference(reference::LitVariant::HalfSteps, volume, nullptr, 32, 32, s);
  EXPECT_EQ(afterEmptySweep, fullLight);
  ASSERT_GT(colourSum(fullLight), 0);
  sweep(empty, s);
  EXPECT_EQ(renderPerLight(volume, 32, 32, s),
            renderReference(reference::LitVariant::PerLight, volume, nullptr, 32, 32, s));
}

// An opaque white block, shading factor 1: the first sample alone brings the red sum to 255.
TEST(LitRenderer, ChannelsReach255WhereTheDepthRendererStopsAt254) {
  Volume volume(32, 32, 32, -1000);
  volume.box(8, 24, 12, 24, 8, 24, 3000);
  Scene s;
  s.low = 0.0f;
  s.high = 100.0f;
  s.colours.assign(768, 255.0f);
  s.material = {10.0f, 1.0f, 0.0f};
  s.ambient = 1.0f;
  s.allLights(0.0f, 0.0f);
  const std::vector<uint8_t> lit = renderHalfSteps(volume, 32, 32, s);  // no light volume: fully lit
  std::vector<uint8_t> depth(32 * 32 * 4, kUntouched);
  vr3dz1ms(depth.data(), volume.samples.data(), s.colours.data(), 32, 32, 32, 32, 32, s.low, s.high, 0, 0, 0,
           s.view.data(), s.ambient, s.material.data(), 4);
  const int centre = 4 * (16 * 32 + 16);
  for (int channel = 0; channel < 3; ++channel) {
    EXPECT_EQ(lit[centre + channel], 255);
    EXPECT_EQ(depth[centre + channel], 254);
  }
}

// ---------------------------------------------------------------------------------------------------------
// The light volume's lifetime.

TEST(LightVolumeLifetime, ConsumerFreesItAndASecondConsumerRendersFullyLit) {
  const Volume volume = phantom(40);
  Scene s;
  s.fiveLights(2.0f);
  s.low = -300.0f;
  s.high = 300.0f;
  const std::vector<uint8_t> fullLight = renderReference(reference::LitVariant::HalfSteps, volume, nullptr, 32, 32, s);
  sweep(volume, s);
  const std::vector<uint8_t> shadowed = renderHalfSteps(volume, 32, 32, s);
  EXPECT_NE(shadowed, fullLight) << "the volume casts shadows";
  EXPECT_EQ(renderHalfSteps(volume, 32, 32, s), fullLight);
  EXPECT_EQ(renderHalfSteps(volume, 32, 32, s), fullLight);
  EXPECT_EQ(renderPerLight(volume, 32, 32, s),
            renderReference(reference::LitVariant::PerLight, volume, nullptr, 32, 32, s));
  // The per-light renderer frees it too.
  sweep(volume, s);
  EXPECT_NE(renderPerLight(volume, 32, 32, s),
            renderReference(reference::LitVariant::PerLight, volume, nullptr, 32, 32, s));
  EXPECT_EQ(renderHalfSteps(volume, 32, 32, s), fullLight);
}

TEST(LightVolumeLifetime, ASecondSweepReplacesAnUnconsumedVolume) {
  const Volume volume = phantom(40);
  const Volume empty(40, 40, 40, -1000);
  Scene s;
  s.fiveLights(2.0f);
  s.low = -300.0f;
  s.high = 300.0f;
  sweep(volume, s);
  sweep(empty, s);
  EXPECT_EQ(renderHalfSteps(volume, 32, 32, s),
            renderReference(reference::LitVariant::HalfSteps, volume, nullptr, 32, 32, s));
  sweep(empty, s);
  sweep(volume, s);
  EXPECT_EQ(renderHalfSteps(volume, 32, 32, s),
            renderReference(reference::LitVariant::HalfSteps, volume, &volume, 32, 32, s));
}

// Sweeps that cannot run build nothing, drop the older volume, and the renderer that follows lights fully.
TEST(LightVolumeLifetime, SweepsThatCannotRunLeaveNoVolumeAndNoCrash) {
  const Volume volume = phantom(32);
  Scene s;
  s.fiveLights(2.0f);
  s.low = -300.0f;
  s.high = 300.0f;
  const std::vector<uint8_t> fullLight = renderReference(reference::LitVariant::HalfSteps, volume, nullptr, 32, 32, s);
  struct Attempt {
    int side, workers;
  };
  // 46341^2 * 256 floats is about 2 TiB; 2^31 - 1 overflows the size itself.
  for (const Attempt attempt : {Attempt{46341, 4}, Attempt{2147483647, 4}, Attempt{1, 4}, Attempt{24, 0}}) {
    sweep(volume, s);  // a good one first, which the failing one must drop
    Scene failing = s;
    failing.side = attempt.side;
    failing.workers = attempt.workers;
    sweep(volume, failing);
    EXPECT_EQ(renderHalfSteps(volume, 32, 32, s), fullLight) << attempt.side << " " << attempt.workers;
  }
}

TEST(LitRenderer, WorkersWriteOnlyTheirBandsAndNeverTheFourthByte) {
  const Volume volume = phantom(32);
  Scene s;
  s.low = -300.0f;
  s.high = 300.0f;
  s.side = 20;
  for (const int workers : {3, 0}) {
    s.workers = workers;
    sweep(volume, s);
    const std::vector<uint8_t> picture = renderHalfSteps(volume, 32, 31, s);
    const size_t written = workers > 0 ? size_t(31 / workers) * workers * 32 * 4 : 0;
    for (size_t i = 0; i < picture.size(); ++i) {
      if (i % 4 == 3 || i >= written) {
        ASSERT_EQ(picture[i], kUntouched) << workers << " byte " << i;
      }
    }
  }
  // 8 fixed workers: of 30 rows, 24 are written.
  sweep(volume, s);
  const std::vector<uint8_t> picture = renderPerLight(volume, 32, 30, s);
  for (size_t i = 24 * 32 * 4; i < picture.size(); ++i) ASSERT_EQ(picture[i], kUntouched) << i;
  EXPECT_GT(colourSum(std::vector<uint8_t>(picture.begin(), picture.begin() + 24 * 32 * 4)), 0);
}

// ---------------------------------------------------------------------------------------------------------
// Single-light previews: a 256 x 256 grey picture in a wider one. Their layers are laid out for a 512-deep
// volume, so a small volume lies in the first few layers; nearly straight lights keep its shadow on the map.

struct PreviewCase {
  const char* name;
  int size;
  float a1, a2, a3, lx, ly, low, high;
};

class LightPreviewMatchesReference : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(LightPreviewMatchesReference, SweepAndDirectMarch) {
  const PreviewCase& c = GetParam();
  const Volume volume = phantom(c.size, 2);
  constexpr int kStride = 300;
  for (const bool direct : {false, true}) {
    std::vector<uint8_t> fast(size_t(kStride) * 256 * 4, kUntouched), slow = fast;
    if (direct) {
      vr3dsd2(fast.data(), volume.samples.data(), c.size, c.size, c.size, kStride, 0, c.low, c.high, c.a1, c.a2, c.a3,
              c.lx, c.ly);
      reference::previewTransmittance(slow.data(), volume.samples.data(), c.size, c.size, c.size, kStride, c.low,
                                      c.high, c.a1, c.a2, c.a3, c.lx, c.ly);
    } else {
      vr3dsd(fast.data(), volume.samples.data(), c.size, c.size, c.size, kStride, 0, c.low, c.high, c.a1, c.a2, c.a3,
             c.lx, c.ly);
      reference::previewSweep(slow.data(), volume.samples.data(), c.size, c.size, c.size, kStride, c.low, c.high, c.a1,
                              c.a2, c.a3, c.lx, c.ly);
    }
    ASSERT_EQ(fast, slow) << (direct ? "direct" : "sweep");
    // Something lies in the light's way, and the columns beyond 256 and every fourth byte are untouched.
    int dimmed = 0;
    for (int row = 0; row < 256; ++row)
      for (int column = 0; column < kStride; ++column) {
        const uint8_t* pixel = &fast[4 * (row * kStride + column)];
        ASSERT_EQ(pixel[3], kUntouched);
        if (column >= 256) {
          ASSERT_EQ(pixel[0], kUntouched);
          continue;
        }
        ASSERT_EQ(pixel[0], pixel[1]);
        ASSERT_EQ(pixel[0], pixel[2]);
        dimmed += pixel[0] < 255;
      }
    EXPECT_GT(dimmed, 1000) << (direct ? "direct" : "sweep");
  }
}

INSTANTIATE_TEST_SUITE_P(Lights, LightPreviewMatchesReference,
                         ::testing::Values(PreviewCase{"front", 40, 0, 0, 0, 0.0f, 0.0f, -300, 300},
                                           PreviewCase{"slanted", 36, 0.7f, -0.4f, 0.2f, 0.02f, -0.01f, -100, 500}),
                         [](const ::testing::TestParamInfo<PreviewCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(LightPreview, EmptyVolumeIsWhite) {
  const Volume empty(32, 32, 32, -1000);
  std::vector<uint8_t> picture(256 * 256 * 4, kUntouched);
  for (const bool direct : {false, true}) {
    (direct ? vr3dsd2 : vr3dsd)(picture.data(), empty.samples.data(), 32, 32, 32, 256, 0, 0.0f, 100.0f, 0.3f, 0.2f,
                                0.1f, 0.5f, 0.5f);
    for (size_t i = 0; i < picture.size(); ++i) ASSERT_EQ(picture[i], i % 4 == 3 ? kUntouched : 255) << i;
  }
}

}  // namespace
