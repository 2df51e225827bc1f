// Cutting the volume along the view (rectangle), across it (depth plane) and restoring it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "lumra.h"
#include "phantom/phantom.h"
#include "reference_light.h"
#include "render_fixtures.h"

namespace {

using lumra_test::Volume;

// View coordinates of sample (x, y, z): the view rotation inverted, written out.
void viewOf(int x, int y, int z, int nx, int ny, int nz, float a1, float a2, float a3, float& u, float& v, float& i) {
  const float c1 = std::cos(a1), s1 = std::sin(a1), c2 = std::cos(a2), s2 = std::sin(a2), c3 = std::cos(a3),
              s3 = std::sin(a3);
  const float xc = static_cast<float>(x) - nx / 2.0f, yc = static_cast<float>(y) - ny / 2.0f,
              zc = static_cast<float>(z) - nz / 2.0f;
  const float P = xc * c3 - zc * s3, Wp = xc * s3 + zc * c3;
  const float M = yc * c2 - Wp * s2;
  v = yc * s2 + Wp * c2;
  u = P * c1 - M * s1;
  i = P * s1 + M * c1;
}

void cutroiReference(Volume& volume, float a1, float a2, float a3, float uMin, float vMin, float uMax, float vMax) {
  for (int z = 0; z < volume.nz; ++z)
    for (int y = 0; y < volume.ny; ++y)
      for (int x = 0; x < volume.nx; ++x) {
        float u, v, i;
        viewOf(x, y, z, volume.nx, volume.ny, volume.nz, a1, a2, a3, u, v, i);
        if (uMin <= u && u <= uMax && vMin <= v && v <= vMax) volume.at(x, y, z) = -1000;
      }
}

// Truncation of a value known to be small, or a marker far outside.
int truncated(float value) {
  return std::fabs(value) < 1.0e9f ? static_cast<int>(value) : -2000000000;
}

float trilinf(const std::vector<float>& map, int width, int height, float x, float y, float z) {
  const int ix = static_cast<int>(x), iy = static_cast<int>(y), iz = static_cast<int>(z);
  const float fx = x - ix, fy = y - iy, fz = z - iz;
  auto at = [&](int a, int b, int c) { return map[a + size_t(width) * (b + size_t(height) * c)]; };
  const float c00 = at(ix, iy, iz) * (1.0f - fx) + at(ix + 1, iy, iz) * fx;
  const float c10 = at(ix, iy + 1, iz) * (1.0f - fx) + at(ix + 1, iy + 1, iz) * fx;
  const float c01 = at(ix, iy, iz + 1) * (1.0f - fx) + at(ix + 1, iy, iz + 1) * fx;
  const float c11 = at(ix, iy + 1, iz + 1) * (1.0f - fx) + at(ix + 1, iy + 1, iz + 1) * fx;
  const float c0 = c00 * (1.0f - fy) + c10 * fy;
  const float c1 = c01 * (1.0f - fy) + c11 * fy;
  return c0 * (1.0f - fz) + c1 * fz;
}

// The depth cut written out, every y row processed.
void cut3dexecReference(Volume& volume, float a1, float a2, float a3, int n) {
  const int nx = volume.nx, ny = volume.ny, nz = volume.nz;
  std::vector<float> map(size_t(nx) * 768 * 7, 0.0f);
  for (int q = 0; q < 7; ++q)
    for (int r = 0; r < 768; ++r)
      for (int c = 0; c < nx; ++c) {
        float x, y, z;
        reference::rotate(static_cast<float>(c) - nx / 2.0f, static_cast<float>(r - 384), static_cast<float>(n - 3 + q),
                          a1, a2, a3, nx, ny, nz, x, y, z);
        const int ix = truncated(x), iy = truncated(y), iz = truncated(z);
        if (!(0 <= ix && ix < nx - 1 && 0 <= iy && iy < ny - 1 && 0 <= iz && iz < nz - 1)) continue;
        const float s = reference::trilin16(volume.samples.data(), nx, ny, x, y, z);
        const float w = q <= 2 ? 0.0f : (q == 3 ? 0.5f : 1.0f);
        map[c + size_t(nx) * (r + 768 * q)] = w * s - (1.0f - w) * 1000.0f;
      }
  for (int z = 0; z < nz; ++z)
    for (int y = 0; y < ny; ++y)
      for (int x = 0; x < nx; ++x) {
        float u, v, i;
        viewOf(x, y, z, nx, ny, nz, a1, a2, a3, u, v, i);
        const float t = i - static_cast<float>(n - 3);
        const int it = truncated(t);
        if (it < 0) {
          volume.at(x, y, z) = -1000;
        } else if (it <= 5) {
          const float mc = u + nx / 2.0f, mr = v + 384.0f;
          const int ic = truncated(mc), ir = truncated(mr);
          if (0 <= ic && ic < nx - 1 && 0 <= ir && ir < 767)
            volume.at(x, y, z) = static_cast<int16_t>(static_cast<int>(trilinf(map, nx, 768, mc, mr, t) + 0.5f));
        }
      }
}

Volume phantom(int nx, int ny, int nz, uint32_t seed) {
  Volume volume(nx, ny, nz, 0);
  const int size = std::max(nx, std::max(ny, nz));
  const std::vector<int16_t> cube = kestrave::phantom::makeVolume(size, seed);
  for (int z = 0; z < nz; ++z)
    for (int y = 0; y < ny; ++y)
      for (int x = 0; x < nx; ++x) volume.at(x, y, z) = cube[x + size_t(size) * (y + size_t(size) * z)];
  return volume;
}

size_t airCount(const Volume& volume) {
  size_t count = 0;
  for (const int16_t s : volume.samples) count += s == -1000;
  return count;
}

// ---------------------------------------------------------------------------------------------------------

TEST(CutRectangle, WholeEmptyAndCentreSquare) {
  const Volume original = phantom(24, 20, 28, 4);
  struct Case {
    const char* name;
    float uMin, vMin, uMax, vMax;
  };
  for (const Case c : {Case{"whole", -100, -100, 100, 100}, Case{"emptyU", 5, -100, 4, 100},
                       Case{"emptyV", -100, 3, 100, 2}, Case{"centreSquare", -5, -5, 5, 5}}) {
    Volume volume = original;
    cutroi(volume.samples.data(), 24, 20, 28, 0, 0, 0, c.uMin, c.vMin, c.uMax, c.vMax);
    for (int z = 0; z < 28; ++z)
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 24; ++x) {
          // At zero angles u = x - nx/2 and v = z - nz/2 for every y.
          const bool inside = c.uMin <= x - 12 && x - 12 <= c.uMax && c.vMin <= z - 14 && z - 14 <= c.vMax;
          ASSERT_EQ(volume.at(x, y, z), inside ? -1000 : original.samples[x + 24 * (y + 20 * z)])
              << c.name << " " << x << "," << y << "," << z;
        }
  }
}

