/*
 * Tests the assembly of catalogued slices into a 512-plane volume, the interpolation between two
 * slices and the section shown from the result. The fixture writes one file with a few distinct
 * synthetic slices and fills a catalogue whose entries point into it, so expected voxels can be
 * recomputed from their coordinates and the entry number. Some tests run the assembly directly
 * through assemble(); others go through Volmake to see the dialogs, hooks and volume state too. A
 * test has to call catalogue() before it assembles, and the latest call decides what slice()
 * predicts.
 */
#include "volume/volume_assembly.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frame/slice_loader.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"
#include "volume/volume_make.h"

namespace kestrave::volume {
namespace {

using testing::ScriptedDialogs;
using testing::TempFolder;

// Two bytes per stored sample; catalogue() multiplies this by the slice number to place an entry
// in the shared file.
constexpr size_t kSliceBytes = size_t{frame::kSliceSamples} * 2;

// Stored value of pixel (x, y) in distinct slice s.
int16_t storedValue(int x, int y, int s) {
  // The remainder keeps the values between 1000 and 1096. Neighbouring slices differ at every
  // pixel because a step of 11 is no multiple of 97: pixel (0, 0) holds 1000 in slice 0 and 1011
  // in slice 1.
  return static_cast<int16_t>(1000 + (x * 3 + y * 5 + s * 11) % 97);
}
// Intercepts alternate so that taking the offset of the wrong entry shows.
int16_t interceptOf(int entry) {
  // Added to stored values of 1000 to 1096, -1000 gives 0 to 96 and -1024 gives -24 to 72, so
  // halves get rounded on both sides of zero.
  return static_cast<int16_t>(entry % 2 == 0 ? -1000 : -1024);
}

// Holds what one assembly needs. The program state is made anew in SetUp, so no test sees the
// catalogue or the slice buffers of another.
class AssemblyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state_ = std::make_unique<frame::ProgramState>();
    state_->appFolder = folder_.folder();
  }

  // n entries `spacing` mm apart, entry i reading distinct slice i % distinct of one file.
  void catalogue(int n, float spacing, float pixelSpacing, int distinct = 8) {
    // Only the distinct slices are written, however many entries refer to them: with the default
    // of 8, entries 0, 8 and 16 read the same bytes.
    std::vector<int16_t> samples(static_cast<size_t>(distinct) * frame::kSliceSamples);
    for (int s = 0; s < distinct; ++s) {
      for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
          samples[static_cast<size_t>(s) * frame::kSliceSamples + static_cast<size_t>(y) * 512 + x] =
              storedValue(x, y, s);
    }
    const std::string path = folder_.writeSamples("slices.bin", samples);
    // slice() needs the same divisor to get from an entry back to its pixels.
    distinct_ = distinct;
    frame::ImageCatalogue& catalogue = state_->imageCatalogue;
    // A later call with fewer entries lowers the count and leaves the old entries behind it in
    // place.
    catalogue.count = static_cast<int16_t>(n);
    for (int i = 0; i < n; ++i) {
      frame::CatalogueEntry& entry = catalogue.entries[static_cast<size_t>(i)];
      entry.fileName = "slices.bin";
      entry.filePath = path;
      entry.matrixSize = 512;
      entry.pixelDataOffset = static_cast<int32_t>((i % distinct) * kSliceBytes);
      entry.rescaleIntercept = interceptOf(i);
      entry.slicePosition = 20.0f + spacing * static_cast<float>(i);
    }
    state_->pixelSpacing = pixelSpacing;
  }

  // Stored value without an intercept; the caller adds that of the entry loaded last, which need
  // not be this one.
  int16_t slice(int entry, int x, int y) const { return storedValue(x, y, entry % distinct_); }

  // Runs the assembly with callbacks that do nothing for a null pointer. `started` collects plane
  // numbers in call order and `done` counts finished planes, so a test can tell a plane that was
  // begun from one that was completed.
  AssemblyResult assemble(VolumeBuffer& volume, std::vector<int>* started = nullptr, int* done = nullptr) {
    AssemblyProgress progress;
    progress.planeStarted = [started](int k) {
      if (started) started->push_back(k);
    };
    progress.planeDone = [done] {
      if (done) ++*done;
    };
    return assembleVolume(*state_, volume, tessik_, dialogs_, progress);
  }

