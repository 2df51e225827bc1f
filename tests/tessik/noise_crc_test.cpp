// Test noise from the C library's random source, and the CRC-16 checksum.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "tessik.h"

namespace {

// strlen leaves out the terminating zero, so the checksum covers only the visible characters and
// an empty text has length 0.
int32_t crcOf(const char* text) {
  return CRC16(reinterpret_cast<const uint8_t*>(text), static_cast<int32_t>(std::strlen(text)));
}

// These values fit a register that starts at 0 with no final inversion, which is why empty input
// returns 0. A negative length counts as empty too.
TEST(Crc16Test, KnownCheckValues) {
  EXPECT_EQ(crcOf("123456789"), 0xBB3D);
  EXPECT_EQ(crcOf("abc"), 0x9738);
  EXPECT_EQ(crcOf("A"), 0x30C0);
  EXPECT_EQ(crcOf(""), 0);
  const uint8_t bytes[2] = {0x01, 0xFF};
  EXPECT_EQ(CRC16(bytes, 1), 0xC0C1);  // table entries 1 and 255 of the reflected polynomial
  EXPECT_EQ(CRC16(bytes + 1, 1), 0x4040);
  EXPECT_EQ(CRC16(bytes, -5), 0);
}

TEST(Crc16Test, MatchesBitwiseComputationOverLongBuffers) {
  std::vector<uint8_t> data(4096);
  // i * 131 alone repeats every 256 bytes; the i >> 3 term stretches the pattern to 2048 bytes, so
  // the buffer is less regular.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>((i * 131 + 7) ^ (i >> 3));
  uint16_t crc = 0;
  for (const uint8_t byte : data) {
    crc ^= byte;
    // Bits leave at the low end, and 0xA001 is folded in whenever the bit shifted out was 1.
    // Starting from 0, the single byte 0x01 ends as 0xC0C1, the value expected in the table test.
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
  }
  EXPECT_EQ(CRC16(data.data(), static_cast<int32_t>(data.size())), crc);
  EXPECT_EQ(CRC16(data.data(), static_cast<int32_t>(data.size())) & ~0xFFFF, 0);
}

TEST(NoiseTest, ZeroDeviationGivesTheRoundedMean) {
  struct Case {
    float mean;
    int16_t expected;
  };
  // With no deviation only the mean is left, and halves round away from zero: 2.5 gives 3 and -2.5
  // gives -3.
  for (const Case& c : {Case{2.5f, 3}, Case{-2.5f, -3}, Case{40.4f, 40}, Case{-1000.0f, -1000}}) {
    std::vector<int16_t> image(6 * 4, 0);
    randomimg(image.data(), 6, 4, 0.0f, c.mean);
    EXPECT_EQ(image, std::vector<int16_t>(24, c.expected)) << c.mean;
  }
  std::vector<float> values(10, 10.0f);
  randomadd(values.data(), 5, 2, 0.0f, 2.5f);
  EXPECT_EQ(values, std::vector<float>(10, 13.0f));
}

// The limits are mean ± 6 deviations: 100 ± 60 here and -50 ± 18 below. With 65536 independent
// samples the standard error of the mean is 10 / 256, about 0.04, so a tolerance of 0.2 leaves
// roughly five standard errors.
TEST(NoiseTest, ValuesStayWithinSixDeviationsWithTheRightMoments) {
  const int width = 256, rows = 256;
  std::vector<int16_t> image(width * rows);
  randomimg(image.data(), width, rows, 10.0f, 100.0f);
  double sum = 0.0, squares = 0.0;
  for (const int16_t v : image) {
    ASSERT_GE(v, 40);
    ASSERT_LE(v, 160);
    sum += v;
    squares += static_cast<double>(v) * v;
  }
  const double n = image.size();
  const double mean = sum / n;
  EXPECT_NEAR(mean, 100.0, 0.2);
  EXPECT_NEAR(std::sqrt(squares / n - mean * mean), 10.0, 0.3);

  std::vector<float> added(width * rows, 0.0f);
  randomadd(added.data(), width, rows, 3.0f, -50.0f);
  for (const float v : added) {
    ASSERT_GE(v, -68.0f);
    ASSERT_LE(v, -32.0f);
    ASSERT_EQ(v, std::round(v));
  }
}

TEST(NoiseTest, SameSeedGivesTheSameImage) {
  // The source is the C library's process-wide generator, so seeding it here replays the sequence.
  std::vector<int16_t> first(64 * 64), second(64 * 64), third(64 * 64);
  std::srand(12345);
  randomimg(first.data(), 64, 64, 50.0f, 0.0f);
  std::srand(12345);
  randomimg(second.data(), 64, 64, 50.0f, 0.0f);
  // Drawn without reseeding, so it continues the sequence and has to differ from the second image.
  randomimg(third.data(), 64, 64, 50.0f, 0.0f);
  EXPECT_EQ(first, second);
  EXPECT_NE(second, third);
}

TEST(NoiseTest, ClockSeedRepeatsWithinOneSecond) {
  // Seeded with the time in seconds: two seedings in the same second replay the same image.
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::vector<int16_t> first(32 * 32), second(32 * 32);
    const std::time_t before = std::time(nullptr);
    randominit();
    randomimg(first.data(), 32, 32, 50.0f, 0.0f);
    randominit();
    randomimg(second.data(), 32, 32, 50.0f, 0.0f);
    // The same second before the first seeding and after the last image proves that both seedings
    // used the same time.
    if (std::time(nullptr) != before) continue;  // crossed a second boundary: try again
    EXPECT_EQ(first, second);
    // A seed one second later must change the image; otherwise the equality above would also hold
    // for a generator that ignores its seed.
    std::srand(static_cast<unsigned>(before) + 1u);
    randomimg(second.data(), 32, 32, 50.0f, 0.0f);
    EXPECT_NE(first, second);
    return;
  }
  GTEST_SKIP() << "clock kept crossing second boundaries";
}

TEST(NoiseTest, EmptySizesTouchNothing) {
  std::vector<int16_t> image(4, 9);
  randomimg(image.data(), 0, 4, 1.0f, 0.0f);
  randomimg(image.data(), 4, -1, 1.0f, 0.0f);
  EXPECT_EQ(image, std::vector<int16_t>(4, 9));
}

}  // namespace