TEST(CutRectangle, TurnedViewsMatchReference) {
  const Volume original = phantom(30, 26, 22, 6);
  const float views[][7] = {{0.6f, 0.2f, 0.0f, -6.5f, -4.0f, 3.25f, 7.0f},
                            {-2.1f, 1.0f, 0.7f, -20.0f, -1.0f, 20.0f, 1.0f},
                            {1.5707964f, 0.0f, 0.0f, -3.0f, -30.0f, 3.0f, 30.0f}};
  for (const auto& w : views) {
    Volume fast = original, slow = original;
    cutroi(fast.samples.data(), 30, 26, 22, w[0], w[1], w[2], w[3], w[4], w[5], w[6]);
    cutroiReference(slow, w[0], w[1], w[2], w[3], w[4], w[5], w[6]);
    EXPECT_EQ(fast.samples, slow.samples) << w[0];
    EXPECT_GT(airCount(fast), airCount(original) + 100) << w[0];
  }
}

TEST(CutRestore, CopiesTheSavedVolumeBackByteForByte) {
  const Volume saved = phantom(24, 20, 28, 8);
  Volume volume = saved;
  cutroi(volume.samples.data(), 24, 20, 28, 0.4f, 0.3f, 0.2f, -6, -6, 6, 6);
  ASSERT_NE(volume.samples, saved.samples);
  cut3drestore(volume.samples.data(), saved.samples.data(), 24, 20, 28);
  EXPECT_EQ(volume.samples, saved.samples);
  // Sizes that are not all positive copy nothing, even when their product is.
  Volume untouched = volume;
  untouched.box(0, 3, 0, 3, 0, 3, 77);
  const Volume before = untouched;
  for (const int n : {0, -1}) {
    cut3drestore(untouched.samples.data(), saved.samples.data(), n, n, 20);
    cut3drestore(untouched.samples.data(), saved.samples.data(), 24, 0, 28);
  }
  EXPECT_EQ(untouched.samples, before.samples);
}

struct DepthCutCase {
  const char* name;
  int nx, ny, nz;
  float a1, a2, a3;
  int n;
};

class DepthCutMatchesReference : public ::testing::TestWithParam<DepthCutCase> {};

TEST_P(DepthCutMatchesReference, ByteForByte) {
  const DepthCutCase& c = GetParam();
  const Volume original = phantom(c.nx, c.ny, c.nz, 12);
  Volume fast = original, slow = original;
  cut3dexec(fast.samples.data(), c.nx, c.ny, c.nz, c.a1, c.a2, c.a3, c.n);
  cut3dexecReference(slow, c.a1, c.a2, c.a3, c.n);
  ASSERT_NE(slow.samples, original.samples);
  for (size_t k = 0; k < fast.samples.size(); ++k) ASSERT_EQ(fast.samples[k], slow.samples[k]) << "sample " << k;

  // The restore and the cut in one pass, over a volume holding something else entirely, and in place.
  Volume fromSource = phantom(c.nx, c.ny, c.nz, 5);
  fromSource.box(0, c.nx - 1, 0, c.ny - 1, 0, c.nz - 1, 1234);
  cut3dexecfrom(fromSource.samples.data(), original.samples.data(), c.nx, c.ny, c.nz, c.a1, c.a2, c.a3, c.n);
  for (size_t k = 0; k < fromSource.samples.size(); ++k)
    ASSERT_EQ(fromSource.samples[k], slow.samples[k]) << "sample " << k << " from the source";
  Volume inPlace = original;
  cut3dexecfrom(inPlace.samples.data(), inPlace.samples.data(), c.nx, c.ny, c.nz, c.a1, c.a2, c.a3, c.n);
  EXPECT_EQ(inPlace.samples, slow.samples);
}