  // Checks a grid of every third row and fifth column. A failing ASSERT_EQ returns from this
  // helper only, so the calling test goes on with its next plane.
  static void expectAirPlane(const VolumeBuffer& volume, int z) {
    for (int y = 0; y < 512; y += 3)
      for (int x = 0; x < 512; x += 5)
        ASSERT_EQ(volume.at(x, y, z), kAirValue) << "plane " << z << " (" << x << ", " << y << ")";
  }

  TempFolder folder_;
  ScriptedDialogs dialogs_;
  frame::TessikLibrary tessik_{testing::programFolder()};
  std::unique_ptr<frame::ProgramState> state_;
  int distinct_ = 1;
};

// Nearest integer of (a + b) / 2 with halves to even, in integers.
int halfEven(int sum) {
  // Integer division truncates toward zero, so a negative sum needs its own branch to reach the
  // floor: -5 gives -(6 / 2) = -3.
  int floorHalf = sum >= 0 ? sum / 2 : -((-sum + 1) / 2);
  if (sum % 2 == 0) return floorHalf;
  // For an odd sum the floor and the floor plus one are equally near and the even one wins: 5
  // gives 2, 7 gives 4, -5 gives -2.
  return floorHalf % 2 == 0 ? floorHalf : floorHalf + 1;
}

// Plane k lies at t = k * 0.5 slices. The extent is 99 / 0.5 = 198 planes, centred from (512 -
// 198) / 2 = 157. The loop ends at k = 198, where t = 99 would need an entry 100 while the last
// one is 99.
TEST_F(AssemblyTest, HundredSlicesOneMillimetreApartAtHalfMillimetrePixels) {
  catalogue(100, 1.0f, 0.5f);
  std::unique_ptr<VolumeBuffer> volume = VolumeBuffer::create();
  ASSERT_NE(volume, nullptr);
  std::vector<int> started;
  int done = 0;
  AssemblyResult result = assemble(*volume, &started, &done);
  ASSERT_EQ(result.outcome, AssemblyResult::Outcome::Assembled);
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(result.geometry.zlen, 198);
  EXPECT_EQ(result.geometry.z0, 157);
  EXPECT_EQ(result.planes, 198);
  EXPECT_EQ(done, 198);
  ASSERT_EQ(started.size(), 199u);  // the counter shows the plane that ends the loop too
  EXPECT_EQ(started.front(), 0);
  EXPECT_EQ(started.back(), 198);

  // 156 and 355 are the planes just outside the filled range of 157 to 354.
  for (int z : {0, 100, 156, 355, 400, 511}) expectAirPlane(*volume, z);
  for (int k = 0; k < 198; ++k) {
    const int r = k / 2;
    const int offset = interceptOf(r + 1);  // the entry loaded last, applied to both slices
    for (int y = 0; y < 512; y += 7) {
      for (int x = 0; x < 512; x += 3) {
        const int a = slice(r, x, y) + offset;
        const int b = slice(r + 1, x, y) + offset;
        // Even k: t is whole, f = 0, the plane is slice r. Odd k: f = 0.5.
        const int expected = k % 2 == 0 ? a : halfEven(a + b);
        ASSERT_EQ(volume->at(x, y, 157 + k), expected) << "plane k = " << k << " at (" << x << ", " << y << ")";
      }
    }
  }
  // Entry 97's own intercept is -1024, but plane k = 194 takes entry 98's: -1000.
  EXPECT_EQ(volume->at(0, 0, 157 + 194), slice(97, 0, 0) - 1000);
}

