/*
 * Checks how a catalogue entry becomes the slice in work: pixels read from disk into sliceBuffer,
 * and the entry's intercept into pixelOffset. The fixture gives each test a fresh state with
 * marker values; a test then writes sample files to a temporary folder, fills entries that point
 * at them and calls LoadCatalogueSlice. The outcome decides what may have changed: both values
 * after a load, the intercept alone for an unsupported matrix, and neither for an unreadable file
 * or a bad index.
 */
#include "frame/slice_loader.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "temp_folder.h"

namespace kestrave::frame {
namespace {

using testing::TempFolder;

// A square image whose every pixel tells its position: (x, y) holds a value made from both.
std::vector<int16_t> positionImage(int side, int salt = 0) {
  std::vector<int16_t> image(static_cast<size_t>(side) * side);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x)
      image[static_cast<size_t>(y) * side + x] = static_cast<int16_t>(x * 37 + y * 101 + salt);
  }
  return image;
}

// folder_ is declared before state_, so it is destroyed last.
class SliceLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state_ = std::make_unique<ProgramState>();
    // The scratch file ATEMP is looked up in this folder, whatever path the entry gives.
    state_->appFolder = folder_.folder();
    state_->sliceBuffer.fill(-7);
    state_->pixelOffset = 5;
  }

  // Writes straight into the slot instead of appending, so a test can pick its index and overwrite
  // an entry. The returned reference lets it alter further fields.
  CatalogueEntry& entry(int index, const std::string& name, int16_t matrix, int32_t offset, int16_t intercept) {
    CatalogueEntry& e = state_->imageCatalogue.entries[static_cast<size_t>(index)];
    e.fileName = name;
    e.filePath = folder_.file(name);
    e.matrixSize = matrix;
    e.pixelDataOffset = offset;
    e.rescaleIntercept = intercept;
    // The count only grows: filling index 3 first makes it 4 and leaves entries 0 to 2 at their
    // defaults.
    if (state_->imageCatalogue.count <= index) state_->imageCatalogue.count = static_cast<int16_t>(index + 1);
    return e;
  }

  void expectSliceUnchanged() {
    // ASSERT_EQ stops at the first differing sample, but it leaves only this helper: the offset
    // check is skipped and the calling test goes on.
    for (int16_t value : state_->sliceBuffer) ASSERT_EQ(value, -7);
    EXPECT_EQ(state_->pixelOffset, 5);
  }

  TempFolder folder_;
  std::unique_ptr<ProgramState> state_;
};

TEST_F(SliceLoaderTest, ReadsA512SliceAtItsOffset) {
  std::vector<int16_t> image = positionImage(512);
  folder_.writeSamples("IM0001", image, 1234);
  entry(3, "IM0001", 512, 1234, -1024);
  SliceLoadResult result = LoadCatalogueSlice(*state_, 3);
  EXPECT_EQ(result.outcome, SliceLoadResult::Outcome::Loaded);
  EXPECT_EQ(state_->pixelOffset, -1024);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), state_->sliceBuffer.begin()));
}

