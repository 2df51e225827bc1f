// Volumes whose caller states a generation: structures kept between calls give the pictures of fresh calls, and a
// change of generation, a cut by the library or a withdrawn promise never lets an old structure be used.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "lumra.h"
#include "phantom/phantom.h"
#include "render_fixtures.h"

namespace {

using lumra_test::RenderSettings;
using lumra_test::Volume;

constexpr int kSide = 64;
constexpr int kPicture = 48;

Volume phantom() {
  Volume volume(kSide, kSide, kSide, 0);
  volume.samples = kestrave::phantom::makeVolume(kSide, 3);
  return volume;
}

void state(const Volume& volume, uint64_t generation) {
  vr3dgeneration(volume.samples.data(), volume.nx, volume.ny, volume.nz, generation);
}

using Renderer = std::function<std::vector<uint8_t>(const Volume&, const RenderSettings&)>;

std::vector<uint8_t> depthPicture(const Volume& volume, const RenderSettings& s) {
  std::vector<uint8_t> picture(size_t(kPicture) * kPicture * 4, 0);
  vr3dz1ms(picture.data(), volume.samples.data(), s.colours.data(), volume.nx, volume.ny, volume.nz, kPicture, kPicture,
           s.low, s.high, s.a1, s.a2, s.a3, s.view.data(), s.ambient, s.material.data(), 2);
  return picture;
}

std::vector<uint8_t> photoRealPicture(const Volume& volume, const RenderSettings& s) {
  std::vector<uint8_t> picture(size_t(kPicture) * kPicture * 4, 0);
  vr3dsdms(nullptr, volume.samples.data(), volume.nx, volume.ny, volume.nz, 0, 0, 24, s.low, s.high, s.a1, s.a2, s.a3,
           s.view.data(), 2);
  vr3dzxms(picture.data(), volume.samples.data(), s.colours.data(), volume.nx, volume.ny, volume.nz, kPicture, kPicture,
           24, s.low, s.high, s.a1, s.a2, s.a3, s.view.data(), s.ambient, s.material.data(), 2);
  return picture;
}

std::vector<uint8_t> shadowPicture(const Volume& volume, const RenderSettings& s) {
  std::vector<uint8_t> picture(size_t(kPicture) * kPicture * 3, 0);
  vr3dsd9ms(nullptr, volume.samples.data(), volume.nx, volume.ny, volume.nz, 0, 0, 16, s.low, s.high, s.a1, s.a2, s.a3,
            s.view[0], s.view[1]);
  vr3dz9ms(picture.data(), volume.samples.data(), s.colours.data(), volume.nx, volume.ny, volume.nz, kPicture, kPicture,
           16, s.low, s.high, s.a1, s.a2, s.a3, s.view.data(), s.ambient, s.material.data());
  return picture;
}

// The same call without any generation stated: every structure built afresh.
std::vector<uint8_t> fresh(const Renderer& render, const Volume& volume, const RenderSettings& s) {
  state(volume, 0);
  return render(volume, s);
}

struct RendererCase {
  const char* name;
  Renderer render;
};
void PrintTo(const RendererCase& c, std::ostream* out) {
  *out << c.name;
}

class KeptVolume : public ::testing::TestWithParam<RendererCase> {
 protected:
  void TearDown() override { state(volume, 0); }
  Volume volume = phantom();
};

TEST_P(KeptVolume, RepeatedCallsAtEachThresholdGiveTheFreshPictures) {
  const Renderer& render = GetParam().render;
  RenderSettings bone, skin;
  skin.low = -500.0f;
  skin.high = 200.0f;
  bone.a1 = skin.a1 = 0.6f;
  bone.a2 = skin.a2 = 0.3f;
  const std::vector<uint8_t> freshBone = fresh(render, volume, bone), freshSkin = fresh(render, volume, skin);
  ASSERT_NE(freshBone, freshSkin);
  state(volume, 7);
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(render(volume, bone), freshBone) << "round " << round;
    EXPECT_EQ(render(volume, skin), freshSkin) << "round " << round;
  }
}

TEST_P(KeptVolume, ANewGenerationAfterAnEditIsRenderedFromTheEditedVolume) {
  const Renderer& render = GetParam().render;
  const RenderSettings s;
  state(volume, 1);
  const std::vector<uint8_t> before = render(volume, s);
  // Bone where there was air and soft tissue: an old map would let the rays pass over it.
  volume.box(8, 40, 4, 20, 10, 50, 1200);
  state(volume, 2);
  const std::vector<uint8_t> after = render(volume, s);
  EXPECT_NE(after, before);
  EXPECT_EQ(after, fresh(render, volume, s));
}

TEST_P(KeptVolume, CutsByTheLibraryEndTheGeneration) {
  const Renderer& render = GetParam().render;
  RenderSettings s;
  s.low = -500.0f;
  const std::vector<uint8_t> uncut = fresh(render, volume, s);
  state(volume, 3);
  EXPECT_EQ(render(volume, s), uncut);
  std::vector<int16_t> original = volume.samples;
  // A restore from a volume with bone added, then a depth cut and a rectangle cut, each without a new generation.
  Volume source = volume;
  source.box(8, 40, 4, 20, 10, 50, 1200);
  cut3drestore(volume.samples.data(), source.samples.data(), kSide, kSide, kSide);
  const std::vector<uint8_t> restored = render(volume, s);
  EXPECT_NE(restored, uncut);
  EXPECT_EQ(restored, fresh(render, volume, s));
  state(volume, 4);
  render(volume, s);
  cut3dexec(volume.samples.data(), kSide, kSide, kSide, 0.0f, 0.0f, 0.0f, 10);
  EXPECT_EQ(render(volume, s), fresh(render, volume, s));
  state(volume, 5);
  render(volume, s);
  cutroi(volume.samples.data(), kSide, kSide, kSide, 0.0f, 0.0f, 0.0f, -10.0f, -10.0f, 10.0f, 10.0f);
  EXPECT_EQ(render(volume, s), fresh(render, volume, s));
  volume.samples = original;
}

INSTANTIATE_TEST_SUITE_P(Renderers, KeptVolume,
                         ::testing::Values(RendererCase{"depth", depthPicture},
                                           RendererCase{"photoReal", photoRealPicture},
                                           RendererCase{"shadow", shadowPicture}),
                         [](const auto& info) { return std::string(info.param.name); });

// The promise is what makes the structures last: an edit the caller does not announce shows through the kept
// map (the rays still pass over the new bone), which proves the map was kept; withdrawing the promise, or
// stating a new generation, reads the volume afresh.
TEST(KeptVolumeMap, IsReusedUntilTheGenerationChanges) {
  Volume volume = phantom();
  const RenderSettings s;
  state(volume, 11);
  const std::vector<uint8_t> before = depthPicture(volume, s);
  volume.box(24, 40, 2, 12, 24, 40, 1500);  // in front of everything, where the map saw only air
  const std::vector<uint8_t> unannounced = depthPicture(volume, s);
  EXPECT_EQ(unannounced, before);
  const std::vector<uint8_t> edited = fresh(depthPicture, volume, s);
  EXPECT_NE(edited, before);
  state(volume, 12);
  EXPECT_EQ(depthPicture(volume, s), edited);
  state(volume, 0);
}

}  // namespace