// At 1.25 mm the extent is 2.5 / 0.625 = 4 planes, starting at (512 - 4) / 2 = 254. Plane 256 is k
// = 2, where t = 1, so entry 1 is shown with the intercept of entry 2.
TEST_F(AssemblyTest, SpacingUpToOneAndAQuarterMillimetre) {
  std::unique_ptr<VolumeBuffer> volume = VolumeBuffer::create();
  ASSERT_NE(volume, nullptr);
  catalogue(3, 1.25f, 0.625f);
  AssemblyResult accepted = assemble(*volume);
  EXPECT_EQ(accepted.outcome, AssemblyResult::Outcome::Assembled);
  EXPECT_EQ(accepted.geometry.zlen, 4);
  EXPECT_EQ(accepted.geometry.z0, 254);
  EXPECT_EQ(accepted.planes, 4);
  EXPECT_EQ(volume->at(10, 20, 254), slice(0, 10, 20) + interceptOf(1));
  EXPECT_EQ(volume->at(10, 20, 256), slice(1, 10, 20) + interceptOf(2));

  catalogue(3, 1.26f, 0.625f);
  AssemblyResult refused = assemble(*volume);
  EXPECT_EQ(refused.outcome, AssemblyResult::Outcome::SpacingTooWide);
  EXPECT_TRUE(dialogs_.messages.empty());  // silently
  // The volume is reused and these planes held slices after the accepted run. Air here means that
  // a refusal leaves a cleared volume, not the previous one.
  for (int z : {254, 255, 256}) expectAirPlane(*volume, z);
}

// 299 gaps of 1 mm at 0.5 mm pixels make 598 planes. The message gives that uncapped extent, while
// the geometry is cut to 512 planes and starts at 0. Plane 511 lies at t = 255.5, halfway between
// entries 255 and 256; entries after those do not reach the volume.
TEST_F(AssemblyTest, TooManySlicesFillAllPlanesAndSayTheExtent) {
  catalogue(300, 1.0f, 0.5f);
  std::unique_ptr<VolumeBuffer> volume = VolumeBuffer::create();
  ASSERT_NE(volume, nullptr);
  AssemblyResult result = assemble(*volume);
  ASSERT_EQ(result.outcome, AssemblyResult::Outcome::Assembled);
  EXPECT_EQ(dialogs_.messages, std::vector<std::string>{"z-length is too long. 598"});
  EXPECT_EQ(result.geometry.zlen, 512);
  EXPECT_EQ(result.geometry.z0, 0);
  EXPECT_EQ(result.planes, 512);
  EXPECT_EQ(volume->at(5, 6, 0), slice(0, 5, 6) + interceptOf(1));
  EXPECT_EQ(volume->at(5, 6, 510), slice(255, 5, 6) + interceptOf(256));
  EXPECT_EQ(volume->at(5, 6, 511), halfEven(slice(255, 5, 6) + slice(256, 5, 6) + 2 * interceptOf(256)));
}

