#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "tessik.h"

namespace {

TEST(ShortBlock, AllocatesTheProductOfItsSizesAndFreesOnce) {
  int16_t* block = shortmalloc(4, 8, 16);
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 4 * 8 * 16; ++i) block[i] = static_cast<int16_t>(i);  // the sanitizer build checks the extent
  EXPECT_EQ(block[511], 511);
  shortfree();
  shortfree();  // the slot is empty now: nothing to free twice
}

TEST(ShortBlock, SecondAllocationKeepsTheFirstBlockUsable) {
  int16_t* first = shortmalloc(2, 2, 2);
  int16_t* second = shortmalloc(3, 3, 3);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  first[7] = 70;
  second[26] = 260;
  shortfree();  // releases the second block only
  EXPECT_EQ(first[7], 70);
  std::free(first);  // the earlier block stays with the caller
}

TEST(ShortBlock, NegativeSizeGivesNoBlock) {
  EXPECT_EQ(shortmalloc(-1, 512, 512), nullptr);
  EXPECT_EQ(shortmalloc(65536, -65536, 2), nullptr);
  shortfree();
}

}  // namespace
