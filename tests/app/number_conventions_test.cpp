/*
 * Pins down how typed text becomes numbers and how numbers become text again. Text is read by its
 * leading number, then rounded and clamped to 16 bits; the writing functions differ in leading
 * blanks, dropped zeros and rounding of halves. The last tests cover file filters and dialog
 * answers, which go through the same 16-bit reading.
 */
#include "frame/number_conventions.h"

#include <gtest/gtest.h>

#include <limits>

#include "frame/operator_dialogs.h"

namespace kestrave::frame {
namespace {

// Reading stops at the first character that no longer fits. An exponent counts only with digits
// after it, so "1e" is 1 and "3e+" is 3; a sign must touch its number, so "- 5" is 0; "0x1F" stops
// at the x and gives 0.
TEST(LeadingNumber, TakesTheLeadingDecimalNumberAndIgnoresTheRest) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"350", 350},  {"350 mm", 350},   {"  -12.5abc", -12.5},
      {"+7", 7},     {".5", 0.5},       {"-.25", -0.25},
      {"1e3", 1000}, {"2.5E-1x", 0.25}, {"1e", 1},
      {"3e+", 3},    {"", 0},           {"abc", 0},
      {"-", 0},      {"- 5", 0},        {".", 0},
      {"\t 42", 42}, {"0x1F", 0},       {"inf", 0},
      {"nan", 0},    {"12,5", 12},      {"4.", 4},
      {"007", 7},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(leadingNumber(c.text), c.value) << '"' << c.text << '"';
}

// A tie goes to the even neighbour: 30.5 gives 30 but 31.5 gives 32. Values beyond the range stop
// at -32768 or 32767 instead of wrapping, infinity included, and NaN gives 0.
TEST(RoundHalfEven16, HalvesGoToTheEvenNeighbourAndTheRangeIsClamped) {
  struct Case {
    double value;
    int16_t expected;
  } cases[] = {
      {30.5, 30},
      {31.5, 32},
      {-0.5, 0},
      {-1.5, -2},
      {-2.5, -2},
      {2.4999, 2},
      {2.5001, 3},
      {-1023.6, -1024},
      {32767.4, 32767},
      {32767.5, 32767},
      {70000, 32767},
      {-70000, -32768},
      {-32768.5, -32768},
      {1e300, 32767},
      {std::numeric_limits<double>::infinity(), 32767},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(roundHalfEven16(c.value), c.expected) << c.value;
  EXPECT_EQ(textTo16("1e9"), 32767);
  // The number is too large even for a double, yet it still ends at the lower limit with its sign
  // kept.
  EXPECT_EQ(textTo16("-1e400"), -32768);
}

TEST(WritingNumbers, PlainAndSignedBlankStyles) {
  EXPECT_EQ(writePlain(500), "500");
  EXPECT_EQ(writePlain(-30), "-30");
  EXPECT_EQ(writeSignedBlank(0L), " 0");
  EXPECT_EQ(writeSignedBlank(120L), " 120");
  EXPECT_EQ(writeSignedBlank(-3L), "-3");

  // The blank stands where a minus sign would go, and the zero before the point is dropped. Seven
  // significant digits are kept: 1234567 is written whole, while 12345678 turns to exponent form
  // as 1.234568E+07.
  struct Case {
    float value;
    const char* expected;
  } singles[] = {
      {0.85f, " .85"}, {-0.85f, "-.85"},  {10.5f, " 10.5"},         {200.0f, " 200"},
      {0.0f, " 0"},    {-0.0f, " 0"},     {1234567.0f, " 1234567"}, {12345678.0f, " 1.234568E+07"},
      {0.1f, " .1"},   {1e-5f, " 1E-05"}, {-120.5f, "-120.5"},      {3.14159274f, " 3.141593"},
  };
  for (const Case& c : singles) EXPECT_EQ(writeSignedBlankSingle(c.value), c.expected) << c.value;
}

TEST(WritingNumbers, FixedFormatsHaveExactlyTheirDecimals) {
  struct Case {
    double value;
    int decimals;
    bool blank;
    const char* expected;
  } cases[] = {
      {-120.5, 1, false, "-120.5"}, {0.5, 2, true, " 0.50"},    {5, 1, true, " 5.0"},
      {350, 1, true, " 350.0"},     {0.04, 1, false, "0.0"},    {-0.04, 1, false, "0.0"},
      {0.05, 1, false, "0.1"},      {-0.05f, 1, false, "-0.1"}, {0.125, 2, false, "0.13"},
      {-0.125, 2, true, " -0.13"},  {2.675f, 2, false, "2.67"}, {1234.56f, 1, true, " 1234.6"},
      {0.005f, 2, false, "0.00"},   {99.95, 1, false, "100.0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatFixed(c.value, c.decimals, c.blank), c.expected) << c.value << " decimals " << c.decimals;
  }
}

// Descriptions and patterns alternate between the bars. Semicolons inside a pattern become blanks,
// pairs are joined by ";;", and a description that already holds its pattern in brackets does not
// get it twice.
TEST(OperatorDialogs, FileFiltersBecomeQtFilters) {
  EXPECT_EQ(translateFileFilter("(*.dat)|*.dat|"), "(*.dat)");
  EXPECT_EQ(translateFileFilter("Volume|*.dat|"), "Volume (*.dat)");
  EXPECT_EQ(translateFileFilter("Raw slices|*.raw;*.img|All files|*.*"), "Raw slices (*.raw *.img);;All files (*.*)");
  EXPECT_EQ(translateFileFilter(""), "");
}

TEST(OperatorDialogs, AnswersBecomeSixteenBitNumbers) {
  EXPECT_EQ(answerTo16(std::nullopt), 0);
  EXPECT_EQ(answerTo16(std::string()), 0);
  EXPECT_EQ(answerTo16(std::string(" 400")), 400);
  // The half goes to the even neighbour, so 40.5 gives 40 and not 41.
  EXPECT_EQ(answerTo16(std::string("40.5 HU")), 40);
}

}  // namespace
}  // namespace kestrave::frame