TEST_F(AssemblyTest, UnsoundCataloguesAreRefusedWithAReason) {
  struct Case {
    int slices;
    float spacing;
    float pixelSpacing;
    std::string message;
  };
  // Spacing and pixel size both serve as divisors, and fewer than two entries give no spacing at
  // all. The message prints a fraction without a leading zero, so -0.5 appears as -.5.
  const Case cases[] = {
      {100, 0.0f, 0.5f, "The first two slices lie at the same position: no volume made."},
      {100, 1.0f, 0.0f, "The pixel size is 0 mm: no volume made."},
      {100, 1.0f, -0.5f, "The pixel size is -.5 mm: no volume made."},
      {1, 1.0f, 0.5f, "Volmake needs at least two slices."},
      {0, 1.0f, 0.5f, "Volmake needs at least two slices."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    catalogue(c.slices, c.spacing, c.pixelSpacing, 1);
    dialogs_.messages.clear();
    VolumeState volumes;
    // Set beforehand so that the check below can tell a refusal, which leaves the flag alone, from
    // a completed run, which resets it to 0.
    volumes.volumeLoaded = 1;
    AssemblyResult result = Volmake(*state_, volumes, tessik_, dialogs_, VolmakeHooks{});
    EXPECT_EQ(result.outcome, AssemblyResult::Outcome::Refused);
    EXPECT_EQ(dialogs_.messages, std::vector<std::string>{c.message});
    EXPECT_EQ(volumes.workingVolume, nullptr);
    EXPECT_EQ(volumes.volumeLoaded, 1);
    EXPECT_TRUE(dialogs_.fileFilters.empty());
  }
}

TEST_F(AssemblyTest, UnreadableSliceStopsTheAssemblyAndSavesNothing) {
  catalogue(10, 1.0f, 1.0f);
  // With one plane per entry, entry 4 is first needed as the upper slice of plane 3. The message
  // counts from one and therefore names slice 5.
  state_->imageCatalogue.entries[4].pixelDataOffset = 1 << 30;  // past the end of the file
  VolumeState volumes;
  AssemblyResult result = Volmake(*state_, volumes, tessik_, dialogs_, VolmakeHooks{});
  EXPECT_EQ(result.outcome, AssemblyResult::Outcome::Refused);
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  // rfind from position 0 can match only at the start, which makes this a prefix test and leaves
  // the reason in brackets open.
  EXPECT_EQ(dialogs_.messages[0].rfind("Slice 5 cannot be read (", 0), 0u) << dialogs_.messages[0];
  EXPECT_TRUE(dialogs_.fileFilters.empty());
  EXPECT_EQ(volumes.workingVolume, nullptr);
  EXPECT_FALSE(volumes.assemblyRunning);
}

// Four slices at equal spacing and pixel size give 3 planes from (512 - 3) / 2 = 254, rounded
// down. The titles still reach "3" because that plane is started before the loop finds no entry 4.
TEST_F(AssemblyTest, VolmakeShowsTheSectionAsksForAFileAndReleasesTheVolume) {
  catalogue(4, 1.0f, 1.0f);
  VolumeState volumes;
  volumes.volumeLoaded = 1;
  std::vector<std::string> titles;
  bool runningSeenWhileYielding = false;
  int redraws = 0;
  VolmakeHooks hooks;
  hooks.setTitle = [&titles](const std::string& title) { titles.push_back(title); };
  // Read inside the callback, since Volmake has cleared the flag again by the time it returns.
  hooks.yield = [&] { runningSeenWhileYielding = volumes.assemblyRunning; };
  // The samples of the volume already contain the intercept, so the pixel offset has to be 0 while
  // the section is on show, or it would count twice.
  hooks.redisplay = [&] {
    ++redraws;
    // The section through row 256 with the first plane at the bottom: plane 254 (k = 0) in row 257.
    EXPECT_EQ(state_->pixelOffset, 0);
    EXPECT_EQ(state_->sliceBuffer[static_cast<size_t>(511 - 254) * 512 + 9], slice(0, 9, 256) + interceptOf(1));
    EXPECT_EQ(state_->sliceBuffer[static_cast<size_t>(511 - 256) * 512 + 9], slice(2, 9, 256) + interceptOf(3));
    EXPECT_EQ(state_->sliceBuffer[9], kAirValue);  // plane 511, never reached
  };
  dialogs_.fileAnswers.push_back("");  // the save dialog is cancelled
  AssemblyResult result = Volmake(*state_, volumes, tessik_, dialogs_, hooks);
  EXPECT_EQ(result.outcome, AssemblyResult::Outcome::Assembled);
  EXPECT_EQ(result.geometry.z0, 254);
  EXPECT_EQ(titles, (std::vector<std::string>{"0", "1", "2", "3", "Done!"}));
  EXPECT_TRUE(runningSeenWhileYielding);
  EXPECT_FALSE(volumes.assemblyRunning);
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(dialogs_.fileFilters, std::vector<std::string>{"(*.dat)|*.dat|"});
  EXPECT_EQ(volumes.workingVolume, nullptr);
  EXPECT_EQ(volumes.volumeLoaded, 0);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.folder()), std::filesystem::directory_iterator()),
            1);  // only the slices: nothing written
}

// The assembly as the algorithm reads, loading both slices afresh for every plane: the
// oracle of the assembly that keeps the slices it has read.
void straightforwardAssembly(frame::ProgramState& state, VolumeBuffer& volume) {
  std::fill(volume.data(), volume.data() + kVolumeSamples, kAirValue);
  const int n = state.imageCatalogue.count;
  const float spacing =
      std::fabs(state.imageCatalogue.entries[0].slicePosition - state.imageCatalogue.entries[1].slicePosition);
  const float pixel = state.pixelSpacing;
  float extent = std::floor(spacing * static_cast<float>(n - 1) / pixel);
  const int zlen = extent > 512.0f ? 512 : static_cast<int>(extent);
  const int z0 = (512 - zlen) / 2;
  for (int k = 0; k < 512; ++k) {
    const float t = static_cast<float>(k) * pixel / spacing;
    const int r = static_cast<int>(std::floor(t));
    const float f = t - static_cast<float>(r);
    // Both r and r + 1 have to exist. The test comes before the loads, so no entry past n - 1 is
    // touched.
    if (r + 1 > n - 1) break;
    frame::LoadCatalogueSlice(state, r);
    // Both loads fill the same buffer, so the lower slice is set aside before the second load
    // overwrites it.
    state.workSliceBuffer = state.sliceBuffer;
    frame::LoadCatalogueSlice(state, r + 1);
    for (size_t i = 0; i < state.workSliceBuffer.size(); ++i) {
      // The second load has also set the pixel offset, so the intercept of entry r + 1 applies to
      // both slices here.
      const float value = (1.0f - f) * static_cast<float>(state.workSliceBuffer[i] + state.pixelOffset) +
                          f * static_cast<float>(state.sliceBuffer[i] + state.pixelOffset);
      state.workSliceBuffer[i] = static_cast<int16_t>(std::nearbyint(value));
    }
    std::copy(state.workSliceBuffer.begin(), state.workSliceBuffer.end(),
              volume.data() + VolumeBuffer::index(0, 0, k + z0));
  }
}

