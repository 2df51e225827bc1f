/*
 * Checks the line of scan details shown over an image, character by character. informationLine
 * builds the text from a catalogue entry and its position, and overlayLines then adds the file
 * name, on the same line if it fits or on a second one.
 */
#include "display/overlay_text.h"

#include <gtest/gtest.h>

namespace kestrave::display {
namespace {

// The numbers all differ, so two columns swapped by mistake would change the expected line.
frame::CatalogueEntry exampleEntry() {
  frame::CatalogueEntry e;
  e.seriesNumber = 3;
  e.slicePosition = -120.5f;
  e.kv = 120;
  e.tubeCurrent = 200.0f;
  e.exposure = 100;
  e.exposureTime = 0.5f;
  e.sliceThickness = 5.0f;
  e.kernel = "B30f";
  e.dfov = 350.0f;
  e.ctdiVol = 10.5f;
  e.patientName = "ANON";
  e.fileName = "IM0001";
  return e;
}

TEST(OverlayText, ExampleLineComesOutToTheCharacter) {
  frame::CatalogueEntry e = exampleEntry();
  // The position counts from 0 but is shown from 1, so 0 appears as " 1".
  std::string line = informationLine(0, e);
  std::vector<std::string> lines = overlayLines(line, e.fileName);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], " 1 3 -120.5 120 200 100 0.50 5.0 B30f 350.0 10.5 ANON IM0001");
  EXPECT_EQ(lines[0].size(), 60u);
}

TEST(OverlayText, ColumnsForOtherValues) {
  frame::CatalogueEntry e = exampleEntry();
  e.seriesNumber = -2;
  e.slicePosition = 0.04f;
  e.tubeCurrent = 0.85f;
  e.exposureTime = 1.0f;
  e.sliceThickness = 0.625f;
  e.ctdiVol = 0.0f;
  e.patientName = "DOE^JOHN ";
  // A minus takes the place of the separating blank, hence "42-2". A ctdiVol of zero is shown as
  // NA, and the name keeps its own closing blank besides the one added after it.
  EXPECT_EQ(informationLine(41, e), " 42-2 0.0 120 .85 100 1.00 0.6 B30f 350.0 NA DOE^JOHN  ");
}

TEST(OverlayText, LongLinesPutTheFileNameOnItsOwnLine) {
  std::string line(60, 'L');
  struct Case {
    size_t nameLength;
    size_t lineCount;
  } cases[] = {{19, 1}, {20, 2}, {80, 2}, {100, 2}};
  // The joined text must stay under 80 characters: 60 + 19 = 79 remains one line, 60 + 20 = 80 is
  // split.
  for (const Case& c : cases) {
    std::string name;
    for (size_t i = 0; i < c.nameLength; ++i) name += static_cast<char>('a' + i % 26);
    std::vector<std::string> lines = overlayLines(line, name);
    ASSERT_EQ(lines.size(), c.lineCount) << c.nameLength;
    if (c.lineCount == 1) {
      EXPECT_EQ(lines[0], line + name);
    } else {
      EXPECT_EQ(lines[0], line);
      // A name over 80 characters keeps its end: of 100, the first 20 are cut. The running
      // alphabet makes a cut at the wrong end visible.
      EXPECT_EQ(lines[1], c.nameLength <= 80 ? name : name.substr(c.nameLength - 80));
      EXPECT_LE(lines[1].size(), 80u);
    }
  }
}

}  // namespace
}  // namespace kestrave::display
