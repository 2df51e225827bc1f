// The depth renderer variants: agreement with the reference, and what sets each of them apart.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lumra.h"
#include "phantom/phantom.h"
#include "reference_variants.h"
#include "render_fixtures.h"

namespace {

using lumra_test::Volume;
using Options = reference::VariantOptions;

using lumra_test::kUntouched;

enum class Variant { kSingle, kDiffuse, kDisplaced, kPlaneSweep };

struct Settings : lumra_test::RenderSettings {

  Settings() {
    view[2] = -0.2f;  // the second light, used for the diffuse term by most variants
    view[3] = 0.15f;
  }
};

int bytesPerPixel(Variant variant) {
  return variant == Variant::kDiffuse ? 4 : 3;
}

std::vector<uint8_t> render(Variant variant, const Volume& volume, int width, int height, const Settings& s,
                            const float* material = nullptr) {
  std::vector<uint8_t> picture(size_t(width) * height * bytesPerPixel(variant), kUntouched);
  const float* m = material ? material : s.material.data();
  switch (variant) {
    case Variant::kSingle:
      vr3dz1(picture.data(), volume.samples.data(), s.colours.data(), volume.nx, volume.ny, volume.nz, width, height,
             s.low, s.high, s.a1, s.a2, s.a3, s.view.data(), s.ambient, m);
      break;
    case Variant::kDiffuse:
      vr3dz1ms2(picture.data(), volume.samples.data(), s.colours.data(), volume.nx, volume.ny, volume.nz, width, height,
                s.low, s.high, s.a1, s.a2, s.a3, 77, s.view.data(), s.ambient, m);
      break;
    case Variant::kDisplaced:
      vr3dz1pvms(picture.data(), volume.samples.data(), s.colours.data(), volume.nx, volume.ny, volume.nz, width,
                 height, s.low, s.high, s.a1, s.a2, s.a3, s.view.data(), s.ambient, m);
      break;
    case Variant::kPlaneSweep:
      vr3dxy1ms(picture.data(), volume.samples.data(), s.colours.data(), volume.nx, volume.ny, volume.nz, width, height,
                s.low, s.high, s.a1, s.a2, s.a3, s.view.data(), s.ambient, m);
      break;
  }
  return picture;
}

Options optionsOf(Variant variant) {
  Options o;
  switch (variant) {
    case Variant::kSingle:
      o.pixels = Options::Pixels::kZoomOnly;
      o.constantValue = true;
      break;
    case Variant::kDiffuse:
      o.pixels = Options::Pixels::kPlain;
      o.diffuseLightIndex = 0;
      o.diffuseOnly = true;
      o.rounded = true;
      o.bytesPerPixel = 4;
      o.workers = 16;
      break;
    case Variant::kDisplaced:
      o.halfSteps = true;
      o.workers = 8;
      break;
    case Variant::kPlaneSweep:
      o.pixels = Options::Pixels::kUnitSteps;
      o.halfSteps = true;
      o.planeSweepEnd = true;
      o.workers = 8;
      break;
  }
  return o;
}

std::vector<uint8_t> renderReference(const Options& o, const Volume& volume, int width, int height, const Settings& s) {
  std::vector<uint8_t> picture(size_t(width) * height * o.bytesPerPixel, kUntouched);
  reference::variantRender(o, picture.data(), volume.samples.data(), s.colours.data(), volume.nx, volume.ny, volume.nz,
                           width, height, s.low, s.high, s.a1, s.a2, s.a3, s.view.data(), s.ambient, s.material.data());
  return picture;
}

Volume phantom(int size) {
  Volume volume(size, size, size, 0);
  volume.samples = kestrave::phantom::makeVolume(size, 5);
  return volume;
}

size_t litPixels(const std::vector<uint8_t>& picture, int bytes) {
  size_t lit = 0;
  for (size_t i = 0; i + 2 < picture.size(); i += bytes)
    if ((picture[i] != 0 && picture[i] != kUntouched) || (picture[i + 1] != 0 && picture[i + 1] != kUntouched) ||
        (picture[i + 2] != 0 && picture[i + 2] != kUntouched))
      ++lit;
  return lit;
}

struct ReferenceCase {
  const char* name;
  Variant variant;
  int size, width, height;
  float a1, a2, a3;
  float zoom, panH, panV;
  float low, high;
};

class VariantMatchesReference : public ::testing::TestWithParam<ReferenceCase> {};

// Deterministic variants byte for byte, including the rows left out of the bands and the fourth byte.
TEST_P(VariantMatchesReference, ByteForByte) {
  const ReferenceCase& c = GetParam();
  const Volume volume = phantom(c.size);
  Settings s;
  s.a1 = c.a1;
  s.a2 = c.a2;
  s.a3 = c.a3;
  s.view[100] = c.zoom;
  s.view[101] = c.panH;
  s.view[102] = c.panV;
  s.low = c.low;
  s.high = c.high;
  const std::vector<uint8_t> fast = render(c.variant, volume, c.width, c.height, s);
  const std::vector<uint8_t> slow = renderReference(optionsOf(c.variant), volume, c.width, c.height, s);
  ASSERT_GT(litPixels(slow, bytesPerPixel(c.variant)), 0u) << "the case must show something";
  for (size_t i = 0; i < fast.size(); ++i) ASSERT_EQ(fast[i], slow[i]) << "byte " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Views, VariantMatchesReference,
    ::testing::Values(
        // Zoom applies, pan does not.
        ReferenceCase{"singleFront", Variant::kSingle, 32, 32, 32, 0, 0, 0, 1, 0, 0, 150, 400},
        ReferenceCase{"singleZoomPanTurned", Variant::kSingle, 32, 30, 27, 0.6f, -0.4f, 0.2f, 0.7f, 5, -3, -200, 300},
        // Neither zoom nor pan; H = 40 leaves rows 32 .. 39 to the caller.
        ReferenceCase{"diffuseFront", Variant::kDiffuse, 40, 40, 40, 0, 0, 0, 0.5f, 4, 4, 150, 400},
        ReferenceCase{"diffuseTurned", Variant::kDiffuse, 40, 36, 35, 1.2f, 0.5f, -0.3f, 1, 0, 0, -300, 300},
        ReferenceCase{"planeFront", Variant::kPlaneSweep, 40, 40, 40, 0, 0, 0, 0.5f, 4, 4, 150, 400},
        // Picture larger than the volume's face, odd height: rays outside the volume and unwritten rows.
        ReferenceCase{"planeTurned", Variant::kPlaneSweep, 32, 44, 37, 2.4f, -0.8f, 0.9f, 1, 0, 0, -300, 300},
        ReferenceCase{"planeSoftTissue", Variant::kPlaneSweep, 40, 40, 40, 0.3f, 0.3f, 0, 1, 0, 0, -100, 60}),
    [](const ::testing::TestParamInfo<ReferenceCase>& info) { return std::string(info.param.name); });

// Sparse objects in air: the plane sweep passes runs of air in leaps per pixel and must not miss anything.
TEST(PlaneSweepRenderer, SparseVolumeMatchesReference) {
  Volume volume(48, 48, 48, -1000);
  volume.box(6, 8, 30, 31, 10, 12, 900);
  volume.box(30, 30, 30, 30, 30, 30, 2000);
  volume.box(12, 40, 44, 45, 20, 20, 600);
  Settings s;
  s.low = 100.0f;
  s.high = 800.0f;
  const float angles[][3] = {{0, 0, 0}, {0.7f, 0.2f, 0}, {-1.9f, 0.9f, 0.3f}};
  for (const auto& a : angles) {
    s.a1 = a[0];
    s.a2 = a[1];
    s.a3 = a[2];
    const std::vector<uint8_t> fast = render(Variant::kPlaneSweep, volume, 48, 48, s);
    const std::vector<uint8_t> slow = renderReference(optionsOf(Variant::kPlaneSweep), volume, 48, 48, s);
    EXPECT_GT(litPixels(slow, 3), 0u);
    EXPECT_EQ(fast, slow) << a[0] << " " << a[1] << " " << a[2];
  }
}

// At zero angles with W = nx and H = nz, pixel (r, c) looks along the ray through x = c, z = r: exactly the
// pixels over an off-centre, asymmetric block are lit.
TEST(PlaneSweepRenderer, ZeroAnglesMapPixelsOntoColumnsOfX_RowsOfZ) {
  Volume volume(32, 32, 32, -1000);
  volume.box(5, 11, 12, 25, 18, 27, 1000);
  Settings s;
  s.low = 0.0f;
  s.high = 1000.0f;
  s.view = lumra_test::viewParams(0.0f, 0.0f, 0.4f, 9.0f, -7.0f);  // zoom and pan must not matter
  const std::vector<uint8_t> picture = render(Variant::kPlaneSweep, volume, 32, 32, s);
  for (int r = 0; r < 32; ++r)
    for (int c = 0; c < 32; ++c) {
      const uint8_t* pixel = &picture[3 * (r * 32 + c)];
      const bool over = c >= 5 && c <= 11 && r >= 18 && r <= 27;
      EXPECT_EQ(pixel[0] + pixel[1] + pixel[2] > 0, over) << "row " << r << " column " << c;
    }
}

// A pixel stops at T <= 0.005, not at T < 0.001: behind a stack of dense plates the transmittance passes
// through 0.001 .. 0.005, where a ray ending at 0.001 would still pick up colour.
TEST(PlaneSweepRenderer, StopsOnceTransmittanceIsAtMostFiveThousandths) {
  Volume volume(32, 32, 32, -1000);
  for (int y = 6; y < 28; y += 3) volume.box(2, 29, y, y, 2, 29, 800);
  Settings s;
  s.low = 0.0f;
  s.high = 1000.0f;
  s.a1 = 0.3f;
  s.a2 = 0.2f;
  const std::vector<uint8_t> fast = render(Variant::kPlaneSweep, volume, 32, 32, s);
  const std::vector<uint8_t> slow = renderReference(optionsOf(Variant::kPlaneSweep), volume, 32, 32, s);
  EXPECT_EQ(fast, slow);
  Options rayEnd = optionsOf(Variant::kPlaneSweep);
  rayEnd.planeSweepEnd = false;
  EXPECT_NE(slow, renderReference(rayEnd, volume, 32, 32, s)) << "the fixture must tell the two ends apart";
}

// With high - 10 below low nothing contributes, whatever the volume holds.
TEST(ConstantOpacityRenderer, BlackWhenHighMinusTenIsBelowLow) {
  const Volume volume = phantom(32);
  Settings s;
  for (const float low : {100.0f, 95.1f, -5.0f}) {
    s.low = low;
    s.high = low + 9.5f;
    const std::vector<uint8_t> picture = render(Variant::kSingle, volume, 32, 32, s);
    for (size_t i = 0; i < picture.size(); ++i) ASSERT_EQ(picture[i], 0) << "low " << low << " byte " << i;
  }
  // At exactly high - 10 = low the opacity is 0; just above, the volume's surfaces show.
  s.low = 100.0f;
  s.high = 110.0f;
  EXPECT_EQ(litPixels(render(Variant::kSingle, volume, 32, 32, s), 3), 0u);
  s.high = 111.0f;
  EXPECT_GT(litPixels(render(Variant::kSingle, volume, 32, 32, s), 3), 0u);
}

// The opacity does not come from the volume: a faint and a dense block of the same shape look the same
// wherever their gradients point the same way, and only gradients matter (no threshold on the value).
TEST(ConstantOpacityRenderer, OpacityIgnoresSampleValues) {
  Volume faint(32, 32, 32, 0);
  faint.box(10, 20, 10, 20, 10, 20, 40);
  Settings s;
  s.low = 500.0f;  // far above anything in the volume
  s.high = 900.0f;
  const std::vector<uint8_t> picture = render(Variant::kSingle, faint, 32, 32, s);
  EXPECT_GT(litPixels(picture, 3), 0u);
  EXPECT_EQ(picture, renderReference(optionsOf(Variant::kSingle), faint, 32, 32, s));
}

TEST(DiffuseRenderer, IgnoresMaterialAndItsOtherArguments) {
  const Volume volume = phantom(32);
  Settings s;
  s.a1 = 0.4f;
  const std::vector<uint8_t> base = render(Variant::kDiffuse, volume, 32, 32, s);
  EXPECT_GT(litPixels(base, 4), 0u);
  const std::vector<float> other = {2.0f, 0.1f, 3.0f};
  EXPECT_EQ(render(Variant::kDiffuse, volume, 32, 32, s, other.data()), base);
  std::vector<uint8_t> withoutMaterial(base.size(), kUntouched);
  vr3dz1ms2(withoutMaterial.data(), volume.samples.data(), s.colours.data(), 32, 32, 32, 32, 32, s.low, s.high, s.a1,
            s.a2, s.a3, -5, s.view.data(), s.ambient, nullptr);
  EXPECT_EQ(withoutMaterial, base);
  // The fourth byte stays the caller's.
  for (size_t i = 3; i < base.size(); i += 4) ASSERT_EQ(base[i], kUntouched);
}

// Renders the displaced variant and the reference with the same clock second; retries if the second
// changed during the call.
// The renderer seeds its displacements from the clock during the call; every second the call
// spans is a candidate seed (a slow build, such as one under a sanitizer, may span several).
// The reference of the seed it used must match: returns that seed's field, or nothing.
std::optional<std::vector<float>> renderDisplacedMatchesReference(const Volume& volume, int width, int height,
                                                                  const Settings& s) {
  const std::time_t before = std::time(nullptr);
  const std::vector<uint8_t> picture = render(Variant::kDisplaced, volume, width, height, s);
  const std::time_t after = std::time(nullptr);
  for (std::time_t seed = before; seed <= after; ++seed) {
    std::srand(static_cast<unsigned>(seed));
    std::vector<float> field = reference::displacementField(width, height);
    Options o = optionsOf(Variant::kDisplaced);
    o.displacement = &field;
    if (renderReference(o, volume, width, height, s) == picture) return field;
  }
  return std::nullopt;
}

TEST(DisplacedRenderer, MatchesReferenceWithTheClockSeed) {
  const Volume volume = phantom(32);
  Settings s;
  s.a1 = 0.5f;
  s.a2 = -0.2f;
  s.view[100] = 0.8f;
  s.view[101] = 2.0f;
  s.view[102] = -1.5f;
  const std::optional<std::vector<float>> field = renderDisplacedMatchesReference(volume, 32, 35, s);
  ASSERT_TRUE(field.has_value());
  Options o = optionsOf(Variant::kDisplaced);
  o.displacement = &*field;
  EXPECT_GT(litPixels(renderReference(o, volume, 32, 35, s), 3), 0u);
  // The displacements are small and smooth: within +-1 sample (2 x half a sample at most), not all zero.
  float largest = 0.0f;
  for (const float d : *field) largest = std::max(largest, std::fabs(d));
  EXPECT_GT(largest, 0.05f);
  EXPECT_LT(largest, 1.0f);
}

// Rows deeper than 32 into a worker's band start over at layer 0; a band of 40 rows shows it.
TEST(DisplacedRenderer, LayersRepeatEveryThirtyTwoRowsOfABand) {
  Volume volume(24, 24, 24, 0);
  volume.box(6, 18, 6, 18, 6, 18, 600);
  Settings s;
  s.view[100] = 1.0f;
  EXPECT_TRUE(renderDisplacedMatchesReference(volume, 8, 320, s).has_value());
}

TEST(DisplacedRenderer, CallsASecondApartDifferSlightlyAndBothShowTheObject) {
  // A ball of radius 9 about the centre; at zero angles pixel (r, c) looks at x = c, z = r.
  Volume volume(32, 32, 32, -1000);
  for (int z = 0; z < 32; ++z)
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        if ((x - 16) * (x - 16) + (y - 16) * (y - 16) + (z - 16) * (z - 16) <= 81) volume.at(x, y, z) = 1000;
  Settings s;
  const std::vector<uint8_t> first = render(Variant::kDisplaced, volume, 32, 32, s);
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  const std::vector<uint8_t> second = render(Variant::kDisplaced, volume, 32, 32, s);
  EXPECT_NE(first, second);
  // Both: the disc well inside the outline lit, everything well outside it black.
  for (const std::vector<uint8_t>* picture : {&first, &second})
    for (int r = 0; r < 32; ++r)
      for (int c = 0; c < 32; ++c) {
        const int distance2 = (c - 16) * (c - 16) + (r - 16) * (r - 16);
        const uint8_t* pixel = &(*picture)[3 * (r * 32 + c)];
        const int sum = pixel[0] + pixel[1] + pixel[2];
        if (distance2 <= 49) {
          EXPECT_GT(sum, 0) << r << "," << c;
        }
        if (distance2 >= 144) {
          EXPECT_EQ(sum, 0) << r << "," << c;
        }
      }
  // Slightly: on average a few levels per byte.
  long difference = 0;
  for (size_t i = 0; i < first.size(); ++i) difference += std::abs(first[i] - second[i]);
  EXPECT_LT(difference, static_cast<long>(first.size()) * 8);
}

TEST(Variants, EightWorkerVariantsLeaveRowsBeyondTheirBands) {
  const Volume volume = phantom(32);
  Settings s;
  s.low = -300.0f;
  for (const Variant variant : {Variant::kDisplaced, Variant::kPlaneSweep, Variant::kDiffuse}) {
    const int workers = variant == Variant::kDiffuse ? 16 : 8;
    const int height = 2 * workers + 5;
    const std::vector<uint8_t> picture = render(variant, volume, 32, height, s);
    const size_t written = size_t(2 * workers) * 32 * bytesPerPixel(variant);
    for (size_t i = written; i < picture.size(); ++i) ASSERT_EQ(picture[i], kUntouched) << "byte " << i;
    EXPECT_GT(litPixels(picture, bytesPerPixel(variant)), 0u);
  }
  // Fewer rows than workers: no band at all, nothing written.
  for (const Variant variant : {Variant::kDisplaced, Variant::kPlaneSweep}) {
    const std::vector<uint8_t> picture = render(variant, volume, 32, 7, s);
    for (const uint8_t byte : picture) ASSERT_EQ(byte, kUntouched);
  }
}

TEST(RotatedResampling, ChangesNothingTheCallerCanSee) {
  const Volume volume = phantom(32);
  const std::vector<int16_t> before = volume.samples;
  std::vector<uint8_t> ignored(64, kUntouched);
  for (const float a1 : {0.0f, 0.7f, 3.0f}) {
    vr3drota(ignored.data(), volume.samples.data(), 32, 32, 32, 5, 6, a1, 0.4f, -1.1f);
    vr3drota(nullptr, volume.samples.data(), 32, 32, 32, 0, 0, a1, 0.0f, 0.0f);
  }
  EXPECT_EQ(volume.samples, before);
  for (const uint8_t byte : ignored) EXPECT_EQ(byte, kUntouched);
}

}  // namespace