TEST_F(AssemblyTest, KeepingReadSlicesGivesTheStraightforwardVolume) {
  struct Case {
    int slices;
    float spacing;
    float pixelSpacing;
    int distinct;
    int unreadMatrix;  // an entry of a matrix that is not read: it keeps whatever the slice buffer held
  };
  const Case cases[] = {
      {40, 1.1f, 0.3f, 5, 17},  // runs of three and four planes per pair of slices
      {60, 0.5f, 1.2f, 7, 30},  // planes further apart than the slices: entries passed over
      {30, 1.0f, 0.5f, 4, 0},   // the first entry is not read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.slices << " slices, " << c.spacing << " / " << c.pixelSpacing);
    catalogue(c.slices, c.spacing, c.pixelSpacing, c.distinct);
    // What an unread entry stands for depends on the loads before it. In the first case entry 17
    // repeats slice 16 in the first plane with r = 17, but in the following planes of that run it
    // finds slice 18, left by the plane before. An assembly that keeps slices has to reproduce
    // this.
    state_->imageCatalogue.entries[static_cast<size_t>(c.unreadMatrix)].matrixSize = 640;
    state_->sliceBuffer.fill(-7);  // what an entry not read before any other finds
    // When entry 0 is unread, plane 0 becomes -7 plus the intercept of entry 1: -7 - 1024 = -1031.
    // The 3 is gone by then.
    state_->pixelOffset = 3;
    std::unique_ptr<VolumeBuffer> kept = VolumeBuffer::create();
    std::unique_ptr<VolumeBuffer> oracle = VolumeBuffer::create();
    ASSERT_TRUE(kept && oracle);
    AssemblyResult result = assemble(*kept);
    ASSERT_EQ(result.outcome, AssemblyResult::Outcome::Assembled);
    EXPECT_GT(result.planes, 20);
    // The oracle runs on the same state, so the results are copied out first and the buffer and
    // offset are then set back to the same starting values.
    const frame::SliceBuffer keptSlice = state_->sliceBuffer;
    const frame::SliceBuffer keptWork = state_->workSliceBuffer;
    const int16_t keptOffset = state_->pixelOffset;
    state_->sliceBuffer.fill(-7);
    state_->pixelOffset = 3;
    straightforwardAssembly(*state_, *oracle);
    for (int z = 0; z < 512; ++z) {
      ASSERT_EQ(std::memcmp(kept->data() + VolumeBuffer::index(0, 0, z), oracle->data() + VolumeBuffer::index(0, 0, z),
                            size_t{frame::kSliceSamples} * 2),
                0)
          << "plane " << z;
    }
    // The two must also agree in what they leave behind in the state: the last slice loaded, the
    // last interpolated plane and the last offset.
    EXPECT_EQ(keptSlice, state_->sliceBuffer);
    EXPECT_EQ(keptWork, state_->workSliceBuffer);
    EXPECT_EQ(keptOffset, state_->pixelOffset);
  }
}

TEST(SectionPreview, FirstPlaneAtTheBottomColumnsKept) {
  std::unique_ptr<VolumeBuffer> volume = VolumeBuffer::create();
  ASSERT_NE(volume, nullptr);
  // Each sample tells its column and plane, so a flipped or shifted section shows: row 0 must hold
  // plane 511 and row 511 plane 0.
  for (int z = 0; z < 512; ++z)
    for (int x = 0; x < 512; ++x) volume->at(x, 256, z) = static_cast<int16_t>(x + 3 * z);
  volume->at(7, 255, 0) = -1;  // other rows play no part
  frame::SliceBuffer slice{};
  sectionPreview(*volume, slice);
  for (int row = 0; row < 512; ++row)
    for (int x = 0; x < 512; ++x)
      ASSERT_EQ(slice[static_cast<size_t>(row) * 512 + x], x + 3 * (511 - row)) << "(" << x << ", " << row << ")";
}

