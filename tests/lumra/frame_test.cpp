// Presence test, trilinear sampler and gradient shader of the rendering library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "gradient_lanes.h"
#include "gradient_shading.h"
#include "lumra.h"
#include "phantom/phantom.h"
#include "ray_caster.h"
#include "reference_renderer.h"
#include "surface_shading.h"
#include "trilinear.h"

namespace {

TEST(LumraPresence, CopiesTheValueExactly) {
  const int32_t values[] = {
      0, 1, -1, 123456789, -987654321, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
  for (const int32_t value : values) {
    int32_t destination = 0x5A5A5A5A;
    vr3dtst(&destination, &value);
    EXPECT_EQ(destination, value);
  }
}

// For rays of many views, sizes and offsets (some far outside): every step whose position passes the bounds test
// lies in the clipped range, every step of the inner range passes it, and the inner range holds nearly all of them.
// Both for a single ray and for a clipper shared by the rays of a larger picture.
TEST(RayClipping, KeepsEveryInsideStepAndItsInnerRangeLiesInside) {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> angle(-3.2f, 3.2f);
  std::uniform_real_distribution<float> offset(-60.0f, 60.0f);
  std::uniform_int_distribution<int> size(8, 70);
  long insideSteps = 0, innerSteps[2] = {0, 0};
  for (int trial = 0; trial < 3000; ++trial) {
    const int nx = size(random), ny = size(random), nz = size(random);
    const bool headOn = trial % 6 == 0;  // x stays put: u + halfX, here next to an edge of the bounds
    const float a1 = headOn ? 0.0f : angle(random), a2 = trial % 4 == 0 ? 0.0f : angle(random);
    const float a3 = headOn || trial % 3 ? 0.0f : angle(random);
    lumra::RenderFrame frame(nullptr, nullptr, nullptr, nx, ny, nz, 16, 16, 0.0f, 1.0f, a1, a2, a3);
    float u = offset(random), v = offset(random);
    if (trial % 5 == 0) u = static_cast<float>(trial % 7) - 3.0f;  // through the middle, often axis-aligned
    if (headOn) {
      const float nearEdge[] = {-0.25f, -1e-5f, 0.0f, 1e-5f, 0.25f};
      const float edge = trial % 12 == 0 ? 3.0f : static_cast<float>(nx - 3);
      u = edge + nearEdge[(trial / 6) % 5] - frame.halfX;
    }
    if (trial % 97 == 0) v = 3.0e6f;  // far outside any view
    const int steps = (ny / 2) * 2;
    int first[2] = {0, 0}, end[2] = {steps, steps}, innerFirst[2] = {-1, -1}, innerEnd[2] = {-1, -1};
    lumra::clipRaySteps<2>(frame, u, v, -static_cast<double>(ny / 2), 1.0, first[0], end[0], 0.0, &innerFirst[0],
                           &innerEnd[0]);
    const double pictureBound = std::max(130.0, std::fabs(double(u)) + std::fabs(double(v)));
    lumra::StepClipper<2>(frame, -static_cast<double>(ny / 2), 1.0, steps, pictureBound)
        .clip(u, v, first[1], end[1], &innerFirst[1], &innerEnd[1]);
    for (int way = 0; way < 2; ++way) {
      ASSERT_LE(innerFirst[way], innerEnd[way]);
      for (int step = 0; step < steps; ++step) {
        const lumra::Point3 p =
            frame.rotation.map(u, v, static_cast<float>(step - ny / 2), frame.halfX, frame.halfY, frame.halfZ);
        const bool inside =
            lumra::strictlyInside<2>(p.x, nx) && lumra::strictlyInside<2>(p.y, ny) && lumra::strictlyInside<2>(p.z, nz);
        const bool inner = step >= innerFirst[way] && step < innerEnd[way];
        if (inside) {
          ASSERT_TRUE(step >= first[way] && step < end[way]) << "trial " << trial << " way " << way << " step " << step;
        }
        if (inner) {
          ASSERT_TRUE(inside) << "trial " << trial << " way " << way << " step " << step;
        }
        if (!headOn) {  // rays along an edge lie mostly within the rounding margin
          insideSteps += inside && way == 0;
          innerSteps[way] += inner;
        }
      }
    }
  }
  EXPECT_GT(insideSteps, 5000);
  for (const long inner : innerSteps) EXPECT_GT(inner, insideSteps * 9 / 10) << inner << " of " << insideSteps;
}

class SamplingTest : public ::testing::Test {
 protected:
  static constexpr int kSize = 40;
  std::vector<int16_t> volume = kestrave::phantom::makeVolume(kSize, 7);

  // Each of the `count` lanes of `lit` against the oracle at the same position; surfaces counts the lanes that
  // lie on a surface.
  void expectLanesMatchReference(const float* xs, const float* ys, const float* zs, int count, float a1, float a2,
                                 float a3, float h, float l, const lumra::SurfaceLights& lit, int& surfaces) {
    for (int lane = 0; lane < count; ++lane) {
      const reference::Shade slow =
          reference::gradshade(volume.data(), kSize, kSize, xs[lane], ys[lane], zs[lane], a1, a2, a3, h, l, h, l);
      ASSERT_EQ(lit.surface[lane], slow.surface) << xs[lane] << "," << ys[lane] << "," << zs[lane];
      if (!slow.surface) continue;
      ++surfaces;
      ASSERT_EQ(lit.diffuse[lane], slow.diffuse) << xs[lane] << "," << ys[lane] << "," << zs[lane];
      ASSERT_EQ(lit.specular[lane], slow.specular) << xs[lane] << "," << ys[lane] << "," << zs[lane];
    }
  }
};

TEST_F(SamplingTest, TrilinearReturnsStoredSampleAtIntegerPositions) {
  for (int z = 0; z < kSize - 1; z += 3)
    for (int y = 0; y < kSize - 1; y += 2)
      for (int x = 0; x < kSize - 1; ++x) {
        const float expected = volume[x + kSize * (y + kSize * z)];
        ASSERT_EQ(lumra::trilin16(volume.data(), kSize, kSize, float(x), float(y), float(z)), expected)
            << x << "," << y << "," << z;
      }
}

TEST_F(SamplingTest, TrilinearBlendsBetweenSamples) {
  std::vector<int16_t> ramp(8 * 8 * 8);
  for (int z = 0; z < 8; ++z)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) ramp[x + 8 * (y + 8 * z)] = int16_t(x + 10 * y + 100 * z);
  // A linear field is reproduced exactly at dyadic fractions.
  EXPECT_EQ(lumra::trilin16(ramp.data(), 8, 8, 2.5f, 3.25f, 4.75f), 2.5f + 32.5f + 475.0f);
  EXPECT_EQ(lumra::trilin16(ramp.data(), 8, 8, 0.0f, 0.0f, 6.5f), 650.0f);
}

// Positions just below powers of two make p + 1 round differently from p, the case the shared-block
// path of the shader must hand over to per-value interpolation.
TEST_F(SamplingTest, GradientShaderMatchesReferenceEverywhere) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> position(2.0f, kSize - 3.0f);
  std::uniform_real_distribution<float> angle(-3.2f, 3.2f);
  std::vector<float> tricky = {3.0f, 7.9999995f, 15.999999f, 31.999998f, 16.0f, 8.5f, 31.000002f};
  for (int trial = 0; trial < 4000; ++trial) {
    float x = position(random), y = position(random), z = position(random);
    if (trial % 4 == 1) x = tricky[trial % tricky.size()];
    if (trial % 4 == 2) y = tricky[(trial / 4) % tricky.size()];
    if (trial % 4 == 3) z = tricky[(trial / 8) % tricky.size()];
    const float a1 = angle(random), a2 = angle(random), a3 = trial % 3 == 0 ? 0.0f : angle(random);
    const float h = 0.3f, l = -0.2f;
    const lumra::SurfaceLight fast =
        lumra::gradshade(volume.data(), kSize, kSize, x, y, z, lumra::ViewRotation(a1, a2, a3),
                         lumra::LightSlopes::of(h, l), lumra::LightSlopes::halfwayOf(h, l));
    const reference::Shade slow = reference::gradshade(volume.data(), kSize, kSize, x, y, z, a1, a2, a3, h, l, h, l);
    ASSERT_EQ(fast.surface, slow.surface) << x << "," << y << "," << z;
    if (!slow.surface) continue;
    ASSERT_EQ(fast.diffuse, slow.diffuse) << x << "," << y << "," << z;
    ASSERT_EQ(fast.specular, slow.specular) << x << "," << y << "," << z;
  }
}