TEST_F(SliceLoaderTest, LargerMatricesShowTheirCentre) {
  for (int side : {1024, 768}) {
    // The side doubles as salt, so pixels left from the 1024 pass do not match the 768 image.
    std::vector<int16_t> image = positionImage(side, side);
    folder_.writeSamples("big", image, 10);
    entry(0, "big", static_cast<int16_t>(side), 10, 0);
    ASSERT_EQ(LoadCatalogueSlice(*state_, 0).outcome, SliceLoadResult::Outcome::Loaded);
    int margin = (side - 512) / 2;
    for (int y : {0, 1, 255, 511}) {
      // 0 and 511 are the edges of the window: columns 256 to 767 of a 1024 image, 128 to 639 of a
      // 768 one.
      for (int x : {0, 1, 300, 511}) {
        EXPECT_EQ(state_->sliceBuffer[static_cast<size_t>(y) * 512 + x],
                  image[static_cast<size_t>(y + margin) * side + x + margin])
            << side << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(SliceLoaderTest, ScratchSlotIsReadWhateverThePathSays) {
  // Four slots; slot 3 starts at byte 1572864.
  std::vector<int16_t> scratch(4 * 262144, 0);
  std::vector<int16_t> slot3 = positionImage(512, 9);
  std::copy(slot3.begin(), slot3.end(), scratch.begin() + 3 * 262144);
  folder_.writeSamples("ATEMP", scratch);
  // Matrix 1024 and offset 77 do not fit a scratch slot and must be ignored; only the intercept 12
  // is used.
  CatalogueEntry& e = entry(1, "ATEMP0003", 1024, 77, 12);
  e.filePath = "/nonexistent/elsewhere.dcm";
  // A slot is 262144 samples of 2 bytes, so slot 3 starts at 3 * 524288.
  EXPECT_EQ(scratchSlotOffset(scratchSlotOf(e)), 1572864);
  ASSERT_EQ(LoadCatalogueSlice(*state_, 1).outcome, SliceLoadResult::Outcome::Loaded);
  EXPECT_TRUE(std::equal(slot3.begin(), slot3.end(), state_->sliceBuffer.begin()));
  EXPECT_EQ(state_->pixelOffset, 12);
}

TEST_F(SliceLoaderTest, SlotNumbersComeFromTheLastFourCharacters) {
  CatalogueEntry e;
  struct Case {
    const char* name;
    bool scratch;
    int slot;
  } cases[] = {{"ATEMP0003", true, 3},    {"ATEMP", true, 0},      {"ATEMPxx12", true, 0}, {"ATEMP_0012", true, 12},
               {"ATEMP4095", true, 4095}, {"atemp0003", false, 0}, {"IM0003", false, 0},   {"ATEMPabcd", true, 0}};
  for (const Case& c : cases) {
    e.fileName = c.name;
    EXPECT_EQ(namesScratchSlot(e), c.scratch) << c.name;
    if (c.scratch) {
      EXPECT_EQ(scratchSlotOf(e), c.slot) << c.name;
    }
  }
}

TEST_F(SliceLoaderTest, UnreadableEntriesChangeNothingAndNameTheFile) {
  std::vector<int16_t> image = positionImage(512);
  folder_.writeSamples("short", image, 0);
  entry(0, "missing", 512, 0, 100);
  // The file has 524288 bytes, and a 512 slice starting at byte 2 would end at 524290.
  entry(1, "short", 512, 2, 100);  // one sample short at this offset
  // Row 256, the first one of a 1024 image's centre, starts at byte 524288, just where this file
  // ends.
  entry(2, "short", 1024, 0, 100);
  entry(3, "ATEMP0001", 512, 0, 100);  // no scratch file yet
  entry(4, "ATEMP9999", 512, 0, 100);  // beyond the addressable slots
  // For scratch entries the reported path is that of the shared ATEMP file, not one made from the
  // entry's own name.
  struct Case {
    int index;
    std::string path;
  } cases[] = {{0, folder_.file("missing")},
               {1, folder_.file("short")},
               {2, folder_.file("short")},
               {3, folder_.file("ATEMP")},
               {4, folder_.file("ATEMP")}};
  for (const Case& c : cases) {
    SliceLoadResult result = LoadCatalogueSlice(*state_, c.index);
    EXPECT_EQ(result.outcome, SliceLoadResult::Outcome::Unreadable) << c.index;
    EXPECT_EQ(result.unreadablePath, c.path) << c.index;
    expectSliceUnchanged();
  }
  // The scratch file exists now but holds only one slot: slot 1 is past its end.
  folder_.writeSamples("ATEMP", image);
  EXPECT_EQ(LoadCatalogueSlice(*state_, 3).outcome, SliceLoadResult::Outcome::Unreadable);
  expectSliceUnchanged();
}

TEST_F(SliceLoaderTest, UnsupportedMatrixReadsNothingButTakesTheIntercept) {
  folder_.writeSamples("odd", positionImage(512));
  entry(0, "odd", 256, 0, -1000);
  EXPECT_EQ(LoadCatalogueSlice(*state_, 0).outcome, SliceLoadResult::Outcome::UnsupportedMatrix);
  // expectSliceUnchanged does not fit here, since it also demands the old offset 5. The file holds
  // a full 512 slice, so it is the matrix size that causes the refusal.
  for (int16_t value : state_->sliceBuffer) ASSERT_EQ(value, -7);
  EXPECT_EQ(state_->pixelOffset, -1000);
}

TEST_F(SliceLoaderTest, IndicesOutsideTheCatalogueChangeNothing) {
  for (int index : {-1, 2048, 9999}) {
    // Unlike an unsupported matrix, a bad index leaves the offset alone as well.
    EXPECT_EQ(LoadCatalogueSlice(*state_, index).outcome, SliceLoadResult::Outcome::NoSuchEntry);
    expectSliceUnchanged();
  }
}

}  // namespace
}  // namespace kestrave::frame