namespace {

// Thresholds the wrong way round or equal are outside the callers' contract; the renderers still stay
// inside their buffers and leave the rows beyond their bands alone.
TEST(Variants, ThresholdsTheWrongWayRoundStayInsideTheBuffers) {
  const Volume volume = phantom(24);
  Settings s;
  const float thresholds[][2] = {{400.0f, 150.0f}, {200.0f, 200.0f}};
  for (const auto& t : thresholds) {
    s.low = t[0];
    s.high = t[1];
    for (const Variant variant : {Variant::kSingle, Variant::kDiffuse, Variant::kDisplaced, Variant::kPlaneSweep}) {
      const int height = 16 + 3;
      const std::vector<uint8_t> picture = render(variant, volume, 24, height, s);
      if (variant == Variant::kSingle) continue;  // renders every row
      const size_t written = size_t(16) * 24 * bytesPerPixel(variant);
      for (size_t i = written; i < picture.size(); ++i) ASSERT_EQ(picture[i], kUntouched) << "byte " << i;
    }
    std::vector<uint8_t> picture(24 * 19 * 3, kUntouched);
    vr3dsd9ms(nullptr, volume.samples.data(), 24, 24, 24, 0, 0, 6, s.low, s.high, 0.3f, 0.2f, 0.0f, 0.2f, 0.1f);
    vr3dz9ms(picture.data(), volume.samples.data(), s.colours.data(), 24, 24, 24, 24, 19, 6, s.low, s.high, 0.3f, 0.2f,
             0.0f, s.view.data(), s.ambient, s.material.data());
    for (size_t i = size_t(16) * 24 * 3; i < picture.size(); ++i) ASSERT_EQ(picture[i], kUntouched) << "byte " << i;
  }
}

}  // namespace
