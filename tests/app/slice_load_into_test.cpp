// Loading an entry into a slice other than the one in work (the comparison viewer's).

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "frame/slice_loader.h"
#include "temp_folder.h"

namespace kestrave::frame {
namespace {

// One step right adds 37 and one step down adds 101, so a slice cut out at a shifted place fails
// the comparison. Large sums keep only their low 16 bits.
std::vector<int16_t> positionImage(int side, int salt) {
  std::vector<int16_t> image(static_cast<size_t>(side) * side);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x)
      image[static_cast<size_t>(y) * side + x] = static_cast<int16_t>(x * 37 + y * 101 + salt);
  }
  return image;
}

TEST(SliceLoadInto, FillsOnlyTheGivenSliceAndOffset) {
  testing::TempFolder folder;
  auto state = std::make_unique<ProgramState>();
  state->appFolder = folder.folder();
  state->sliceBuffer.fill(-7);
  state->pixelOffset = 5;
  auto other = std::make_unique<SliceBuffer>();

  // The header lengths differ, so each file is read correctly only from its own entry's
  // pixelDataOffset.
  struct Case {
    const char* name;
    int side;
    int32_t headerBytes;
  };
  const Case cases[] = {{"IM512", 512, 132}, {"IM1024", 1024, 10}, {"IM768", 768, 0}};
  int16_t intercept = -1000;
  for (const Case& c : cases) {
    std::vector<int16_t> image = positionImage(c.side, c.side);
    folder.writeSamples(c.name, image, static_cast<size_t>(c.headerBytes));
    CatalogueEntry entry;
    entry.fileName = c.name;
    entry.filePath = folder.file(c.name);
    entry.matrixSize = static_cast<int16_t>(c.side);
    entry.pixelDataOffset = c.headerBytes;
    // Gives -999, -998 and -997, so an offset left over from the previous case cannot pass.
    entry.rescaleIntercept = ++intercept;
    state->imageCatalogue.append(entry);

    other->fill(0);
    int16_t offset = 0;
    ASSERT_EQ(LoadCatalogueSliceInto(*state, state->imageCatalogue.count - 1, *other, offset).outcome,
              SliceLoadResult::Outcome::Loaded);
    EXPECT_EQ(offset, intercept);
    // The margin is 0, 256 or 128. For side 1024, pixel (333, 200) of the slice must come from
    // (589, 456) of the image.
    const int margin = (c.side - 512) / 2;
    for (int y : {0, 200, 511}) {
      for (int x : {0, 333, 511}) {
        EXPECT_EQ((*other)[static_cast<size_t>(y) * 512 + x],
                  image[static_cast<size_t>(y + margin) * c.side + x + margin])
            << c.name;
      }
    }
  }
  // A slice that cannot be read leaves the destination and its offset as they were.
  CatalogueEntry missing;
  missing.fileName = "gone";
  missing.filePath = folder.file("gone");
  missing.matrixSize = 512;
  missing.rescaleIntercept = 77;
  state->imageCatalogue.append(missing);
  int16_t offset = 3;
  // Still holds the 768 image: index 1000 is (488, 1), taken from (616, 129), which is 36589 or
  // -28947 in 16 bits. As it is not zero, a cleared buffer would be noticed too.
  const int16_t before = (*other)[1000];
  EXPECT_EQ(LoadCatalogueSliceInto(*state, state->imageCatalogue.count - 1, *other, offset).outcome,
            SliceLoadResult::Outcome::Unreadable);
  // Still 3 and not 77: a failed read must not hand over the entry's intercept.
  EXPECT_EQ(offset, 3);
  EXPECT_EQ((*other)[1000], before);
  // The slice in work and its offset were never touched.
  for (int16_t value : state->sliceBuffer) ASSERT_EQ(value, -7);
  EXPECT_EQ(state->pixelOffset, 5);
}

}  // namespace
}  // namespace kestrave::frame