TEST(InterpolatePlane, SinglePrecisionTiesToEvenAndTheSixteenBitRange) {
  frame::SliceBuffer a{};
  frame::SliceBuffer b{};
  a[0] = 1;
  b[0] = 2;  // 1.5 -> 2
  a[1] = 2;
  b[1] = 3;  // 2.5 -> 2
  a[2] = -3;
  b[2] = -2;  // -2.5 -> -2
  a[3] = 32767;
  b[3] = 32767;  // with offset 10 beyond the range: kept at the end
  a[4] = -32768;
  b[4] = -32768;
  // This form of interpolatePlane writes its result into the first slice, so the copy is taken
  // before the next call changes a.
  frame::SliceBuffer low = a;
  interpolatePlane(a, b, 0, 0.5f);
  EXPECT_EQ(a[0], 2);
  EXPECT_EQ(a[1], 2);
  EXPECT_EQ(a[2], -2);
  // At f = 0 only the first slice counts: 1 + 10 = 11, while 32767 + 10 is held at 32767.
  interpolatePlane(low, b, 10, 0.0f);
  EXPECT_EQ(low[3], 32767);
  EXPECT_EQ(low[0], 11);
  frame::SliceBuffer negative = b;
  // Both slices hold -32768 in sample 4, so the weighted sum is -32778 whatever the fraction, and
  // it is held at -32768.
  interpolatePlane(negative, b, -10, 0.25f);
  EXPECT_EQ(negative[4], -32768);
  // 0.3 is not exact in single precision: (1 - 0.3f) * 100 + 0.3f * 200 is 130.00000x -> 130.
  frame::SliceBuffer c{};
  frame::SliceBuffer d{};
  c[0] = 100;
  d[0] = 200;
  interpolatePlane(c, d, 0, 0.3f);
  EXPECT_EQ(c[0], 130);
}

// Every sample of a plane against the formula written out, over the whole 16-bit range of both slices, with
// offsets and fractions that push sums past the range and land on halves.
TEST(InterpolatePlane, EverySampleAsTheFormulaReads) {
  std::vector<int16_t> a(frame::kSliceSamples), b(frame::kSliceSamples), out(frame::kSliceSamples);
  uint32_t seed = 12345;
  // Unsigned arithmetic wraps by definition, and the fixed seed gives the same samples in every
  // run. The upper 16 bits of the state become the sample.
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int16_t>(seed >> 16);
  };
  for (size_t i = 0; i < a.size(); ++i) {
    a[i] = next();
    b[i] = i % 5 == 0 ? static_cast<int16_t>(a[i] + 1) : next();  // neighbours whose midpoint is a half
  }
  // Fractions 0 and 1 leave a single slice. With offset -32768 a sum can go down to -65536,
  // outside 16 bits but still exact in a float.
  const struct {
    int16_t offset;
    float f;
  } cases[] = {{0, 0.0f}, {-1024, 0.5f}, {1000, 0.3f}, {-32768, 0.75f}, {32767, 0.1f}, {7, 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "offset " << c.offset << ", f " << c.f);
    interpolatePlane(a.data(), b.data(), c.offset, c.f, out.data());
    for (size_t i = 0; i < a.size(); ++i) {
      const float value = (1.0f - c.f) * static_cast<float>(a[i] + c.offset) + c.f * static_cast<float>(b[i] + c.offset);
      const float rounded = std::nearbyint(value);
      // The limits are tested on the float, because converting a value outside the range of
      // int16_t is undefined.
      const int16_t expected =
          rounded >= 32767.0f ? int16_t{32767} : rounded <= -32768.0f ? int16_t{-32768} : static_cast<int16_t>(rounded);
      ASSERT_EQ(out[i], expected) << "sample " << i << ": " << a[i] << ", " << b[i];
    }
  }
}

}  // namespace
}  // namespace kestrave::volume
