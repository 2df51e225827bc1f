/*
 * Checks the number taken from a text, the bounded catalogue and the header and palette of the
 * display picture. The tests share no state.
 */
#include "frame/catalogue.h"

#include <gtest/gtest.h>

#include <memory>

#include "frame/program_state.h"

namespace kestrave::frame {
namespace {

// Digits from separate parts of the text are joined, so "a1b2c3" gives 123. Nine digits are at
// most 999999999, which fits int32_t.
TEST(Stonum, KeepsTheLastNineAsciiDigits) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"IM0012.dcm", 12},
      {"no digits", 0},
      {"", 0},
      {"0000000000001", 1},
      {"1234567890123", 567890123},
      {"a1b2c3", 123},
      {"999999999", 999999999},
      {"9999999999", 999999999},
      {"\xEF\xBC\x91\xEF\xBC\x92"
       "7",
       7},  // full-width digits are skipped
  };
  for (const Case& c : cases) EXPECT_EQ(STONUM(c.text), c.value) << c.text;
}

TEST(ImageCatalogue, AppendsUpToItsCapacity) {
  auto catalogue = std::make_unique<ImageCatalogue>();
  CatalogueEntry entry;
  for (int i = 0; i < kCatalogueCapacity; ++i) {
    entry.fileNumber = i;
    ASSERT_TRUE(catalogue->append(entry));
  }
  // A full catalogue refuses the entry and keeps its count, so the caller must look at the return
  // value.
  EXPECT_FALSE(catalogue->append(entry));
  EXPECT_EQ(catalogue->count, kCatalogueCapacity);
  EXPECT_EQ(catalogue->entries[2047].fileNumber, 2047);
}

TEST(DisplayPicture, HeaderDescribesABottomUpGreyPicture) {
  auto picture = std::make_unique<DisplayPicture>();
  picture->fillHeaderAndPalette();
  const uint8_t expected[40] = {40, 0, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0,
                                0,  0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 40; ++i) EXPECT_EQ(picture->header[i], expected[i]) << "header byte " << i;
  // Each grey level takes four palette bytes: three equal colour values and a zero.
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(picture->palette[i * 4 + 0], i);
    EXPECT_EQ(picture->palette[i * 4 + 1], i);
    EXPECT_EQ(picture->palette[i * 4 + 2], i);
    EXPECT_EQ(picture->palette[i * 4 + 3], 0);
  }
}

}  // namespace
}  // namespace kestrave::frame
