// The shadow grid (built row band by row band) and the renderer lit through it.
#include "shadow_volume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "lumra.h"
#include "phantom/phantom.h"
#include "reference_variants.h"
#include "render_fixtures.h"
#include "shadow_grid.h"

namespace {

using lumra_test::Volume;

using lumra_test::kUntouched;

Volume phantom(int size) {
  Volume volume(size, size, size, 0);
  volume.samples = kestrave::phantom::makeVolume(size, 7);
  return volume;
}

struct Light {
  float low = 150.0f, high = 400.0f;
  float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
  float lx = 0.0f, ly = 0.0f;
};

// The library's sweep over all rows into a grid of our own, layer 0 at full light.
std::vector<int16_t> sweptGrid(const Volume& volume, int M, const Light& light) {
  const int G = 3 * M;
  std::vector<int16_t> grid(size_t(G) * G * 256, -1);
  std::fill(grid.begin(), grid.begin() + size_t(G) * G, lumra::kFullLight);
  const lumra::ShadowGridGeometry geometry{volume.samples.data(),
                                           volume.nx,
                                           volume.ny,
                                           volume.nz,
                                           M,
                                           light.low,
                                           light.high,
                                           lumra::ViewRotation(light.a1, light.a2, light.a3),
                                           light.lx,
                                           light.ly,
                                           static_cast<float>(volume.nx - 1) / static_cast<float>(M - 1),
                                           static_cast<float>(volume.nz - 1) / static_cast<float>(M - 1)};
  lumra::sweepShadowRows(grid.data(), geometry, 0, G);
  return grid;
}

reference::ShadowGrid referenceGrid(const Volume& volume, int M, const Light& light, bool fixedInverse = false) {
  return {volume.samples.data(),
          volume.nx,
          volume.ny,
          volume.nz,
          M,
          light.low,
          light.high,
          light.a1,
          light.a2,
          light.a3,
          light.lx,
          light.ly,
          fixedInverse};
}

int16_t cell(const std::vector<int16_t>& grid, int G, int A, int j, int D) {
  return grid[A + size_t(G) * (j + size_t(G) * D)];
}

struct GridCase {
  const char* name;
  int size, M;
  Light light;
};

class ShadowGridMatchesReference : public ::testing::TestWithParam<GridCase> {};

TEST_P(ShadowGridMatchesReference, CellForCell) {
  const GridCase& c = GetParam();
  const Volume volume = phantom(c.size);
  const std::vector<int16_t> grid = sweptGrid(volume, c.M, c.light);
  const std::vector<int16_t> expected = referenceGrid(volume, c.M, c.light).all();
  size_t shadowed = 0;
  for (size_t i = 0; i < grid.size(); ++i) {
    ASSERT_EQ(grid[i], expected[i]) << "cell " << i;
    shadowed += grid[i] < 1000;
  }
  EXPECT_GT(shadowed, 0u) << "the case must cast a shadow";
}

// The library's shadow volume keeps only part of each column; every cell it answers is the swept one.
TEST_P(ShadowGridMatchesReference, LibraryVolumeAnswersEveryCellOfTheSweep) {
  const GridCase& c = GetParam();
  const Volume volume = phantom(c.size);
  const std::vector<int16_t> grid = sweptGrid(volume, c.M, c.light);
  const Light& l = c.light;
  lumra::buildShadowVolumeBanded(
      {volume.samples.data(), volume.nx, volume.ny, volume.nz, c.M, l.low, l.high, l.a1, l.a2, l.a3, l.lx, l.ly});
  const lumra::ShadowVolume shadow = lumra::takeShadowVolume();
  ASSERT_EQ(shadow.gridSize(), c.M);
  const int G = 3 * c.M;
  for (int D = 0; D < 256; ++D)
    for (int j = 0; j < G; ++j)
      for (int A = 0; A < G; ++A) ASSERT_EQ(shadow.cell(A, j, D), cell(grid, G, A, j, D)) << A << "," << j << "," << D;
}

INSTANTIATE_TEST_SUITE_P(Lights, ShadowGridMatchesReference,
                         ::testing::Values(GridCase{"straight", 24, 8, {150, 400, 0, 0, 0, 0, 0}},
                                           GridCase{"slanted", 24, 9, {-300, 300, 0, 0, 0, 0.35f, -0.6f}},
                                           GridCase{"turned", 28, 7, {-200, 500, 0.8f, -0.4f, 0.3f, -0.2f, 0.1f}},
                                           GridCase{"steep", 20, 10, {0, 100, 2.0f, 0.6f, -1.0f, 2.5f, 1.8f}}),
                         [](const ::testing::TestParamInfo<GridCase>& info) { return std::string(info.param.name); });

TEST(ShadowGrid, EmptyVolumeKeepsFullLightEverywhere) {
  const Volume empty(24, 24, 24, -1000);
  Light light;
  light.a1 = 0.5f;
  light.lx = 0.3f;
  light.ly = -0.2f;
  for (const int16_t value : sweptGrid(empty, 8, light)) ASSERT_EQ(value, 1000);
}

TEST(ShadowGrid, CellsBelowSixThousandthsStayDark) {
  struct Step {
    int before;
    float f;
    int after;
  };
  for (const Step step : {Step{5, 1.0f, 0}, Step{6, 1.0f, 6}, Step{1000, 1.0f, 1000}, Step{1000, 0.0f, 0},
                          Step{1000, 0.5f, 500}, Step{7, 0.5f, 4}, Step{11, 0.5f, 6},
                          // Thresholds the wrong way round: still a defined value.
                          Step{1000, -2.0f, 0}, Step{1000, 1e9f, 32767}, Step{1000, NAN, 0}})
    EXPECT_EQ(lumra::attenuate(step.before, step.f), step.after) << step.before << " " << step.f;
  // Full light passes any transmittance unchanged (the sweep relies on it outside the volume).
  for (int E = 6; E <= 32767; ++E) ASSERT_EQ(lumra::attenuate(E, 1.0f), E);
  // Dense slabs push many cells below 6; none of them ever lights up again.
  Volume volume(24, 24, 24, -1000);
  for (int y = 4; y < 20; y += 4) volume.box(3, 20, y, y + 1, 3, 20, 600);
  Light light;
  light.low = 0.0f;
  light.high = 700.0f;  // each slab lets about a seventh through
  light.lx = 0.2f;
  const int M = 8, G = 24;
  const std::vector<int16_t> grid = sweptGrid(volume, M, light);
  size_t darkened = 0;
  for (int D = 1; D < 256; ++D)
    for (int j = 0; j < G; ++j)
      for (int A = 0; A < G; ++A)
        if (cell(grid, G, A, j, D - 1) < 6) {
          ++darkened;
          ASSERT_EQ(cell(grid, G, A, j, D), 0) << A << "," << j << "," << D;
        }
  EXPECT_GT(darkened, 0u);
}

// Without slopes the cells follow straight rays along the depth: at zero angles the shadow of a block has
// the same footprint in every layer behind it; slanted light moves it from layer to layer.
TEST(ShadowGrid, ZeroSlopesGiveAnUnshearedGrid) {
  Volume volume(24, 24, 24, -1000);
  volume.box(8, 13, 4, 6, 10, 17, 1000);
  Light light;
  light.low = 0.0f;
  light.high = 2000.0f;
  const int M = 8, G = 24;
  auto footprint = [&](const std::vector<int16_t>& grid, int D) {
    std::vector<bool> dim(size_t(G) * G);
    for (int j = 0; j < G; ++j)
      for (int A = 0; A < G; ++A) dim[A + size_t(G) * j] = cell(grid, G, A, j, D) < 1000;
    return dim;
  };
  // Depth d = 2D - 12 - 5 runs past the block (y = d + 12, so y = 6 at D = 5) within the first layers.
  const std::vector<int16_t> straight = sweptGrid(volume, M, light);
  const std::vector<bool> behind = footprint(straight, 8);
  EXPECT_GT(std::count(behind.begin(), behind.end(), true), 0);
  for (const int D : {12, 60, 255}) EXPECT_EQ(footprint(straight, D), behind) << "layer " << D;
  // Each dimmed cell lies over the block's x and z range: u = (23 / 7) (A - 12), x = u + 12.
  for (int j = 0; j < G; ++j)
    for (int A = 0; A < G; ++A)
      if (behind[A + size_t(G) * j]) {
        const float x = 23.0f / 7.0f * static_cast<float>(A - 12) + 12.0f;
        const float z = 23.0f / 7.0f * static_cast<float>(j - 12) + 12.0f;
        EXPECT_TRUE(x > 7.0f && x < 14.0f && z > 9.0f && z < 18.0f) << A << "," << j;
      }
  // ... and every cell well inside that range is dimmed.
  for (int j = 0; j < G; ++j)
    for (int A = 0; A < G; ++A) {
      const float x = 23.0f / 7.0f * static_cast<float>(A - 12) + 12.0f;
      const float z = 23.0f / 7.0f * static_cast<float>(j - 12) + 12.0f;
      if (x > 8.5f && x < 12.5f && z > 10.5f && z < 16.5f) {
        EXPECT_TRUE(behind[A + size_t(G) * j]) << A << "," << j;
      }
    }
  // A slanted light dims cells whose straight ray would miss the block.
  light.lx = 1.5f;
  const std::vector<bool> sheared = footprint(sweptGrid(volume, M, light), 60);
  bool outside = false;
  for (int j = 0; j < G; ++j)
    for (int A = 0; A < G; ++A) {
      const float x = 23.0f / 7.0f * static_cast<float>(A - 12) + 12.0f;
      outside |= sheared[A + size_t(G) * j] && !(x > 7.0f && x < 14.0f);
    }
  EXPECT_TRUE(outside);
}

struct Scene : lumra_test::RenderSettings {
  Scene() {
    view = lumra_test::viewParams(0.0875f, -0.268f, 0.5f, 9.0f, 9.0f);  // zoom, pan unread
    view[2] = 0.3f;  // the light of the shadow volume
    view[3] = -0.25f;
  }
  Light light() const { return {low, high, a1, a2, a3, view[2], view[3]}; }
};

std::vector<uint8_t> renderShadowed(const Volume& volume, int width, int height, int M, const Scene& s) {
  std::vector<uint8_t> picture(size_t(width) * height * 3, kUntouched);
  vr3dz9ms(picture.data(), volume.samples.data(), s.colours.data(), volume.nx, volume.ny, volume.nz, width, height, M,
           s.low, s.high, s.a1, s.a2, s.a3, s.view.data(), s.ambient, s.material.data());
  return picture;
}

void buildBanded(const Volume& volume, int M, const Scene& s) {
  vr3dsd9ms(nullptr, volume.samples.data(), volume.nx, volume.ny, volume.nz, 0, 0, M, s.low, s.high, s.a1, s.a2, s.a3,
            s.view[2], s.view[3]);
}

// The reference picture; `grid` gives the shadow cells, or null for full light.
std::vector<uint8_t> referencePicture(const Volume& volume, int width, int height, int M, const Scene& s,
                                      const reference::ShadowGrid* grid) {
  reference::VariantOptions o;
  o.pixels = reference::VariantOptions::Pixels::kPlain;
  o.rounded = true;
  o.workers = 8;
  std::map<std::pair<int, int>, std::vector<int16_t>> columns;
  if (grid) {
    const auto cellValue = [&](int A, int j, int D) -> int16_t {
      auto found = columns.find({A, j});
      if (found == columns.end()) found = columns.emplace(std::make_pair(A, j), grid->column(A, j)).first;
      return found->second[D];
    };
    o.light = [&, cellValue](int r, int c, int h) {
      return reference::shadowFetch(cellValue, width, height, M, c, r, h, s.view[2], s.view[3]);
    };
  }
  std::vector<uint8_t> picture(size_t(width) * height * 3, kUntouched);
  reference::variantRender(o, picture.data(), volume.samples.data(), s.colours.data(), volume.nx, volume.ny, volume.nz,
                           width, height, s.low, s.high, s.a1, s.a2, s.a3, s.view.data(), s.ambient, s.material.data());
  return picture;
}

size_t litPixels(const std::vector<uint8_t>& picture) {
  size_t lit = 0;
  for (size_t i = 0; i + 2 < picture.size(); i += 3) lit += (picture[i] | picture[i + 1] | picture[i + 2]) != 0;
  return lit;
}

struct RenderCase {
  const char* name;
  int size, width, height, M;
  float a1, a2, a3, lx, ly;
  bool shadowInView;
};

class ShadowedRendererMatchesReference : public ::testing::TestWithParam<RenderCase> {};

TEST_P(ShadowedRendererMatchesReference, ByteForByte) {
  const RenderCase& c = GetParam();
  const Volume volume = phantom(c.size);
  Scene s;
  s.low = -200.0f;
  s.a1 = c.a1;
  s.a2 = c.a2;
  s.a3 = c.a3;
  s.view[2] = c.lx;
  s.view[3] = c.ly;
  buildBanded(volume, c.M, s);
  const std::vector<uint8_t> picture = renderShadowed(volume, c.width, c.height, c.M, s);
  const reference::ShadowGrid grid = referenceGrid(volume, c.M, s.light());
  const std::vector<uint8_t> expected = referencePicture(volume, c.width, c.height, c.M, s, &grid);
  ASSERT_GT(litPixels(expected), 0u);
  EXPECT_EQ(picture, expected);
  if (c.shadowInView) {
    EXPECT_NE(expected, referencePicture(volume, c.width, c.height, c.M, s, nullptr)) << "the shadow must show";
  }
}

INSTANTIATE_TEST_SUITE_P(Views, ShadowedRendererMatchesReference,
                         ::testing::Values(RenderCase{"front", 32, 32, 32, 12, 0, 0, 0, 0.3f, -0.25f, true},
                                           // G = 15: no worker band at all, every grid row is swept as a leftover.
                                           RenderCase{"smallGrid", 24, 24, 24, 5, 0.3f, 0.2f, 0, 0.6f, 0.4f, true},
                                           // A steep light: lookups far from the picture's own grid rows.
                                           RenderCase{"steepLight", 24, 24, 20, 20, 0.2f, 0, 0, 0.4f, 12.0f, false},
                                           // H = 21: rows 16 .. 20 belong to no worker.
                                           RenderCase{"turned", 28, 30, 21, 14, 1.1f, -0.5f, 0.4f, -0.5f, 0.3f, true}),
                         [](const ::testing::TestParamInfo<RenderCase>& info) { return std::string(info.param.name); });

TEST(ShadowedRenderer, SingleThreadedBuilderUsesGridSize200) {
  const Volume volume = phantom(24);
  Scene s;
  s.low = -200.0f;
  s.a1 = 0.4f;
  vr3dsd9(nullptr, volume.samples.data(), 24, 24, 24, 0, 0, s.low, s.high, s.a1, s.a2, s.a3, s.view[2], s.view[3]);
  const std::vector<uint8_t> picture = renderShadowed(volume, 24, 24, 200, s);
  const reference::ShadowGrid grid = referenceGrid(volume, 200, s.light(), true);
  const std::vector<uint8_t> expected = referencePicture(volume, 24, 24, 200, s, &grid);
  EXPECT_EQ(picture, expected);
  EXPECT_NE(expected, referencePicture(volume, 24, 24, 200, s, nullptr));
}

// An empty volume lets all light through: the picture equals one rendered without a shadow volume.
TEST(ShadowedRenderer, GridOfAnEmptyVolumeLeavesThePictureUnshadowed) {
  const Volume volume = phantom(32);
  const Volume empty(32, 32, 32, -1000);
  Scene s;
  s.low = -200.0f;
  buildBanded(empty, 12, s);
  const std::vector<uint8_t> lit = renderShadowed(volume, 32, 32, 12, s);
  const std::vector<uint8_t> unshadowed = referencePicture(volume, 32, 32, 12, s, nullptr);
  EXPECT_GT(litPixels(unshadowed), 0u);
  EXPECT_EQ(lit, unshadowed);
}

// Without a builder (or after the renderer has released the volume, or for another grid size) the
// renderer lights every sample fully and does not crash.
TEST(ShadowedRenderer, MissingShadowVolumeMeansFullLight) {
  const Volume volume = phantom(32);
  Scene s;
  s.low = -200.0f;
  const std::vector<uint8_t> unshadowed = referencePicture(volume, 32, 32, 12, s, nullptr);
  EXPECT_EQ(renderShadowed(volume, 32, 32, 12, s), unshadowed);

  buildBanded(volume, 12, s);
  const std::vector<uint8_t> shadowed = renderShadowed(volume, 32, 32, 12, s);
  EXPECT_NE(shadowed, unshadowed);
  EXPECT_EQ(renderShadowed(volume, 32, 32, 12, s), unshadowed) << "the first render releases the volume";

  buildBanded(volume, 12, s);
  EXPECT_EQ(renderShadowed(volume, 32, 32, 10, s), unshadowed) << "a grid of another size is not read";
  EXPECT_EQ(renderShadowed(volume, 32, 32, 12, s), unshadowed);

  // Unusable grid sizes build nothing.
  for (const int M : {1, 0, -3}) {
    buildBanded(volume, M, s);
    EXPECT_EQ(renderShadowed(volume, 32, 32, M, s), unshadowed) << "grid size " << M;
  }
}

TEST(ShadowedRenderer, RebuildingReplacesTheShadowVolume) {
  const Volume volume = phantom(32);
  const Volume empty(32, 32, 32, -1000);
  Scene s;
  s.low = -200.0f;
  buildBanded(volume, 12, s);
  buildBanded(empty, 12, s);
  EXPECT_EQ(renderShadowed(volume, 32, 32, 12, s), referencePicture(volume, 32, 32, 12, s, nullptr));
}

}  // namespace
