// The light volume the five-light sweep builds, value for value against the straightforward sweep.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "light_sweep.h"
#include "light_volume.h"
#include "phantom/phantom.h"
#include "reference_light.h"
#include "render_fixtures.h"

namespace {

struct SweepCase {
  const char* name;
  int size, side, workers;
  float a1, a2, a3;
  float zoom, panH, panV;
  float low, high;
  const float* slopes;  // five lights (horizontal, vertical)
};

void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }

// Lights of both signs; the steep ones throw their sources off the map and many cells away.
constexpr float kMixed[10] = {0.0875f, -0.268f, 0.5f, 0.1f, -0.4f, 0.3f, 0.2f, 0.6f, -0.1f, -0.5f};
constexpr float kSteep[10] = {2.2f, -1.5f, -3.0f, 0.7f, 1.25f, 2.9f, -0.9f, -2.6f, 0.33f, 1.7f};
// Light offsets near half a cell per layer, where the source index of neighbouring cells changes step.
constexpr float kHalfCell[10] = {0.5f, -0.5f, 0.25f, 0.75f, -0.75f, 0.5f, 1.5f, -0.25f, 0.0f, 0.0f};

// With side = nx and zoom 1 a light moves its slope times 2 cells per layer. Moves just off half-odd slopes
// round to the next cell at the larger column and row numbers only, so some neighbouring cells of one map
// row take sources two cells apart.
constexpr float kOff = 0x1p-21f;
constexpr float kRounding[10] = {0.5f - kOff, 0.5f - kOff,  -0.5f - kOff, 1.5f - kOff, 1.5f - kOff,
                                 -0.5f - kOff, 0.5f - kOff, 1.5f - kOff,  0.0f,        0.5f - kOff};

class LightSweepMatchesReference : public ::testing::TestWithParam<SweepCase> {};

TEST_P(LightSweepMatchesReference, EveryLightVolumeValueBitForBit) {
  const SweepCase& c = GetParam();
  const std::vector<int16_t> volume = kestrave::phantom::makeVolume(c.size, 7);
  std::vector<float> view = lumra_test::viewParams(0.0f, 0.0f, c.zoom, c.panH, c.panV);
  for (int k = 0; k < 10; ++k) view[k] = c.slopes[k];

  lumra::buildLightVolume(
      {volume.data(), c.size, c.size, c.size, c.side, c.low, c.high, c.a1, c.a2, c.a3, view.data(), c.workers});
  const std::unique_ptr<lumra::LightVolume> built = lumra::takeLightVolume();
  ASSERT_TRUE(built);
  const std::vector<float> expected = reference::lightSweep(volume.data(), c.size, c.size, c.size, c.side, c.low,
                                                            c.high, c.a1, c.a2, c.a3, view.data(), c.workers);
  const size_t layerSize = static_cast<size_t>(c.side) * c.side;
  int shadowed = 0;  // cells the volume darkened
  for (int layer = 0; layer < lumra::kLightLayers; ++layer) {
    const float* values = built->layer(layer);
    for (size_t cell = 0; cell < layerSize; ++cell) {
      const float want = expected[layer * layerSize + cell];
      shadowed += want < 1.0f;
      ASSERT_EQ(std::memcmp(&values[cell], &want, sizeof(float)), 0)
          << "layer " << layer << " row " << cell / c.side << " column " << cell % c.side << ": " << values[cell]
          << " instead of " << want;
    }
  }
  // Every case with a band must exercise absorption; without one, nothing is ever swept.
  if (c.side >= c.workers)
    EXPECT_GT(shadowed, 0);
  else
    EXPECT_EQ(shadowed, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LightSweepMatchesReference,
    ::testing::Values(
        SweepCase{"front", 40, 24, 4, 0, 0, 0, 1, 0, 0, 150, 400, kMixed},
        SweepCase{"turnedSteep", 40, 30, 5, 0.52f, 0.35f, 0, 1, 0, 0, 150, 400, kSteep},
        SweepCase{"allAnglesHalfCells", 36, 32, 8, 1.1f, -0.7f, 0.4f, 1, 0, 0, -300, 300, kHalfCell},
        SweepCase{"zoomPan", 40, 24, 3, 2.6f, 0.2f, -1.3f, 0.55f, 3.5f, -4.25f, -500, 600, kMixed},
        // Rows past the last whole band keep full light.
        SweepCase{"unevenBands", 33, 26, 4, 0.3f, 0.1f, 0, 1, 0, 0, -200, 500, kSteep},
        SweepCase{"sourcesOneApart", 32, 32, 4, 0, 0, 0, 1, 0, 0, 150, 400, kRounding},
        SweepCase{"oneWorker", 32, 20, 1, 0.2f, -0.3f, 0.1f, 1.4f, 2.0f, 1.0f, -300, 300, kHalfCell},
        // Fewer rows than workers: no band at all, full light everywhere but for nothing.
        SweepCase{"moreWorkersThanRows", 32, 6, 8, 0, 0, 0, 1, 0, 0, -300, 300, kMixed}),
    [](const ::testing::TestParamInfo<SweepCase>& info) { return std::string(info.param.name); });

}  // namespace