// The same positions shaded several at a time (1 to 8 per call, irregular and spare lanes among them) give
// exactly the answers of the single-position shader's oracle.
TEST_F(SamplingTest, GradientShaderInLanesMatchesReference) {
  std::mt19937 random(12);
  std::uniform_real_distribution<float> position(2.0f, kSize - 3.0f);
  std::uniform_real_distribution<float> angle(-3.2f, 3.2f);
  const std::vector<float> tricky = {3.0f, 7.9999995f, 15.999999f, 31.999998f, 16.0f, 8.5f, 31.000002f};
  int surfaces = 0;
  for (int group = 0; group < 600; ++group) {
    const int count = 1 + group % lumra::kShadeLanes;
    float xs[lumra::kShadeLanes], ys[lumra::kShadeLanes], zs[lumra::kShadeLanes];
    for (int lane = 0; lane < count; ++lane) {
      xs[lane] = position(random);
      ys[lane] = position(random);
      zs[lane] = position(random);
      const int pick = (group + lane) % 5;
      if (pick == 1) xs[lane] = tricky[(group + lane) % tricky.size()];
      if (pick == 2) ys[lane] = tricky[group % tricky.size()];
      if (pick == 3) zs[lane] = tricky[lane % tricky.size()];
    }
    const float a1 = angle(random), a2 = angle(random), a3 = group % 3 == 0 ? 0.0f : angle(random);
    const float h = group % 2 ? 0.3f : -1.7f, l = -0.2f;
    lumra::SurfaceLights lit;
    lumra::gradshadeLanes(volume.data(), kSize, kSize, xs, ys, zs, count, lumra::ViewRotation(a1, a2, a3),
                          lumra::LightSlopes::of(h, l), lumra::LightSlopes::halfwayOf(h, l), lit);
    expectLanesMatchReference(xs, ys, zs, count, a1, a2, a3, h, l, lit, surfaces);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(surfaces, 1000);
}

// In views along the axes: groups of whole positions read straight from the block, and groups with one position
// off the grid, give exactly the oracle's answers.
TEST_F(SamplingTest, GradientShaderInLanesOnWholeSamplesMatchesReference) {
  std::mt19937 random(21);
  std::uniform_int_distribution<int> whole(2, kSize - 3);
  std::uniform_real_distribution<float> offGrid(2.0f, kSize - 3.0f);
  int surfaces = 0;
  for (int group = 0; group < 300; ++group) {
    const int count = 1 + group % lumra::kShadeLanes;
    float xs[lumra::kShadeLanes], ys[lumra::kShadeLanes], zs[lumra::kShadeLanes];
    for (int lane = 0; lane < count; ++lane) {
      xs[lane] = static_cast<float>(whole(random));
      ys[lane] = static_cast<float>(whole(random));
      zs[lane] = static_cast<float>(whole(random));
    }
    if (group % 3 == 0) ys[group % count] = offGrid(random);
    const float a1 = group % 2 ? 0.0f : 0.3f, h = 0.3f, l = -0.2f;
    lumra::SurfaceLights lit;
    lumra::gradshadeLanes<true>(volume.data(), kSize, kSize, xs, ys, zs, count, lumra::ViewRotation(a1, 0.0f, 0.0f),
                                lumra::LightSlopes::of(h, l), lumra::LightSlopes::halfwayOf(h, l), lit);
    expectLanesMatchReference(xs, ys, zs, count, a1, 0.0f, 0.0f, h, l, lit, surfaces);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(surfaces, 500);
}

TEST(GradientShader, UniformRegionHasNoSurfaceAndAStepHasOne) {
  std::vector<int16_t> volume(16 * 16 * 16, 700);
  const lumra::ViewRotation rotation(0.4f, -0.3f, 0.2f);
  const auto light = lumra::LightSlopes::of(0.1f, 0.2f);
  const auto halfway = lumra::LightSlopes::halfwayOf(0.1f, 0.2f);
  EXPECT_FALSE(lumra::gradshade(volume.data(), 16, 16, 7.3f, 8.6f, 6.1f, rotation, light, halfway).surface);
  // A face normal to y seen head-on: the normal points along the depth, so both cosines are those of the lights.
  for (int z = 0; z < 16; ++z)
    for (int y = 8; y < 16; ++y)
      for (int x = 0; x < 16; ++x) volume[x + 16 * (y + 16 * z)] = -1000;
  const lumra::SurfaceLight lit =
      lumra::gradshade(volume.data(), 16, 16, 7.0f, 8.0f, 7.0f, lumra::ViewRotation(0, 0, 0), light, halfway);
  ASSERT_TRUE(lit.surface);
  EXPECT_NEAR(lit.diffuse, 1.0f / std::sqrt(0.01f + 0.04f + 1.0f), 1e-6f);
  EXPECT_NEAR(lit.specular, 1.0f / std::sqrt(0.0025f + 0.01f + 1.0f), 1e-6f);
}

// The shading factor leaves out the specular power only where adding it could not change the sum, and skips
// that test where the power counts: every answer equals the plain formula bit for bit, across materials,
// exponents and cosines up to 1.
TEST(MaterialFactor, EqualsThePlainFormulaBitForBit) {
  std::mt19937 random(17);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const float exponents[] = {0.5f, 1.0f, 1.5f, 7.0f, 60.0f, 60.5f, 200.0f, -2.0f, 0.0f};
  const float specularWeights[] = {0.5f, 0.0f, -0.3f, 1.0e-6f, 100.0f};
  const float diffuseWeights[] = {0.95f, 0.0f, 1.0e-20f, -0.5f};
  const float ambients[] = {0.0f, 0.35f, 1.0f, 1.0e-3f};
  int shortcuts = 0, quiet = 0, loud = 0, checks = 0;
  for (const float n : exponents)
    for (const float ks : specularWeights)
      for (const float kd : diffuseWeights)
        for (const float ambient : ambients) {
          const lumra::PhongMaterial material{n, kd, ks, ambient};
          // The call's limit below which the power is not even bounded; the diffuse cosine may pass 1 a little.
          const float quietLimit = material.quietSpecularLimit();
          const float loudLimit = material.loudSpecularLimit();
          for (int k = 0; k < 300; ++k) {
            float specular = unit(random);
            if (k % 10 == 1) specular = 1.0f - unit(random) * 1.0e-6f;  // next to 1, where the power stays large
            if (k % 10 == 2) specular = 0.0f;
            if (k % 10 == 3) specular = 0.7f + 0.1f * unit(random);  // about where the power reaches the threshold
            if (k % 10 == 4 && quietLimit > 0.0f) specular = quietLimit * (1.0f - 1.0e-7f * (k % 3));  // at the limit
            const float diffuse = k % 7 == 0 ? 0.0f : (k % 7 == 1 ? 1.0009f : unit(random));
            const float plain = ks * std::pow(specular, n) + kd * ((1.0f - ambient) * diffuse + ambient);
            const lumra::SurfaceLight light{true, diffuse, specular};
            for (const float fast : {material.factor(light), material.factor(light, quietLimit, loudLimit)})
              ASSERT_EQ(std::memcmp(&fast, &plain, sizeof fast), 0)
                  << "n " << n << " ks " << ks << " kd " << kd << " ambient " << ambient << " specular " << specular
                  << " diffuse " << diffuse << ": " << fast << " vs " << plain;
            shortcuts += material.specularVanishes(specular, kd * ((1.0f - ambient) * diffuse + ambient));
            quiet += specular <= quietLimit;
            loud += specular >= loudLimit;
            ++checks;
          }
        }
  // Both ways are taken often, and the call's limit often spares the bound.
  EXPECT_GT(shortcuts, checks / 10);
  EXPECT_LT(shortcuts, checks * 9 / 10);
  EXPECT_GT(quiet, checks / 20);
  EXPECT_GT(loud, checks / 20);
  // The program's default material: cosines up to about 0.7 need neither the power nor its bound.
  EXPECT_GT((lumra::PhongMaterial{60.0f, 0.95f, 0.5f, 0.35f}.quietSpecularLimit()), 0.65f);
  // ... and from about 0.75 on the power is taken without its bound.
  EXPECT_LT((lumra::PhongMaterial{60.0f, 0.95f, 0.5f, 0.35f}.loudSpecularLimit()), 0.75f);
}

}  // namespace