// ny = 38: the last band also takes the two rows left over by four workers.
INSTANTIATE_TEST_SUITE_P(Views, DepthCutMatchesReference,
                         ::testing::Values(DepthCutCase{"front", 32, 32, 32, 0, 0, 0, 0},
                                           // The slabs reach the far face; an odd width.
                                           DepthCutCase{"frontAtTheFarFace", 33, 40, 36, 0, 0, 0, 17},
                                           // Odd depth: the slabs fall between whole samples.
                                           DepthCutCase{"frontOddDepth", 32, 31, 34, 0, 0, 0, -5},
                                           DepthCutCase{"turned", 40, 36, 44, 0.5f, 0.3f, 0, -4},
                                           DepthCutCase{"allAngles", 36, 38, 30, -1.2f, 0.8f, 2.1f, 6},
                                           DepthCutCase{"behind", 32, 32, 32, 3.14159265f, 0, 0, 10},
                                           // rows of several runs of samples, the cut crossing them at a slant
                                           DepthCutCase{"longRows", 150, 40, 48, 0.7f, -0.4f, 0.3f, 2},
                                           DepthCutCase{"alongRows", 130, 44, 36, 1.5707964f, 0, 0, -30}),
                         [](const ::testing::TestParamInfo<DepthCutCase>& info) {
                           return std::string(info.param.name);
                         });

// The program's volume size at zero angles with n = 0: view depth i = y - 256, t = y - 253. The map's rows
// reach z = 511 (v = 255, row 639), but that plane lies outside the interpolation range, so its cells stay 0
// and the fading rows at z = 511 take 0.
TEST(DepthCut, FullSizeFrontCutAtDepthZero) {
  constexpr int kSide = 512;
  Volume volume(kSide, kSide, kSide, 0);
  auto value = [](int x, int y, int z) { return static_cast<int16_t>((x * 7 + y * 13 + z * 29) % 3001 - 1500); };
  for (int z = 0; z < kSide; ++z)
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) volume.at(x, y, z) = value(x, y, z);
  cut3dexec(volume.samples.data(), kSide, kSide, kSide, 0.0f, 0.0f, 0.0f, 0);
  for (int z = 0; z < kSide; ++z)
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const int s = value(x, y, z);
        int expected = s;
        if (y <= 252) {
          expected = -1000;
        } else if (y <= 258 && x < kSide - 1 && z == kSide - 1) {
          expected = 0;
        } else if (y <= 255 && x < kSide - 1) {
          expected = -999;
        } else if (y == 256 && x < kSide - 1) {
          expected = static_cast<int>((static_cast<float>(s) - 1000.0f) / 2.0f + 0.5f);
        } else if (y <= 258 && x < kSide - 1) {
          expected = static_cast<int>(static_cast<float>(s) + 0.5f);
        }
        ASSERT_EQ(volume.at(x, y, z), expected) << x << "," << y << "," << z << " from " << s;
      }
}

// The address and thread sanitizers reserve far more address space than any limit here.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Caps the address space just above what the process holds, so the depth map (nx * 768 * 7 floats, 11 MiB)
// cannot be allocated, and cuts. Exits 0 when the volume is as it was.
void cutWithoutScratchMemory() {
  Volume volume(512, 8, 8, 0);
  for (size_t k = 0; k < volume.samples.size(); ++k) volume.samples[k] = static_cast<int16_t>(k % 2000 - 900);
  const std::vector<int16_t> before = volume.samples;
  long pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  if (pages <= 0) std::_Exit(2);
  const rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (4u << 20);
  const rlimit limit{cap, cap};
  if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
  // At zero angles and n = 0 the cut would turn row y = 0 to air.
  cut3dexec(volume.samples.data(), 512, 8, 8, 0.0f, 0.0f, 0.0f, 0);
  if (volume.samples != before) std::_Exit(1);
  // From a source: the restore still happens, as cut3drestore would have done it before the cut.
  std::vector<int16_t> restored(before.size(), 77);
  cut3dexecfrom(restored.data(), before.data(), 512, 8, 8, 0.0f, 0.0f, 0.0f, 0);
  std::_Exit(restored == before ? 0 : 4);
}

TEST(DepthCutDeathTest, MissingScratchMemoryLeavesTheVolumeUntouched) {
  EXPECT_EXIT(cutWithoutScratchMemory(), ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
